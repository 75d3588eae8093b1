// Booting the virtual PC of a host front end: the host's environment, power-on with the host's
// settings, and the programs the orvex binary ships.
#pragma once

#include <memory>

#include "host/options.h"
#include "pc/machine.h"

namespace host {

// The host process's environment (environ, in order) and working directory (getcwd).
HostEnvironment current_host_environment();

// A machine built from options.machine with the given clock, not yet booted.
std::unique_ptr<pc::Machine> make_machine(const HostOptions& options, pc::ClockMode clock);

// Power-on (BIOS, DOS, mouse driver as configured) with the search service (host/search.h), then NumLock on, as a PC whose BIOS setup turns
// it on at boot, so that the keypad gives digits. Faults come from the options; set the host port
// before, so that nothing the boot prints is lost.
void boot_machine(pc::Machine& m);

// Registers the programs of the orvex binary with the machine's DOS: ORVEX.EXE (programs.cpp, which
// is the only host file that needs the engine).
void register_programs(pc::Machine& m);

}  // namespace host
