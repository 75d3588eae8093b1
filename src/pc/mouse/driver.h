// A Microsoft-compatible mouse driver (int 33h) for the virtual machine.
//
// The driver lives at segment kDriverSegment (its routines and its data, like a driver loaded into
// upper memory); its whole state is in that memory (state.h), so functions 16h/17h copy it as it stands.
// The host feeds the mouse hardware (Machine::mouse_report); the driver's IRQ 12 routine turns each
// report into a position, button counts, a redrawn text pointer and a call of the program's routine.
#pragma once

namespace pc {
class Machine;
}

namespace pc::mouse {

// Installs the driver: takes the mouse interrupt line (IRQ 12, vector 74h) and vector 33h, and resets
// it as function 00h does. Requires nothing but the bare machine; reads the video mode from the BIOS
// data area whenever it draws.
void install(Machine& m);

// A program asked the driver for the wheel (function 11h, not reset since) and no hardware interrupt
// runs over it (a pop-up): the host sends the wheel as wheel steps of the mouse hardware then, and
// otherwise as the arrow keys it scrolls with.
bool wheel_reports(Machine& m);

// For a PC without a mouse driver: points vector 33h at a routine that returns with every register as
// it came, as an IRET would, so that a reset (function 00h) answers AX = 0, "no mouse".
void install_absent(Machine& m);

}  // namespace pc::mouse
