// The PC BIOS of the virtual machine: power-on set-up and the interrupt services.
//
// install() fills the whole vector table (real services, data tables, a dummy IRET and default
// hardware handlers that end the interrupt), the BIOS data area and video memory. The services live
// in segment F000h at the IBM entry offsets. The host front ends read the display through
// video_state(), whose answer comes from the BIOS data area and video memory, never from a copy.
#pragma once

#include <cstdint>

#include "pc/config.h"

namespace pc {
class Machine;
}

namespace pc::bios {

// Fills the vector table and the BIOS data area, sets the boot video mode and installs the BIOS
// routines (int 08h, 09h, 10h, 11h, 12h, 13h, 15h, 16h, 1Ah and the default handlers).
void install(Machine& m);

// What a front end needs to draw the screen.
struct VideoState {
    Adapter adapter;
    uint8_t mode;              // BIOS video mode (BDA 49h)
    int rows;                  // text rows on screen (25 on MDA and CGA; BDA 84h + 1 on EGA/VGA)
    int columns;               // BDA 4Ah
    uint16_t segment;          // B000h, B800h, or A000h in the EGA/VGA graphics modes
    uint8_t cursor_row, cursor_column;  // of the active page
    uint16_t cursor_shape;     // BDA 60h: start line in the high byte, end line in the low byte
    bool cursor_visible;       // false when bit 5 of the start line is set
    uint8_t border;            // overscan colour 0-15
    uint16_t page_offset = 0;  // byte offset of the active page in the segment (BDA 4Eh)
    bool text = true;          // false in a graphics mode: video memory then holds no cells
};

VideoState video_state(Machine& m);

// The terminal front end's resize: on EGA/VGA, sets `rows` (clamped to 24..50) the way loading a
// font does, in the current text mode, clearing the screen as a new text mode would. Nothing happens
// on MDA or CGA, or in a graphics mode.
void set_text_rows(Machine& m, int rows);

// The border (overscan) colour 0-15 last set with int 10h 0Bh or 10h/01h.
uint8_t border_colour(Machine& m);

}  // namespace pc::bios
