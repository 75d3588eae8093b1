// The terminal front end: runs the machine interactively in the terminal the program was started from.
#pragma once

#include "host/options.h"

namespace host {

// Boots the machine of `options` with an interactive clock, runs its program in the terminal and
// returns the program's exit code. The terminal is restored on every way out.
int run_terminal(const HostOptions& options);

}  // namespace host
