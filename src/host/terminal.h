// The terminal front end: runs the machine interactively in the terminal the program was started from.
#pragma once

#include <functional>

#include "host/options.h"

namespace pc {
class Machine;
}

namespace host {

// Boots the machine of `options` with an interactive clock, runs its program in the terminal and
// returns the program's exit code. The terminal is restored on every way out.
int run_terminal(const HostOptions& options);

// The same with the programs `setup` registers on the booted machine instead of the orvex binary's
// (register_programs): the terminal tests run programs of their own.
using ProgramSetup = std::function<void(pc::Machine&)>;
int run_terminal(const HostOptions& options, const ProgramSetup& setup);

}  // namespace host
