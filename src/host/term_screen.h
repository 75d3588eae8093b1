// The PC's screen drawn in the terminal with ncursesw.
//
// The only file that includes curses is term_screen.cpp (its headers define clear, move, lines and
// other names). A Frame is a view of video memory and the display state at one moment; render()
// compares it with what the terminal shows and sends only the cells that changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

class TerminalScreen {
public:
    // Takes over the terminal on standard output (the alternate screen where it has one). On failure
    // returns nothing and sets `error`.
    static std::unique_ptr<TerminalScreen> open(bool mono_adapter, std::string& error);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    const Display& display() const { return display_; }
    int lines() const;
    int columns() const;
    bool has_alternate_screen() const { return alternate_; }

    // The terminal now has `lines` x `columns` cells: everything is drawn again at the next render.
    void resize(int lines, int columns);
    // Draws what changed since the last render; a terminal smaller than 80 x 25 gets a message.
    void render(const Frame& frame);
    void sound_bell();

    // Job control. suspend() gives the terminal its own modes back (mouse reporting off, the normal
    // screen, the cursor's style reset, curses' terminal modes undone) with the picture kept in
    // memory; resume() takes every mode again and draws the picture whole at the next render.
    void suspend();
    void resume();

    // Ways out. Each ends curses and leaves mouse reporting, colours and the cursor as they were.
    // Back to the terminal's own screen, as it was before the take-over.
    void leave_to_terminal();
    // The last picture stays on the terminal's own screen, with the terminal's cursor at the PC's.
    void leave_with_picture(const Frame& frame);

    // Bytes that put the terminal back (mouse reporting off, own screen, cursor, colours), for a
    // handler of a fatal signal that cannot call curses.
    const std::string& emergency_reset() const { return emergency_reset_; }

private:
    TerminalScreen() = default;
    void draw_all(const Frame& frame, bool margins_in_border);
    void draw_cell(int row, int column, uint8_t ch, uint8_t attr);
    void draw_margins(const Frame& frame, bool in_border);
    void place_cursor(const Frame& frame);
    void show_too_small();
    short pair_for(const CellStyle& style);
    void init_pairs();
    void end_curses(bool keep_normal_screen);
    void choose_glyphs();

    Display display_;
    bool alternate_ = false;
    bool open_ = false;
    bool suspended_ = false;
    bool too_small_ = false;
    bool full_redraw_ = true;
    int pair_stride_ = 16;     // background step in the pair numbering
    bool pair_zero_07_ = false;  // pair 0 is 07h (the terminal has no spare pair for it)
    std::vector<uint16_t> shown_;  // character | attribute << 8 of each shown cell; FFFFh unknown
    int shown_rows_ = 0;
    int shown_columns_ = 0;
    int shown_border_ = -1;
    int shown_cursor_style_ = -1;
    std::string cursor_style_cap_, cursor_reset_cap_;
    // What each code page 437 byte is drawn as: a wide character, in the alternate character set when
    // glyph_acs_ says so (a locale that is not UTF-8: term_glyphs.h).
    wchar_t glyph_[256] = {};
    bool glyph_acs_[256] = {};
    std::string emergency_reset_;
};

}  // namespace host
