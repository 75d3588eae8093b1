// The bytes that make a terminal show the PC's screen: a renderer of our own over terminfo.
//
// A Painter remembers what the terminal shows (every cell, the margins, the current colours and
// attributes, where the cursor is) and, for each new Frame, appends to a buffer only what changed:
// the cheapest cursor movement to each changed run, one combined SGR sequence for each change of
// colours (the terminal's setaf/setab/bold/... strings, merged when they are ANSI SGR sequences),
// erase-characters for runs of blanks, and the terminal's scrolling region when rows moved. It never
// writes anything itself: term_screen.cpp sends the buffer in one write() and does the terminal's modes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/term_caps.h"
#include "host/term_colours.h"

namespace host {

struct Frame {
    const uint8_t* cells = nullptr;  // rows x columns (character, attribute) pairs, code page 437
    int rows = 25;
    int columns = 80;  // 80, or 40 in the 40-column modes
    int cursor_row = 0, cursor_column = 0;
    bool cursor_shown = true;
    bool cursor_block = false;  // a block cursor rather than an underline
    uint8_t border = 0;         // border (overscan) colour 0-15
};

// How each code page 437 byte is sent.
struct Glyph {
    std::string bytes;  // UTF-8, the locale's own encoding, or the alternate set's character
    bool acs = false;   // sent inside the terminal's alternate character set (smacs ... rmacs)
};
using GlyphTable = std::array<Glyph, 256>;

// The glyph table for a locale: in a UTF-8 locale every glyph is its Unicode character. Otherwise the
// line-drawing and block glyphs come from the terminal's alternate character set where its `acsc`
// has them, the others are written in the locale's encoding where it has them (wcrtomb), and the rest
// as ASCII stand-ins (term_glyphs.h).
GlyphTable make_glyphs(bool utf8_locale, const std::string& acsc);

// Colours and attributes as the terminal has them: terminal colour numbers, -1 its own colours.
struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, underline = false, reverse = false, acs = false;
    friend bool operator==(const Pen&, const Pen&) = default;
};

class Painter {
public:
    Painter(const TermCaps& caps, const Display& display, const GlyphTable& glyphs);

    // The terminal has `lines` x `columns` cells; what it shows is forgotten.
    void resize(int lines, int columns);
    // Nothing is known of what the terminal shows, its colours or its cursor: the next paint clears
    // the screen and draws everything.
    void forget();

    // Appends the bytes that take the terminal from what it shows to `frame` (which must fit), with the
    // cells right of and below it blank in the border colour or, when `margins_in_border` is false, in
    // the terminal's own colours. The cursor ends at the frame's cursor, shown or hidden as it says.
    void paint(const Frame& frame, bool margins_in_border, std::string& out);

    // The terminal's screen keeps a scrollback that is the user's (the normal screen, not the
    // alternate): from now on the painter never clears it nor scrolls rows off its top, either of
    // which would put pictures into that scrollback; push_history is the only way rows go there.
    void keep_history() { keep_history_ = true; }

    // Appends the bytes that put `count` rows of `frame.columns` cells (character, attribute pairs as
    // in video memory) into the terminal's scrollback, oldest first: drawn at the top of the screen
    // in groups of at most frame.rows, then scrolled off with line feeds at the bottom. What stays
    // on the screen is known to have moved up; the next paint draws the rest of `frame`.
    void push_history(const Frame& frame, const uint8_t* rows, int count, std::string& out);

    // Appends what puts the terminal's own colours and attributes back (the alternate set off).
    void reset_pen(std::string& out);
    // Appends a cursor movement to (row, column).
    void move_to(int row, int column, std::string& out);

private:
    static constexpr uint32_t kUnknownCell = 0xFFFFFFFFu;
    static constexpr int kMarginUnknown = -2, kMarginDefault = -1;

    std::string movement(int row, int column) const;  // the shortest way there from the cursor
    Pen pen_for(uint8_t ch, uint8_t attr) const;
    Pen margin_pen(int margin) const;
    void set_pen(const Pen& pen, std::string& out);
    void append_rendition(const std::string& s, std::string& out);
    void put_glyph(int row, int column, const Glyph& g, std::string& out);
    void put_blanks(int row, int column, int count, std::string& out);
    void paint_row(const Frame& frame, int row, std::string& out);
    void paint_margin(const Frame& frame, int row, int margin, std::string& out);
    void history_row(const uint8_t* cells, int width, int row, std::string& out);
    bool scroll_rows(const Frame& frame, std::string& out);
    void place_cursor(const Frame& frame, std::string& out);
    const Glyph& glyph_for(uint8_t ch, uint8_t attr) const;

    TermCaps caps_;
    Display display_;
    GlyphTable glyphs_;
    std::array<Pen, 256> attr_pens_{};       // each attribute's pen, without the alternate set
    std::array<bool, 256> attr_invisible_{};  // attributes whose characters are not shown
    std::string sgr0_params_tail_;            // what sgr0 ends with, when that is an SGR sequence
    bool sgr0_resets_colours_ = false;
    bool sgr0_ends_acs_ = false;
    bool uses_acs_ = false;                   // some glyph is drawn in the alternate set

    int lines_ = 25, columns_ = 80;
    bool clear_first_ = true;
    bool keep_history_ = false;
    std::vector<uint32_t> shown_;  // character | attribute << 8 of each frame cell shown; kUnknownCell
    int shown_rows_ = 0, shown_columns_ = 0;
    std::vector<int> margins_;     // per terminal line: its margin's border colour, or kMargin...
    Pen pen_;
    bool pen_known_ = false;
    int row_ = 0, column_ = 0;
    bool cursor_known_ = false;
    int cursor_visibility_ = -1;  // 0 hidden, 1 normal, 2 very visible; -1 unknown
    size_t open_sgr_end_ = std::string::npos;  // where the SGR sequence that ends `out` ends
    bool open_sgr_empty_ = false;              // ... and whether it had no parameters
};

}  // namespace host
