// A Microsoft-compatible mouse driver (int 33h) for the virtual machine.
#pragma once

namespace pc {
class Machine;
}

namespace pc::mouse {

// Installs the driver: takes the mouse interrupt line and vector 33h.
void install(Machine& m);

}  // namespace pc::mouse
