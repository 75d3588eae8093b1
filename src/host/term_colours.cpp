// PC attributes as terminal colours (see term_colours.h).
//
// The VGA palette in the xterm 256-colour cube: its two intensities AAh and 55h sit on the cube's
// levels AFh and 5Fh, light and dark grey on the grey ramp (A8h, 58h), brown is AAh 55h 00h as the
// VGA's palette makes colour 6. Curses and ANSI number red 1 and blue 4; the PC numbers them the
// other way round.
#include "host/term_colours.h"

#include <array>
#include <cstddef>

namespace host {

namespace {

constexpr std::array<int, 8> kAnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<int, 16> kVgaInCube = {16, 19, 34, 37, 124, 127, 130, 248,
                                            240, 63, 83, 87, 203, 207, 227, 231};
constexpr uint8_t kBlinkBit = 0x80, kIntensityBit = 0x08;

CellStyle mono_adapter_style(uint8_t attr) {
    // The MDA decodes the attribute rather than colouring it: black on black is not shown, black on
    // white is reverse video, foreground 1 is underlined, everything else is normal text.
    CellStyle s;
    int fg = attr & 7, bg = (attr >> 4) & 7;
    s.blink = attr & kBlinkBit;
    if (fg == 0 && bg == 0) {
        s.invisible = true;
        return s;
    }
    if (fg == 0 && bg == 7) {
        s.reverse = true;
        return s;
    }
    s.bold = attr & kIntensityBit;
    s.underline = fg == 1;
    return s;
}

CellStyle colourless_style(uint8_t attr) {
    CellStyle s;
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    s.blink = attr & kBlinkBit;
    s.bold = attr & kIntensityBit;
    s.reverse = bg != 0;
    s.invisible = fg == bg;
    return s;
}

}  // namespace

int terminal_colour(int pc, ColourDepth depth) {
    pc &= 0x0F;
    switch (depth) {
    case ColourDepth::vga256: return kVgaInCube[std::size_t(pc)];
    case ColourDepth::sixteen: return kAnsiOrder[std::size_t(pc & 7)] + (pc & 8);
    case ColourDepth::eight: return kAnsiOrder[std::size_t(pc & 7)];
    case ColourDepth::none: return -1;
    }
    return -1;
}

CellStyle style_for(uint8_t attr, const Display& display) {
    if (display.mono_adapter) return mono_adapter_style(attr);
    if (display.depth == ColourDepth::none) return colourless_style(attr);
    CellStyle s;
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 7;
    bool blink = attr & kBlinkBit;
    if (blink && !display.can_blink) {
        // What a VGA shows with blinking switched off; 8 colours have no bright background to show.
        if (display.depth != ColourDepth::eight) bg |= 8;
        blink = false;
    }
    s.blink = blink;
    if (display.depth == ColourDepth::eight) {
        s.bold = fg & kIntensityBit;
        fg &= 7;
    }
    s.fg = fg;
    s.bg = bg;
    return s;
}

CellStyle border_style(uint8_t colour, const Display& display) {
    CellStyle s;
    if (display.mono_adapter || display.depth == ColourDepth::none) return s;
    int c = colour & 0x0F;
    if (display.depth == ColourDepth::eight) c &= 7;
    s.fg = c;
    s.bg = c;
    return s;
}

}  // namespace host
