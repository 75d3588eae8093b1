// Int 10h, the video BIOS: the dispatcher that turns registers into calls of the typed services in
// video_modes.cpp and video_text.cpp, the EGA/VGA functions (palette, fonts, configuration,
// display combination), and the video set-up at power-on.
//
// MDA and CGA have no EGA BIOS: functions 10h, 11h, 12h and 1Ah return with every register as it
// was, which is how programs tell them apart (BL still 10h after 12h/BL=10h). Any other function the
// BIOS does not provide is a machine fault naming the vector and AX.
#include <array>

#include "pc/bios/video.h"

namespace pc::bios {

namespace {

constexpr uint8_t kVector = 0x10;
constexpr uint8_t kBlinkBit = 0x20;          // BDA 65h: blink instead of bright backgrounds
constexpr uint8_t kEgaInfoMemory256k = 0x03;  // 12h/BL=10h: BL
constexpr uint8_t kFunctionSupported = 0x1A;  // 1Ah: AL on return
constexpr uint8_t kDisplayVgaColour = 0x08, kDisplayVgaMono = 0x07;

// The CGA/MDA CRTC parameters, regen lengths, columns and mode control values that vector 1Dh
// points at, as in the IBM BIOS.
constexpr std::array<uint8_t, 88> kVideoParameterTable = {
    0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00,  // 40x25
    0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00,  // 80x25
    0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70, 0x02, 0x01, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00,  // graphics
    0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00,  // mono
    0x00, 0x08, 0x00, 0x10, 0x00, 0x40, 0x00, 0x40,  // regen lengths
    40, 40, 80, 80, 40, 40, 80, 80,                  // columns of modes 0-7
    0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29,  // mode control register values
};

// --- 10h: palette registers (EGA/VGA)
void palette_service(Machine& m, Cpu& cpu) {
    BiosState& s = state(m);
    switch (cpu.al()) {
    case 0x00:  // set one palette register
        if (cpu.bl() < s.palette.size()) s.palette[cpu.bl()] = cpu.bh();
        else if (cpu.bl() == 0x11) set_border(m, cpu.bh());
        break;
    case 0x01: set_border(m, cpu.bh()); break;  // overscan
    case 0x02: {                                 // all sixteen and the overscan from ES:DX
        uint32_t at = linear(cpu.es, cpu.dx);
        for (size_t i = 0; i < s.palette.size(); ++i) s.palette[i] = m.memory().read8(at + uint32_t(i));
        set_border(m, m.memory().read8(at + 16));
        break;
    }
    case 0x03: {  // blink or intensity
        BiosData& d = bda(m);
        d.mode_control = uint8_t(cpu.bl() ? (d.mode_control | kBlinkBit) : (d.mode_control & ~kBlinkBit));
        break;
    }
    case 0x07:
        if (s.adapter != Adapter::vga) unknown_service(m, kVector, cpu);
        if (cpu.bl() < s.palette.size()) cpu.set_bh(s.palette[cpu.bl()]);
        break;
    case 0x08:
        if (s.adapter != Adapter::vga) unknown_service(m, kVector, cpu);
        cpu.set_bh(s.border);
        break;
    case 0x09: {
        if (s.adapter != Adapter::vga) unknown_service(m, kVector, cpu);
        uint32_t at = linear(cpu.es, cpu.dx);
        for (size_t i = 0; i < s.palette.size(); ++i) m.memory().write8(at + uint32_t(i), s.palette[i]);
        m.memory().write8(at + 16, s.border);
        break;
    }
    default: unknown_service(m, kVector, cpu);
    }
}

// --- 11h: character generator (EGA/VGA). The glyphs are not kept; what changes is the row count.
void font_service(Machine& m, Cpu& cpu) {
    bool vga = state(m).adapter == Adapter::vga;
    switch (cpu.al()) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04:
        break;  // load glyphs or select a block without recalculating: the layout stays
    case 0x10: load_font_rows(m, cpu.bh()); break;  // user font of BH lines, recalculate
    case 0x11: load_font_rows(m, 14); break;
    case 0x12: load_font_rows(m, 8); break;
    case 0x14:
        if (!vga) unknown_service(m, kVector, cpu);
        load_font_rows(m, 16);
        break;
    case 0x30: {  // font information
        const BiosData& d = bda(m);
        cpu.cx = d.char_height;
        cpu.set_dl(d.video_rows);
        cpu.es = kRomFont8x8.segment;
        cpu.bp = kRomFont8x8.offset;
        break;
    }
    default: unknown_service(m, kVector, cpu);
    }
}

// --- 12h: alternate select (EGA/VGA); only the configuration query is provided.
void alternate_select(Machine& m, Cpu& cpu) {
    if (cpu.bl() != 0x10) unknown_service(m, kVector, cpu);
    const BiosData& d = bda(m);
    cpu.set_bh(d.crtc_port == kCrtcMono ? 1 : 0);
    cpu.set_bl(kEgaInfoMemory256k);
    cpu.set_ch(0);
    cpu.set_cl(d.ega_switches & 0x0F);
}

// --- 13h: write string from ES:BP at DH,DL of page BH; AL bit 0 moves the cursor, bit 1 says the
// string holds (character, attribute) pairs, else every character takes BL.
void write_string(Machine& m, Cpu& cpu) {
    uint8_t page = cpu.bh();
    uint16_t saved = cursor_position(m, page);
    bool pairs = cpu.al() & 0x02;
    set_cursor_position(m, page, cpu.dh(), cpu.dl());
    uint32_t at = linear(cpu.es, cpu.bp);
    for (uint16_t i = 0; i < cpu.cx; ++i) {
        uint8_t ch = m.memory().read8(at++);
        uint8_t attr = pairs ? m.memory().read8(at++) : cpu.bl();
        teletype(m, page, ch, true, attr);
    }
    if (!(cpu.al() & 0x01)) bda(m).cursor_pos[page & 7] = saved;
}

void int10(Machine& m, Cpu& cpu) {
    Adapter adapter = state(m).adapter;
    bool ega = is_ega_class(adapter);
    switch (cpu.ah()) {
    case 0x00: set_mode(m, cpu.al()); break;                           // set video mode
    case 0x01: set_cursor_shape(m, cpu.cx); break;                     // set cursor shape
    case 0x02: set_cursor_position(m, cpu.bh(), cpu.dh(), cpu.dl()); break;  // set cursor position
    case 0x03:                                                         // read cursor
        cpu.dx = cursor_position(m, cpu.bh());
        cpu.cx = bda(m).cursor_shape;
        break;
    case 0x04: cpu.set_ah(0); break;                                   // light pen: not triggered
    case 0x05: set_active_page(m, cpu.al()); break;                    // select display page
    case 0x06:                                                         // scroll window up
    case 0x07:                                                         // scroll window down
        scroll_window(m, cpu.ah() == 0x06 ? ScrollDirection::up : ScrollDirection::down, cpu.al(), cpu.bh(),
                      cpu.ch(), cpu.cl(), cpu.dh(), cpu.dl());
        break;
    case 0x08: cpu.ax = read_cell(m, cpu.bh()); break;                 // read character and attribute
    case 0x09: write_cells(m, cpu.bh(), cpu.al(), cpu.bl(), cpu.cx, true); break;   // write char + attr
    case 0x0A: write_cells(m, cpu.bh(), cpu.al(), cpu.bl(), cpu.cx, false); break;  // write character
    case 0x0B:                                                         // border / CGA palette
        if (cpu.bh() == 0) {
            set_border(m, cpu.bl());
        } else {
            BiosData& d = bda(m);
            d.palette = uint8_t((cpu.bl() & 1) ? (d.palette | 0x20) : (d.palette & ~0x20));
        }
        break;
    case 0x0E: teletype(m, bda(m).active_page, cpu.al()); break;       // teletype output
    case 0x0F: {                                                       // get video mode
        const BiosData& d = bda(m);
        cpu.set_al(uint8_t(d.video_mode | (ega ? (d.ega_misc & 0x80) : 0)));
        cpu.set_ah(uint8_t(d.video_columns));
        cpu.set_bh(d.active_page);
        break;
    }
    case 0x10:                                                         // palette (EGA/VGA)
        if (ega) palette_service(m, cpu);
        break;
    case 0x11:                                                         // character generator (EGA/VGA)
        if (ega) font_service(m, cpu);
        break;
    case 0x12:                                                         // alternate select (EGA/VGA)
        if (ega) alternate_select(m, cpu);
        break;
    case 0x13: write_string(m, cpu); break;                            // write string
    case 0x1A:                                                         // display combination (VGA)
        if (adapter != Adapter::vga) break;
        if (cpu.al() != 0x00) unknown_service(m, kVector, cpu);
        cpu.set_al(kFunctionSupported);
        cpu.set_bl(bda(m).crtc_port == kCrtcMono ? kDisplayVgaMono : kDisplayVgaColour);
        cpu.set_bh(0);
        break;
    default: unknown_service(m, kVector, cpu);
    }
}

}  // namespace

void install_video(Machine& m) {
    m.memory().copy_in(kVideoParameters.linear(), kVideoParameterTable.data(), uint32_t(kVideoParameterTable.size()));
    m.add_routine(kVideoParameters, "BIOS video parameter table (data, not code)",
                  [](Machine& mm, Cpu&) { mm.fault("int 1Dh: the vector holds the video parameter table"); });
    m.set_vector(0x1D, kVideoParameters);
    m.add_routine(kInt10Video, "BIOS int 10h video", int10);
    m.set_vector(kVector, kInt10Video);

    Adapter a = m.config().adapter;
    set_mode(m, a == Adapter::mda ? kModeMonoText : kModeColourText);
    if (is_ega_class(a) && m.config().rows != kDefaultRows) set_rows(m, m.config().rows);
}

}  // namespace pc::bios
