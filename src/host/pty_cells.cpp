// ScreenCells (pty_cells.h): rows in a pool, ordered per screen.
#include "host/pty_cells.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace host {

namespace {

// Each lower end is clamped first and then bounds its upper end, so a reversed or off-screen
// rectangle comes out empty, not negative. On 24 rows, top 30 and bottom 40 both become 24, and
// loops over the result do nothing.
CellRect clipped(CellRect r, int rows, int columns) {
    r.top = std::clamp(r.top, 0, rows);
    r.bottom = std::clamp(r.bottom, r.top, rows);
    r.left = std::clamp(r.left, 0, columns);
    r.right = std::clamp(r.right, r.left, columns);
    return r;
}

}  // namespace

// Both sizes are raised to at least 1, so there is always a row to index. Each order starts as the
// identity: screen row r is pool row r until a scroll turns it.
ScreenCells::ScreenCells(int rows, int columns) : rows_(std::max(rows, 1)), columns_(std::max(columns, 1)) {
    for (size_t b = 0; b < 2; ++b) {
        pool_[b].assign(size_t(rows_) * size_t(columns_), TextCell{});
        order_[b].resize(size_t(rows_));
        std::iota(order_[b].begin(), order_[b].end(), 0);
    }
}

TextCell ScreenCells::at(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return {};
    return row_cells(current_, row)[column];
}

void ScreenCells::put(int row, int column, const TextCell& c) {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return;
    cell(row, column) = c;
}

// Takes a screen row and finds its pool row through the order. Nothing is checked here: callers
// pass rows and columns already clipped to the screen.
void ScreenCells::clear_row(int buffer, int row, int left, int right, const TextCell& blank) {
    TextCell* cells = pool_[size_t(buffer)].data() + size_t(order_[size_t(buffer)][size_t(row)]) * size_t(columns_);
    std::fill(cells + left, cells + right, blank);
}

void ScreenCells::erase(CellRect rect, const TextCell& blank) {
    rect = clipped(rect, rows_, columns_);
    for (int r = rect.top; r < rect.bottom; ++r) clear_row(current_, r, rect.left, rect.right, blank);
}

// Copies the cells out, so it has to run before the rows are cleared or the order is turned.
void ScreenCells::keep_scrolled(int buffer, int first, int count) {
    for (int r = first; r < first + count; ++r) {
        const TextCell* cells = row_cells(buffer, r);
        scrolled_.insert(scrolled_.end(), cells, cells + columns_);
    }
    // Bounded: the oldest go first, in batches so that a long run of scrolling stays linear.
    const size_t limit = kMaxScrolledRows * size_t(columns_);
    if (scrolled_.size() > 2 * limit) scrolled_.erase(scrolled_.begin(), scrolled_.end() - ptrdiff_t(limit));
}

std::vector<TextCell> ScreenCells::take_scrolled() {
    const size_t limit = kMaxScrolledRows * size_t(columns_);
    // Between trims the store may hold up to twice the limit, so the cut to the newest
    // kMaxScrolledRows rows is made here.
    if (scrolled_.size() > limit) scrolled_.erase(scrolled_.begin(), scrolled_.end() - ptrdiff_t(limit));
    std::vector<TextCell> out;
    out.swap(scrolled_);
    return out;
}

void ScreenCells::scroll(CellRect rect, int down, int right, const TextCell& blank) {
    rect = clipped(rect, rows_, columns_);
    const int height = rect.bottom - rect.top, width = rect.right - rect.left;
    if (height <= 0 || width <= 0) return;
    // Rows scrolled up out of a whole-width region at the top of the normal screen leave it, as they
    // leave a terminal's screen for its scrollback.
    const bool leaves = current_ == 0 && rect.top == 0 && rect.left == 0 && rect.right == columns_ && down > 0 && right == 0;
    // Nothing of the old contents stays in view, so the whole rectangle is blanked. This also
    // keeps the rotations below within the region, and only the `height` rows that exist are kept,
    // however large `down` is.
    if (std::abs(down) >= height || std::abs(right) >= width) {
        if (leaves) keep_scrolled(current_, rect.top, height);
        erase(rect, blank);
        return;
    }
    if (right == 0 && rect.left == 0 && rect.right == columns_) {
        std::vector<int>& order = order_[size_t(current_)];
        const auto top = order.begin() + rect.top, bottom = order.begin() + rect.bottom;
        if (down > 0) {
            if (leaves) keep_scrolled(current_, rect.top, down);
            // With order 0 1 2 3 and down 1 this gives 1 2 3 0: the row that left the top is
            // reused at the bottom, still holding its old cells until the loop below clears it.
            std::rotate(top, top + down, bottom);
            for (int r = rect.bottom - down; r < rect.bottom; ++r) clear_row(current_, r, 0, columns_, blank);
        } else if (down < 0) {
            std::rotate(top, bottom + down, bottom);
            for (int r = rect.top; r < rect.top - down; ++r) clear_row(current_, r, 0, columns_, blank);
        }
        return;
    }
    // Part of the width (left and right margins) or sideways: cells are copied.
    CellRect src = rect, dest = rect;
    // For rows 0 to 10 and down 3, src becomes rows 3 to 10 and dest rows 0 to 7, both 7 high; the
    // 3 rows left over at the bottom are erased after the move.
    if (down >= 0) {
        src.top += down;
        dest.bottom -= down;
    } else {
        src.bottom += down;
        dest.top -= down;
    }
    if (right >= 0) {
        src.left += right;
        dest.right -= right;
    } else {
        src.right += right;
        dest.left -= right;
    }
    move(dest, src);
    if (down > 0) erase({rect.bottom - down, rect.bottom, rect.left, rect.right}, blank);
    if (down < 0) erase({rect.top, rect.top - down, rect.left, rect.right}, blank);
    if (right > 0) erase({rect.top, rect.bottom, rect.right - right, rect.right}, blank);
    if (right < 0) erase({rect.top, rect.bottom, rect.left, rect.left - right}, blank);
}

void ScreenCells::move(CellRect dest, CellRect src) {
    const int height = std::min(src.bottom - src.top, dest.bottom - dest.top);
    const int width = std::min(src.right - src.left, dest.right - dest.left);
    if (height <= 0 || width <= 0) return;
    // Everything is read before anything is written, so overlapping rectangles cannot overwrite
    // cells still to be copied.
    std::vector<TextCell> copy(size_t(height) * size_t(width));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) copy[size_t(r * width + c)] = at(src.top + r, src.left + c);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) put(dest.top + r, dest.left + c, copy[size_t(r * width + c)]);
}

void ScreenCells::set_alternate(bool on, const TextCell& blank) {
    const int want = on ? 1 : 0;
    // Asking again for the screen already in use must not erase it.
    if (want == current_) return;
    current_ = want;
    // erase works on the screen in use, so current_ has to change first. Going back to the normal
    // screen clears nothing, and its contents reappear as they were left.
    if (on) erase({0, rows_, 0, columns_}, blank);
}

int ScreenCells::resize(int rows, int cursor_row) {
    rows = std::max(rows, 1);
    if (rows == rows_) return 0;
    // Shrinking from 24 to 10 rows with the cursor on row 15 gives up = 6, which puts the cursor
    // on row 9, the new last row.
    const int up = rows < rows_ && cursor_row >= rows ? cursor_row - rows + 1 : 0;
    // Both screens move by the same amount, whichever is in use. Rows gained by growing stay
    // default blanks.
    for (int b = 0; b < 2; ++b) {
        std::vector<TextCell> cells(size_t(rows) * size_t(columns_), TextCell{});
        for (int r = 0; r < rows && r + up < rows_; ++r) {
            const TextCell* from = row_cells(b, r + up);
            std::copy(from, from + columns_, cells.begin() + ptrdiff_t(size_t(r) * size_t(columns_)));
        }
        pool_[size_t(b)].swap(cells);
        order_[size_t(b)].resize(size_t(rows));
        // The rows were copied in screen order, so the order starts again as the identity.
        std::iota(order_[size_t(b)].begin(), order_[size_t(b)].end(), 0);
    }
    // Changed only now, as the loop above needs the old count to know where the source rows end.
    rows_ = rows;
    return -up;
}

}  // namespace host
