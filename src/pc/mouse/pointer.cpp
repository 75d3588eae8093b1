// The software text pointer: the cell under the pointer is shown as (cell AND screen mask) XOR cursor
// mask, and the word it covered is kept in the driver's state to be put back when the pointer moves or
// is hidden. Reads and writes go to memory directly: the driver runs with interrupts off and its own
// accesses are part of the interrupt's cost.
#include "pc/mouse/pointer.h"

#include <algorithm>

#include "pc/bda.h"
#include "pc/machine.h"

namespace pc::mouse {

namespace {

constexpr uint16_t kMonoSegment = 0xB000, kColourSegment = 0xB800;
constexpr uint8_t kMonoTextMode = 0x07;
constexpr uint16_t kVideoWindowBytes = 0x8000;  // B800:0000-7FFF, B000:0000-7FFF

int pixel_height_of_graphics_mode(uint8_t mode) {
    switch (mode) {
    case 0x0F: case 0x10: return 350;
    case 0x11: case 0x12: return 480;
    default: return 200;
    }
}

}  // namespace

ScreenGeometry current_screen(Machine& m) {
    const BiosData& bda = BiosData::at(m.memory());
    ScreenGeometry g;
    uint8_t mode = bda.video_mode;
    g.text = mode <= 0x03 || mode == kMonoTextMode;
    g.segment = mode == kMonoTextMode ? kMonoSegment : kColourSegment;
    g.page_offset = bda.video_page_offset;
    g.columns = bda.video_columns ? bda.video_columns : 80;
    // MDA and CGA BIOSes leave the row count at 0; EGA and VGA keep rows - 1 there.
    g.rows = bda.video_rows >= 23 ? bda.video_rows + 1 : 25;
    g.cell_width = std::max(1, 640 / g.columns);
    g.width = 640;
    g.height = g.text ? g.rows * 8 : pixel_height_of_graphics_mode(mode);
    return g;
}

void draw_pointer(Machine& m, PointerState& s) {
    if (s.drawn || s.hide_counter != 0) return;
    ScreenGeometry g = current_screen(m);
    if (!g.text) return;
    int column = std::clamp(s.x / g.cell_width, 0, g.columns - 1);
    int row = std::clamp(s.y / 8, 0, g.rows - 1);
    uint32_t offset = g.page_offset + uint32_t(row * g.columns + column) * 2;
    if (offset + 1 >= kVideoWindowBytes) return;
    Memory& mem = m.memory();
    uint16_t under = mem.read16(g.segment, uint16_t(offset));
    uint16_t image = uint16_t((under & s.screen_mask) ^ s.cursor_mask);
    mem.write16(g.segment, uint16_t(offset), image);
    s.drawn = 1;
    s.drawn_segment = g.segment;
    s.drawn_offset = uint16_t(offset);
    s.drawn_cell = image;
    s.under_cell = under;
}

void erase_pointer(Machine& m, PointerState& s) {
    if (!s.drawn) return;
    Memory& mem = m.memory();
    // A cell the program rewrote while the pointer was over it keeps the program's text: putting the
    // old cell back would lose it.
    if (mem.read16(s.drawn_segment, s.drawn_offset) == s.drawn_cell)
        mem.write16(s.drawn_segment, s.drawn_offset, s.under_cell);
    s.drawn = 0;
}

}  // namespace pc::mouse
