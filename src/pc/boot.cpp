// Power-on of the virtual PC: the BIOS first (vectors, data area, video), then DOS (its data, the memory
// arena, the master environment), then the mouse driver when the configuration has one (without it,
// int 33h answers as an IRET would).
#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "pc/mouse/driver.h"

namespace pc {

void Machine::boot() {
    memory_.clear();
    bios::install(*this);
    dos::install(*this);
    if (config_.mouse)
        mouse::install(*this);
    else
        mouse::install_absent(*this);
}

}  // namespace pc
