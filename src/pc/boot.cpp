// Power-on of the virtual PC: the BIOS first (vectors, data area, video), then DOS (its data, the memory
// arena, the master environment), then the programs on the PC's disk (COMMAND.COM, OXPOP.COM), then
// the mouse driver when the configuration has one (without it, int 33h answers as an IRET would), and
// the text channel beside the keyboard, closed until a program opens it.
// The programs are registered here, above DOS, so that DOS knows nothing of the programs it runs.
#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "pc/mouse/driver.h"
#include "pc/programs/command_com.h"
#include "pc/programs/oxpop.h"
#include "pc/text_input.h"

namespace pc {

void Machine::boot() {
    memory_.clear();
    bios::install(*this);
    dos::install(*this);
    programs::register_command_com(*this);
    programs::register_oxpop(*this);
    if (config_.mouse)
        mouse::install(*this);
    else
        mouse::install_absent(*this);
    if (TextInput* text = find<TextInput>()) text->close(*this);
    install<TextInput>();
}

}  // namespace pc
