// The PC BIOS of the virtual machine: power-on set-up and the interrupt services.
#pragma once

namespace pc {
class Machine;
}

namespace pc::bios {

// Fills the vector table and the BIOS data area, sets the boot video mode and installs the BIOS
// routines (int 08h, 09h, 10h, 11h, 12h, 13h, 16h, 1Ah and the default handlers).
void install(Machine& m);

}  // namespace pc::bios
