// Text services of the video BIOS: cursor shape and position, display pages, window scrolls, reading
// and writing cells, and teletype output with its control characters.
//
// Cells are (character, attribute) byte pairs, row after row, in the page at segment:page * page size.
// In graphics modes the services keep the cursor but draw nothing: the virtual adapter has no pixel
// renderer, so text output there moves the cursor and leaves video memory alone.
#include <algorithm>
#include <cstring>

#include "pc/bios/video.h"

namespace pc::bios {

namespace {

constexpr uint8_t kBell = 0x07, kBackspace = 0x08, kLineFeed = 0x0A, kCarriageReturn = 0x0D;
constexpr int kPages = 8;

// Byte offset of the cell (row, column) of `page` from the segment's start.
uint32_t cell_offset(const Geometry& g, uint8_t page, int row, int column) {
    return uint32_t(page) * g.page_size + uint32_t(row * g.columns + column) * 2;
}

uint8_t* cell(Machine& m, const Geometry& g, uint32_t offset) {
    return m.memory().data(linear(g.segment, 0) + offset);
}

bool page_exists(const Geometry& g, uint8_t page) {
    return page < kPages && g.page_size && cell_offset(g, page, g.rows - 1, g.columns - 1) + 2 <= g.ram_size;
}

void scroll_page(Machine& m, uint8_t page, ScrollDirection dir, int lines, uint8_t attribute, int top, int left,
                 int bottom, int right) {
    Geometry g = geometry(m);
    if (!g.text || !page_exists(g, page)) return;
    bottom = std::min(bottom, g.rows - 1);
    right = std::min(right, g.columns - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = height;
    size_t width_bytes = size_t(right - left + 1) * 2;
    auto row_ptr = [&](int row) { return cell(m, g, cell_offset(g, page, row, left)); };
    if (dir == ScrollDirection::up) {
        for (int r = top; r + lines <= bottom; ++r) std::memmove(row_ptr(r), row_ptr(r + lines), width_bytes);
    } else {
        for (int r = bottom; r - lines >= top; --r) std::memmove(row_ptr(r), row_ptr(r - lines), width_bytes);
    }
    int first_blank = dir == ScrollDirection::up ? bottom - lines + 1 : top;
    for (int r = first_blank; r < first_blank + lines; ++r) {
        uint8_t* p = row_ptr(r);
        for (size_t i = 0; i < width_bytes; i += 2) {
            p[i] = kBlank;
            p[i + 1] = attribute;
        }
    }
}

}  // namespace

void set_cursor_shape(Machine& m, uint16_t shape) { bda(m).cursor_shape = shape; }

void set_cursor_position(Machine& m, uint8_t page, uint8_t row, uint8_t column) {
    if (page >= kPages) return;
    bda(m).cursor_pos[page] = uint16_t((row << 8) | column);
}

uint16_t cursor_position(Machine& m, uint8_t page) { return page < kPages ? bda(m).cursor_pos[page] : 0; }

void set_active_page(Machine& m, uint8_t page) {
    Geometry g = geometry(m);
    if (!page_exists(g, page)) return;
    BiosData& d = bda(m);
    d.active_page = page;
    d.video_page_offset = uint16_t(page * g.page_size);
}

void scroll_window(Machine& m, ScrollDirection dir, uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                   uint8_t bottom, uint8_t right) {
    scroll_page(m, bda(m).active_page, dir, lines, attribute, top, left, bottom, right);
}

uint16_t read_cell(Machine& m, uint8_t page) {
    Geometry g = geometry(m);
    if (!g.text || !page_exists(g, page)) return 0;
    uint16_t pos = cursor_position(m, page);
    int row = std::min<int>(pos >> 8, g.rows - 1), column = std::min<int>(pos & 0xFF, g.columns - 1);
    const uint8_t* p = cell(m, g, cell_offset(g, page, row, column));
    return uint16_t(p[0] | (p[1] << 8));
}

// The BIOS writes `count` consecutive cells without looking at rows; writes that would leave the
// adapter's video memory are dropped instead of landing in whatever memory follows it.
void write_cells(Machine& m, uint8_t page, uint8_t ch, uint8_t attribute, uint16_t count, bool with_attribute) {
    Geometry g = geometry(m);
    if (!g.text || !page_exists(g, page)) return;
    uint16_t pos = cursor_position(m, page);
    int row = std::min<int>(pos >> 8, g.rows - 1), column = std::min<int>(pos & 0xFF, g.columns - 1);
    uint32_t at = cell_offset(g, page, row, column);
    uint32_t room = (g.ram_size - at) / 2;
    uint8_t* p = cell(m, g, at);
    for (uint32_t i = 0; i < std::min<uint32_t>(count, room); ++i) {
        p[2 * i] = ch;
        if (with_attribute) p[2 * i + 1] = attribute;
    }
}

void teletype(Machine& m, uint8_t page, uint8_t ch, bool has_attribute, uint8_t attribute) {
    if (ch == kBell) {
        m.host().bell(m);
        return;
    }
    Geometry g = geometry(m);
    if (page >= kPages) return;
    uint16_t pos = cursor_position(m, page);
    int row = std::min<int>(pos >> 8, g.rows - 1), column = std::min<int>(pos & 0xFF, g.columns - 1);
    bool line_feed = false;
    switch (ch) {
    case kBackspace:
        if (column > 0) --column;
        break;
    case kCarriageReturn: column = 0; break;
    case kLineFeed: line_feed = true; break;
    default:
        set_cursor_position(m, page, uint8_t(row), uint8_t(column));
        write_cells(m, page, ch, attribute, 1, has_attribute);
        if (++column >= g.columns) {
            column = 0;
            line_feed = true;
        }
        break;
    }
    if (line_feed) {
        if (row < g.rows - 1) {
            ++row;
        } else {
            // The new line takes the attribute of the cell the cursor lands on, as the BIOS does.
            set_cursor_position(m, page, uint8_t(row), uint8_t(column));
            uint8_t fill = g.text ? uint8_t(read_cell(m, page) >> 8) : 0;
            scroll_page(m, page, ScrollDirection::up, 1, fill, 0, 0, g.rows - 1, g.columns - 1);
        }
    }
    set_cursor_position(m, page, uint8_t(row), uint8_t(column));
}

}  // namespace pc::bios
