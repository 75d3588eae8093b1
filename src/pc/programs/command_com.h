// The command interpreter of the virtual PC, COMMAND.COM: a DOS prompt that runs programs.
#pragma once

namespace pc {
class Machine;
}

namespace pc::programs {

// Registers COMMAND.COM with the machine's DOS (Machine::boot does this, after DOS).
void register_command_com(Machine& m);

}  // namespace pc::programs
