// The pty shell's terminal: libvterm decoding a Linux program's output into a screen of PC text
// cells, and PC keys encoded for that program.
//
// PtyScreen knows nothing of the machine: it is fed bytes and asked for cells (code page 437
// character and attribute), the cursor and what libvterm wants sent back to the program (keys and
// the replies to its queries). pty_shell.cpp copies the cells into video memory and moves the
// BIOS cursor; tests drive it with bytes alone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/pty_cells.h"
#include "host/pty_guard.h"

struct VTerm;
struct VTermState;

namespace host {

constexpr int kPtyColumns = 80;

// One text cell as the PC stores it.
struct PcCell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const PcCell&) const = default;
};

// The character code page 437 shows for Unicode `c`: the glyph itself, a look-alike for a few common
// characters it lacks (curly quotes, dashes, rounded and heavy box corners), else kReplacementGlyph.
constexpr uint8_t kReplacementGlyph = '?';
uint8_t cp437_for(char32_t c);

// The nearest of the 16 PC colours to an RGB colour (the CGA/VGA text palette).
uint8_t nearest_pc_colour(uint8_t r, uint8_t g, uint8_t b);

// A PC key as int 16h function 10h returns it (scan code high, character low) with the shift flags of
// 0040:0017 at the time, for the Linux program: what libvterm is told.
struct PcKey {
    uint16_t code = 0;
    uint8_t shift_flags = 0;
};

class PtyScreen {
public:
    // `send` receives every byte libvterm has for the program (keys and query replies).
    PtyScreen(int rows, std::function<void(std::string_view)> send);
    ~PtyScreen();
    PtyScreen(const PtyScreen&) = delete;
    PtyScreen& operator=(const PtyScreen&) = delete;

    // The program's output, through the OutputGuard (pty_guard.h). Marks what changed.
    void feed(std::string_view bytes);
    // A new row count (columns stay kPtyColumns).
    void resize(int rows);
    int rows() const { return rows_; }

    PcCell cell(int row, int column) const;
    int cursor_row() const;
    int cursor_column() const;
    bool cursor_visible() const { return cursor_visible_; }
    bool alternate_screen() const { return altscreen_; }

    // The rows that scrolled off the top of the normal screen since the last call, oldest first, as
    // rows x kPtyColumns cells (at most ScreenCells::kMaxScrolledRows rows: the latest).
    std::vector<PcCell> take_scrolled();

    // Rows changed since the last take_damage (first, last + 1); first == last when nothing changed.
    std::pair<int, int> take_damage();

    // Sends a PC key to the program; `interrupt_char` (the pty's VINTR) is what Ctrl-C and Ctrl-Break
    // become. Keys the Linux program has no code for are dropped.
    void key(PcKey key, uint8_t interrupt_char);

    // Text from beside the keyboard (pc/text_input.h), sent to the program unchanged. A paste is
    // bracketed (ESC [ 200 ~ ... ESC [ 201 ~) when the program asked for it (mode 2004); a closing
    // bracket inside the paste is left out then, so that pasted text cannot end the paste early and
    // be read as typed keys.
    void text(std::string_view bytes, bool paste);

    // The PC mouse at text cell `row`, `column` with `buttons` (bit 0 left, 1 right, 2 middle) held:
    // reported to the program as a move and the presses and releases since the last call, but only
    // while it has asked for mouse reports (libvterm would report them regardless).
    void mouse(int row, int column, unsigned buttons);
    bool wants_mouse() const { return mouse_mode_ != 0; }
    // `steps` of the wheel at the last mouse position (negative: away from the user), reported as
    // xterm reports them (buttons 64 and 65), while the program asks for mouse reports.
    void wheel(int steps);

    // Replaces the screen's text with `cells` (rows × kPtyColumns) and puts the cursor at `row`,
    // `column`, as if the program had drawn them: the screen the shell starts on shows what the PC
    // showed before.
    void preload(const PcCell* cells, int rows, int row, int column);

private:
    friend struct PtyScreenCallbacks;
    void damage(int first, int last);
    size_t plain_lines(std::string_view text);
    TextCell blank() const;
    PcCell pc_cell(const TextCell& c) const;
    static constexpr size_t kAttributeCombinations = 8 << 8;  // flags (3 bits), background, foreground
    static size_t attribute_index(const TextCell& c) { return size_t(c.flags & 7) << 8 | size_t(c.bg & 0x0F) << 4 | (c.fg & 0x0F); }
    static uint8_t attribute_of(const TextCell& c, bool reverse_screen);
    static std::array<std::array<uint8_t, kAttributeCombinations>, 2> make_attributes();

    VTerm* vt_ = nullptr;
    VTermState* state_ = nullptr;
    int rows_;
    std::function<void(std::string_view)> send_;
    size_t sent_ = 0;  // bytes libvterm has put out so far
    OutputGuard guard_;
    ScreenCells cells_;
    TextCell pen_;               // the colours and attributes new text is written in
    bool reverse_screen_ = false;  // DECSCNM: the whole screen in reverse video
    std::array<std::array<uint8_t, kAttributeCombinations>, 2> attributes_ = make_attributes();
    std::string guarded_;  // the guard's output, kept to save allocations
    bool cursor_visible_ = true;
    bool altscreen_ = false;
    int mouse_mode_ = 0;  // VTERM_PROP_MOUSE: 0 none
    int mouse_row_ = -1, mouse_column_ = -1;
    unsigned mouse_buttons_ = 0;
    int damage_first_ = 0, damage_last_ = 0;
};

}  // namespace host
