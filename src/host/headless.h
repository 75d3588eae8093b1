// The headless runner: `orvex --headless`. Boots the PC of the host options with a virtual clock,
// runs the program with the key script as its only input, and writes the dumps when the run ends.
#pragma once

#include <functional>
#include <ostream>

#include "host/options.h"
#include "pc/machine.h"

namespace host {

constexpr int kExitHostOptionError = 2;  // a bad host option or an output file that cannot be written
constexpr int kExitInputRanOut = 3;      // the script was spent while the program waited for input
constexpr int kExitMachineFault = 4;     // the program reached something the virtual PC does not provide

// Registers the programs the run may start, on the booted machine (register_programs in the binary;
// tests register their own).
using ProgramSetup = std::function<void(pc::Machine&)>;

// Runs options.program with options.tail. What the program prints through DOS goes to `out`, as do
// dumps to "-"; messages go to `err`. Returns the exit status: the program's exit code, or one of the
// statuses above. The dump files are opened before the run, so a path that cannot be written ends the
// run before it starts.
int run_headless(const HostOptions& options, const ProgramSetup& setup, std::ostream& out, std::ostream& err);

}  // namespace host
