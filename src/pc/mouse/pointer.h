// The driver's view of the screen and its software text pointer.
//
// The virtual screen is 640 pixels wide (8 per cell in 80-column text, 16 in 40-column text) and
// rows x 8 high in text modes; graphics modes have their adapter's pixel grid. The pointer is drawn
// only in text modes, into the active page of the current mode's video memory (pointer.cpp).
#pragma once

#include <cstdint>

#include "pc/mouse/state.h"

namespace pc {
class Machine;
}

namespace pc::mouse {

struct ScreenGeometry {
    bool text = true;
    uint16_t segment = 0xB800;  // video memory of the mode
    uint16_t page_offset = 0;   // the active page
    int columns = 80, rows = 25;
    int cell_width = 8;         // virtual pixels per column
    int width = 640, height = 200;
};

// The geometry of the mode the BIOS data area records now.
ScreenGeometry current_screen(Machine& m);

// Puts the pointer's image into video memory at the state's position when the hide counter is 0 and
// the mode is a text mode; does nothing if it is drawn already.
void draw_pointer(Machine& m, PointerState& s);

// Takes the image out again, putting back the cell it covered, unless the program has since written
// that cell (then the program's cell stays). Clears `drawn`.
void erase_pointer(Machine& m, PointerState& s);

// Moves the drawn pointer to the state's current position (erase, then draw).
inline void redraw_pointer(Machine& m, PointerState& s) {
    erase_pointer(m, s);
    draw_pointer(m, s);
}

}  // namespace pc::mouse
