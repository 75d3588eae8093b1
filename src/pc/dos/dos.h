// The DOS of the virtual machine: its data, the memory arena, files, programs and int 21h.
#pragma once

namespace pc {
class Machine;
}

namespace pc::dos {

// Installs DOS on a machine whose BIOS is in place: kernel data with the InDOS byte, the memory
// control block chain, the master environment, the drives, and the DOS interrupt routines.
void install(Machine& m);

}  // namespace pc::dos
