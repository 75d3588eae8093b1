// Video modes, fonts and row counts, the border, and the state the host front ends draw from.
//
// A mode set writes the BIOS data area (mode, columns, page size, cursors, CRTC port, rows and
// character height on EGA/VGA) and blanks video memory; everything else reads the mode back from
// there. On EGA/VGA the row count follows the character height: 350 (EGA) or 400 (VGA) scan lines
// divided by the font's height, as the BIOS's font-load-and-recalculate functions do.
#include <algorithm>
#include <array>
#include <cstring>

#include "pc/bios/bios.h"
#include "pc/bios/video.h"

namespace pc::bios {

namespace {

// One bit per adapter, so a mode table row can name several at once. Adapter itself is a plain
// enum and has to go through mask_of before it can be tested against these bits.
enum AdapterMask : uint8_t { kMda = 1, kCga = 2, kEga = 4, kVga = 8 };

struct ModeInfo {
    uint8_t mode;
    bool text;
    uint8_t columns;
    uint8_t rows;         // in graphics modes: character rows of the BIOS's text output
    // Zero in the text modes, where set_mode takes the height from text_char_height because it
    // depends on the adapter.
    uint8_t char_height;  // on EGA/VGA
    uint16_t segment;
    uint16_t page_size;
    uint8_t mode_control;  // the value of the CGA/MDA mode control register, kept at BDA 65h
    uint8_t adapters;
};

// The set of modes set_mode accepts. The last column decides which adapter gets which mode: mode
// 07h, for example, is open to MDA and VGA but refused on CGA and EGA.
constexpr std::array<ModeInfo, 15> kModes = {{
    {0x00, true, 40, 25, 0, kColourSegment, 0x0800, 0x2C, kCga | kEga | kVga},
    {0x01, true, 40, 25, 0, kColourSegment, 0x0800, 0x28, kCga | kEga | kVga},
    {0x02, true, 80, 25, 0, kColourSegment, 0x1000, 0x2D, kCga | kEga | kVga},
    {0x03, true, 80, 25, 0, kColourSegment, 0x1000, 0x29, kCga | kEga | kVga},
    {0x04, false, 40, 25, 8, kColourSegment, 0x4000, 0x2A, kCga | kEga | kVga},
    {0x05, false, 40, 25, 8, kColourSegment, 0x4000, 0x2E, kCga | kEga | kVga},
    {0x06, false, 80, 25, 8, kColourSegment, 0x4000, 0x1E, kCga | kEga | kVga},
    {0x07, true, 80, 25, 0, kMonoSegment, 0x1000, 0x29, kMda | kVga},
    {0x0D, false, 40, 25, 8, kGraphicsSegment, 0x2000, 0x29, kEga | kVga},
    {0x0E, false, 80, 25, 8, kGraphicsSegment, 0x4000, 0x29, kEga | kVga},
    {0x0F, false, 80, 25, 14, kGraphicsSegment, 0x8000, 0x29, kEga | kVga},
    {0x10, false, 80, 25, 14, kGraphicsSegment, 0x8000, 0x29, kEga | kVga},
    {0x11, false, 80, 30, 16, kGraphicsSegment, 0xA000, 0x29, kVga},
    {0x12, false, 80, 30, 16, kGraphicsSegment, 0xA000, 0x29, kVga},
    {0x13, false, 40, 25, 8, kGraphicsSegment, 0xFA00, 0x29, kVga},
}};

constexpr std::array<uint8_t, 16> kDefaultPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr uint8_t kDontClearFlag = 0x80;  // AL bit 7 of a mode set; BDA 87h bit 7 remembers it
constexpr uint8_t kCgaPaletteDefault = 0x30, kCgaPaletteHires = 0x3F;
// The mono value fills the whole two-bit field, so the field must be cleared before a new value is
// ORed in.
constexpr uint16_t kEquipVideoMask = 0x0030, kEquipVideoColour80 = 0x0020, kEquipVideoMono = 0x0030;
constexpr uint8_t kEgaMiscDefault = 0x60;  // BDA 87h: 256 KB of video memory, cursor emulation
constexpr uint8_t kEgaSwitchesColour = 0x09, kVgaFlagsDefault = 0x51;

uint8_t mask_of(Adapter a) {
    switch (a) {
    case Adapter::mda: return kMda;
    case Adapter::cga: return kCga;
    case Adapter::ega: return kEga;
    case Adapter::vga: return kVga;
    }
    return 0;
}

// Returns null for a mode number outside the table. set_mode then does nothing, while geometry
// falls back to an 80-column text layout.
const ModeInfo* find_mode(uint8_t mode) {
    for (const ModeInfo& i : kModes)
        if (i.mode == mode) return &i;
    return nullptr;
}

int scan_lines(Adapter a) { return a == Adapter::vga ? 400 : 350; }

int text_char_height(Adapter a) {
    switch (a) {
    case Adapter::vga: return 16;
    case Adapter::ega:
    case Adapter::mda: return 14;
    case Adapter::cga: return 8;
    }
    return 8;
}

// Bytes of video memory reachable from the segment. This bounds both the clearing in set_mode and
// the pages the text services accept: with 80x50 text on VGA, page 3 ends at 7F40h and fits in
// 8000h, page 4 does not.
uint32_t ram_size(Adapter a, uint16_t segment) {
    if (segment == kGraphicsSegment) return 0x10000;
    switch (a) {
    case Adapter::mda: return 0x1000;
    case Adapter::cga: return 0x4000;
    case Adapter::ega:
    case Adapter::vga: return 0x8000;
    }
    return 0x1000;
}

// Rounds up to a multiple of 256 bytes, capped at 8000h. 25 rows of 80 cells take 4000 bytes and
// give 1000h, the table's own value for mode 3; 50 rows take 8000 bytes and give 2000h.
uint16_t round_page(uint32_t bytes) { return uint16_t(std::min<uint32_t>((bytes + 0xFF) & ~0xFFu, 0x8000)); }

// Text rows with fonts of `char_height` lines, and the data area fields that depend on them.
void apply_rows(Machine& m, int rows, int char_height) {
    BiosData& d = bda(m);
    // The data area holds the number of the last row, not the count; geometry adds the one back.
    d.video_rows = uint8_t(rows - 1);
    d.char_height = uint16_t(char_height);
    d.video_page_size = round_page(uint32_t(rows) * d.video_columns * 2);
    for (int page = 0; page < 8; ++page) {
        uint16_t pos = d.cursor_pos[page];
        // A cursor below the new last row moves up to it and keeps its column, on each of the
        // eight pages.
        if ((pos >> 8) >= rows) d.cursor_pos[page] = uint16_t(((rows - 1) << 8) | (pos & 0xFF));
    }
}

}  // namespace

Geometry geometry(Machine& m) {
    const BiosData& d = bda(m);
    Adapter a = state(m).adapter;
    const ModeInfo* info = find_mode(uint8_t(d.video_mode & ~kDontClearFlag));
    Geometry g{};
    g.text = info ? info->text : true;
    g.columns = d.video_columns ? d.video_columns : 80;
    // Only EGA and VGA keep a row count in the data area, so the other adapters take theirs from
    // the mode table.
    g.rows = is_ega_class(a) ? d.video_rows + 1 : (info ? info->rows : 25);
    g.segment = info ? info->segment : (d.video_mode == 7 ? kMonoSegment : kColourSegment);
    g.page_size = d.video_page_size;
    g.ram_size = ram_size(a, g.segment);
    return g;
}

void set_mode(Machine& m, uint8_t al) {
    BiosState& s = state(m);
    BiosData& d = bda(m);
    // Bit 7 counts only on EGA and VGA. Elsewhere it is stripped from the mode number and memory
    // is cleared anyway.
    bool keep_memory = is_ega_class(s.adapter) && (al & kDontClearFlag);
    uint8_t mode = uint8_t(al & ~kDontClearFlag);
    // An MDA has one mode, so whatever number was asked for becomes the monochrome text mode.
    if (s.adapter == Adapter::mda) mode = kModeMonoText;
    const ModeInfo* info = find_mode(mode);
    // A mode the adapter lacks leaves the current one untouched, which is why this test comes
    // before the first write.
    if (!info || !(info->adapters & mask_of(s.adapter))) return;

    d.video_mode = mode;
    d.video_columns = info->columns;
    d.video_page_size = info->page_size;
    d.video_page_offset = 0;
    d.active_page = 0;
    for (int page = 0; page < 8; ++page) d.cursor_pos[page] = 0;
    bool mono = info->segment == kMonoSegment;
    d.cursor_shape = mono ? kCursorMono : kCursorColour;
    d.crtc_port = mono ? kCrtcMono : kCrtcColour;
    d.mode_control = info->mode_control;
    d.palette = mode == kModeCgaHires ? kCgaPaletteHires : kCgaPaletteDefault;
    // Of the adapters here, only VGA offers both mono and colour modes, so only there can a mode
    // set change this field.
    if (s.adapter == Adapter::vga)
        d.equipment = uint16_t((d.equipment & ~kEquipVideoMask) | (mono ? kEquipVideoMono : kEquipVideoColour80));
    if (is_ega_class(s.adapter)) {
        int height = info->text ? text_char_height(s.adapter) : info->char_height;
        d.video_rows = uint8_t(info->rows - 1);
        d.char_height = uint16_t(height);
        d.ega_misc = uint8_t(kEgaMiscDefault | (keep_memory ? kDontClearFlag : 0));
        d.ega_switches = kEgaSwitchesColour;
        if (s.adapter == Adapter::vga) d.vga_flags = kVgaFlagsDefault;
        s.palette = kDefaultPalette;
    }
    s.border = 0;

    if (keep_memory) return;
    // geometry reads the mode back from the data area, so the fields above must be written first.
    // The clearing covers all the adapter's memory at this segment, not just page 0.
    Geometry g = geometry(m);
    uint8_t* p = m.memory().data(linear(g.segment, 0));
    if (info->text) {
        for (uint32_t i = 0; i < g.ram_size; i += 2) {
            p[i] = kBlank;
            p[i + 1] = kNormalAttribute;
        }
    } else {
        std::memset(p, 0, g.ram_size);
    }
}

void load_font_rows(Machine& m, int char_height) {
    Adapter a = state(m).adapter;
    if (!is_ega_class(a) || char_height <= 0 || !geometry(m).text) return;
    // An 8-line font gives 400 / 8 = 50 rows on VGA and 350 / 8 = 43 on EGA. The upper limit keeps
    // the count within the data area's byte for tiny heights.
    int rows = std::clamp(scan_lines(a) / char_height, 1, 255);
    apply_rows(m, rows, char_height);
}

void set_rows(Machine& m, int rows) {
    Adapter a = state(m).adapter;
    if (!is_ega_class(a) || !geometry(m).text) return;
    rows = std::clamp(rows, kMinRows, kMaxRows);
    // The stored mode never carries bit 7 after a mode set, so this normally blanks the screen and
    // homes the cursors. It must precede apply_rows, since it resets the row count to the table's.
    set_mode(m, bda(m).video_mode);
    apply_rows(m, rows, scan_lines(a) / rows);
}

void set_border(Machine& m, uint8_t colour) {
    BiosState& s = state(m);
    if (s.adapter == Adapter::mda) return;
    s.border = colour & 0x0F;
    BiosData& d = bda(m);
    // The border keeps four bits, the palette byte five, and its top three bits survive. Colour
    // 12h over a palette of 30h gives border 2 and palette 32h.
    d.palette = uint8_t((d.palette & 0xE0) | (colour & 0x1F));
}

VideoState video_state(Machine& m) {
    const BiosData& d = bda(m);
    Geometry g = geometry(m);
    VideoState v{};
    v.adapter = state(m).adapter;
    v.mode = d.video_mode;
    v.rows = g.rows;
    v.columns = g.columns;
    v.segment = g.segment;
    // The mask keeps the index inside the eight cursor entries whatever the data area's page byte
    // holds.
    uint16_t pos = d.cursor_pos[d.active_page & 7];
    v.cursor_row = uint8_t(pos >> 8);
    v.cursor_column = uint8_t(pos);
    v.cursor_shape = d.cursor_shape;
    v.cursor_visible = !((d.cursor_shape >> 8) & kCursorHiddenBit);
    v.border = state(m).border;
    v.page_offset = d.video_page_offset;
    v.text = g.text;
    return v;
}

// Unlike load_font_rows, this goes through a mode set, so the text on screen is lost.
void set_text_rows(Machine& m, int rows) { set_rows(m, rows); }

uint8_t border_colour(Machine& m) { return state(m).border; }

}  // namespace pc::bios
