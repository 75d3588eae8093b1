// ORVEX.EXE as a program of the virtual PC.
#pragma once

namespace pc {
class Machine;
}

namespace orvex {

// Registers ORVEX.EXE with the machine's DOS, so that load-and-execute (and the host) can start it.
void register_program(pc::Machine& m);

}  // namespace orvex
