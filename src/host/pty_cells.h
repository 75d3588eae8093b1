// The pty shell's screen contents: the cells libvterm's state layer writes, kept as rows that are
// moved by reordering, not by copying.
//
// libvterm's own screen layer moves its whole cell buffer at every line feed at the bottom, which was
// most of the cost of bulk output. ScreenCells keeps each screen (normal and alternate) as rows in a
// pool with an order: a scroll of whole rows turns the order and clears the rows that come in, so a
// line feed costs one row. Rows that leave the top of the normal screen are kept, in order and up to
// kMaxScrolledRows, until taken: they go to the real terminal's scrollback (pty_shell.cpp).
//
// Cells hold code page 437 characters and colours already folded onto the 16 PC colours; the PC
// attribute is made when a cell is read (PtyScreen::cell), as screen-wide reverse video changes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

struct TextCell {
    static constexpr uint8_t kBold = 1, kBlink = 2, kReverse = 4;
    uint8_t ch = ' ';
    uint8_t fg = 7, bg = 0;  // PC colours 0-15
    uint8_t flags = 0;
    bool operator==(const TextCell&) const = default;
};

// A rectangle of cells, ends exclusive (libvterm's VTermRect in our terms).
struct CellRect {
    int top = 0, bottom = 0, left = 0, right = 0;
};

class ScreenCells {
public:
    static constexpr size_t kMaxScrolledRows = 10000;

    ScreenCells(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    bool alternate() const { return current_ == 1; }

    // The cells of `row` (0 <= row < rows()) of the screen in use, columns() of them.
    TextCell* row(int row) {
        return pool_[size_t(current_)].data() + size_t(order_[size_t(current_)][size_t(row)]) * size_t(columns_);
    }
    // The cell at (row, column) of the screen in use; outside it, a blank.
    TextCell at(int row, int column) const;
    void put(int row, int column, const TextCell& cell);
    // Fills `rect` (clipped to the screen) with `blank`.
    void erase(CellRect rect, const TextCell& blank);
    // Moves the contents of `rect` up by `down` rows (down by -down) and left by `right` columns
    // (right by -right), clearing what comes into view with `blank`, as libvterm's scrollrect asks.
    // Rows that leave the top of the whole-width normal screen are kept for take_scrolled.
    void scroll(CellRect rect, int down, int right, const TextCell& blank);
    // Copies the cells of `src` to `dest` (same size; they may overlap).
    void move(CellRect dest, CellRect src);
    // Switches to the alternate screen (cleared with `blank`) or back to the normal one.
    void set_alternate(bool on, const TextCell& blank);
    // New row count. With the cursor at `cursor_row` below the new bottom, the rows above it move up;
    // returns by how many rows (0 or less), for libvterm to move its cursor. The rows that leave are
    // not kept as scrolled: the real terminal, made smaller too, scrolls its own rows away.
    int resize(int rows, int cursor_row);

    // The rows scrolled off since the last take, oldest first, rows x columns cells; emptied.
    std::vector<TextCell> take_scrolled();

private:
    TextCell& cell(int row, int column) {
        return pool_[size_t(current_)][size_t(order_[size_t(current_)][size_t(row)]) * size_t(columns_) + size_t(column)];
    }
    const TextCell* row_cells(int buffer, int row) const {
        return pool_[size_t(buffer)].data() + size_t(order_[size_t(buffer)][size_t(row)]) * size_t(columns_);
    }
    void keep_scrolled(int buffer, int first, int count);
    void clear_row(int buffer, int row, int left, int right, const TextCell& blank);

    int rows_, columns_;
    int current_ = 0;  // 0 normal, 1 alternate
    std::array<std::vector<TextCell>, 2> pool_;  // rows_ x columns_ cells each, by pool row
    std::array<std::vector<int>, 2> order_;      // screen row -> pool row
    std::vector<TextCell> scrolled_;
};

}  // namespace host
