// ORVEX.EXE as a program of the virtual PC: its registration and its entry, on the top of the engine
// because the entry places the whole data segment's record and hands the resident kernel's run modes
// down to start-up.
#pragma once

#include "engine/startup/program_environment.h"

namespace pc {
class Machine;
struct Cpu;
}  // namespace pc

namespace orvex {

// Registers ORVEX.EXE with the machine's DOS, so that load-and-execute (and the host) can start it.
void register_program(pc::Machine& m);

// The entry DOS calls with DS = ES = the PSP: places the program image (the record with its
// initialised data) at the start of the data segment and runs start-up. Without `resident_runs` (a
// test's program) /P and /X say they are not available. Does not return.
void program_entry(pc::Machine& m, pc::Cpu& cpu, bool resident_runs = true);

}  // namespace orvex
