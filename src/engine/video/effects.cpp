// zoom_transition and sweep_transition with their helpers. Outlines and columns are written straight
// into video memory, without snow control; the final blanking of a zoom goes through the BIOS.
#include "engine/video/effects.h"

#include <algorithm>
#include <cstdlib>

#include "engine/video/pointer.h"
#include "engine/services/delay.h"
#include "engine/video/video_engine.h"
#include "engine/video/bios_video.h"
#include "engine/video/text_output.h"
#include "engine/video/video_memory.h"

namespace orvex::video {

namespace {
// Draws page-change effects as blank cells laid over the old text. A zoom clips both rectangles,
// then moves the top left and bottom right corners separately, drawing an outline after each round
// until both have arrived. A sweep blanks one column at a time instead. Outlines hide the pointer
// themselves, while fill_column leaves that to its caller.
constexpr uint8_t kBlank = 0x20;
constexpr int kFixedOne = 32;  // the corner steps are computed in fixed point with five fraction bits

bool same(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
bool same(Point a, Point b) { return a.column == b.column && a.row == b.row; }
}  // namespace

void clip_rect(Rect& r, const Rect& limits) {
    r.top = std::max(r.top, limits.top);
    r.bottom = std::min(r.bottom, limits.bottom);
    r.left = std::max(r.left, limits.left);
    r.right = std::min(r.right, limits.right);
    // Here r lies wholly below the limits. With limits 3 to 23 and r at row 24, the lines above
    // give top 24 and bottom 23; top then becomes 3, so the result is 3 to 23 and not an inverted
    // rectangle. The other three tests do the same for their sides.
    if (r.top > limits.bottom) r.top = limits.top;
    if (r.bottom < limits.top) r.bottom = limits.bottom;
    if (r.left > limits.right) r.left = limits.left;
    if (r.right < limits.left) r.right = limits.right;
}

void outline_rect(Engine& e, const Rect& r, uint16_t cell) {
    ensure_video(e);
    hide_pointer(e);
    for (int c = r.left; c <= r.right; ++c) write_cell(e, cell_offset(r.top, uint16_t(c)), cell);
    // The sides leave out the top and bottom rows, which the horizontal runs cover with their
    // corners.
    for (int row = r.top + 1; row < r.bottom; ++row) {
        write_cell(e, cell_offset(uint16_t(row), r.left), cell);
        write_cell(e, cell_offset(uint16_t(row), r.right), cell);
    }
    // A rectangle one row high is already complete after the top run.
    if (r.bottom != r.top)
        for (int c = r.left; c <= r.right; ++c) write_cell(e, cell_offset(r.bottom, uint16_t(c)), cell);
    show_pointer(e);
}

void clear_rect(Engine& e, Rect r, uint8_t attr) {
    clip_rect(r, e.g.video.text_window);
    hide_pointer(e);
    bios_scroll(e, ScrollFunction::up, 0, attr, r);
    show_pointer(e);
}

void fill_column(Engine& e, uint16_t column, uint16_t top, uint16_t bottom, uint16_t cell) {
    ensure_video(e);
    // The counter is wider than `bottom`, so the loop still ends when `bottom` is FFFFh.
    for (uint32_t row = top; row <= bottom; ++row) write_cell(e, cell_offset(uint16_t(row), column), cell);
}

// Every call moves the major coordinate, even when `current` is already at the target, so the
// caller must stop there.
void step_corner(Point& current, Point start, Point target) {
    const int dc = target.column - start.column, dr = target.row - start.row;
    const int sc = dc >= 0 ? 1 : -1, sr = dr >= 0 ? 1 : -1;
    const int mc = std::abs(dc), mr = std::abs(dr);
    const bool row_major = mr > mc;
    int major_magnitude, minor_magnitude, moved, minor_start, minor_sign;
    uint8_t* minor;
    if (row_major) {
        current.row = uint8_t(current.row + sr);
        major_magnitude = mr;
        minor_magnitude = mc;
        // Progress is measured from the start, so rounding in one step does not build up in the
        // next.
        moved = std::abs(current.row - start.row);
        minor = &current.column;
        minor_start = start.column;
        minor_sign = sc;
    } else {
        current.column = uint8_t(current.column + sc);
        major_magnitude = mc;
        minor_magnitude = mr;
        moved = std::abs(current.column - start.column);
        minor = &current.row;
        minor_start = start.row;
        minor_sign = sr;
    }
    // The minor offset is m * e / M, rounded, found by halving the major span as a binary search.
    int E = moved * kFixedOne, r = major_magnitude * kFixedOne / 2, u = minor_magnitude * kFixedOne / 2, v = 0;
    // From column 10, row 5 to column 14, row 7, the first step has E = 32, r = 64 and u = 32. The
    // first pass only halves r and u; the second adds 16 to v, which rounds to one row, giving row
    // 6. At the fourth step v reaches 63, which rounds to 2 and lands on row 7.
    while (r > 1) {
        if (E >= r) {
            v += u;
            E -= r;
        }
        r /= 2;
        u /= 2;
    }
    *minor = uint8_t(minor_start + minor_sign * ((v + kFixedOne / 2) / kFixedOne));
}

void zoom_transition(Engine& e, Rect from, Rect to) {
    const Rect& window = e.g.video.text_window;
    const uint16_t blank = cell_value(kBlank, e.colours.text_attr);
    Rect a = from, b = to;
    clip_rect(a, window);
    clip_rect(b, window);
    const Point start_tl{a.left, a.top}, start_br{a.right, a.bottom};
    const Point target_tl{b.left, b.top}, target_br{b.right, b.bottom};
    Point tl = start_tl, br = start_br;
    outline_rect(e, a, blank);
    Rect current = a;
    while (!same(current, b)) {
        // The corner with the shorter way arrives first and waits; another step would carry it
        // past its target and the loop condition might not be met.
        if (!same(tl, target_tl)) step_corner(tl, start_tl, target_tl);
        if (!same(br, target_br)) step_corner(br, start_br, target_br);
        current = Rect{tl.column, tl.row, br.column, br.row};
        outline_rect(e, current, blank);
        services::delay_ms(e, 1);
    }
    clear_rect(e, from, e.colours.text_attr);
}

void sweep_transition(Engine& e, uint16_t direction, uint8_t attr) {
    if (direction == 0) {
        clear_text_window(e);
        return;
    }
    const Rect w = e.g.video.text_window;
    const uint16_t blank = cell_value(kBlank, attr);
    hide_pointer(e);
    // Both edges are inclusive, so a window from column 1 to 78 takes 78 passes.
    for (int i = 0; i <= w.right - w.left; ++i) {
        const int column = direction == 1 ? w.left + i : w.right - i;
        fill_column(e, uint16_t(column), w.top, w.bottom, blank);
        services::delay_ms(e, 1);
    }
    show_pointer(e);
}

}  // namespace orvex::video
