// PC text attributes as terminal colours and video attributes.
//
// An attribute byte is foreground (bits 0-3), background (bits 4-6) and blink (bit 7). How it looks
// depends on what the terminal can show: 256 colours give the VGA palette itself, 16 colours the
// terminal's own bright and dark halves, 8 colours the dark half with bold for the bright one. A
// monochrome adapter shows only intensity, underline and reverse, on any terminal. The curses side
// (term_screen.cpp) turns a CellStyle into a colour pair and attributes.
#pragma once

#include <cstdint>

namespace host {

enum class ColourDepth {
    none,     // the terminal has no colours: light backgrounds are shown as reverse video
    eight,    // 8 colours: bright foregrounds as bold
    sixteen,  // 16 colours: the terminal's palette, in the PC's order
    vga256,   // 256 colours: the VGA palette's own values from the xterm colour cube
};

struct Display {
    ColourDepth depth = ColourDepth::vga256;
    bool can_blink = true;      // the terminal has a blink attribute; otherwise bit 7 is a bright background
    bool mono_adapter = false;  // the PC has a monochrome adapter (MDA)
};

struct CellStyle {
    int fg = -1, bg = -1;  // PC colours 0-15 (8 colours: 0-7); -1: the terminal's own colours
    bool bold = false, blink = false, underline = false, reverse = false;
    bool invisible = false;  // the character is not shown (MDA's non-display attributes)
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// How attribute `attr` looks on `display`.
CellStyle style_for(uint8_t attr, const Display& display);

// A blank in border colour `colour` (0-15), for the margins around the 80 x rows screen.
CellStyle border_style(uint8_t colour, const Display& display);

// The terminal's colour number for PC colour `pc` (0-15) at `depth`.
int terminal_colour(int pc, ColourDepth depth);

}  // namespace host
