// The shell run (/X): the engine stays in memory as an ordinary program while the command
// interpreter that COMSPEC names runs as its child, pops up over it on the trigger keys, and takes
// its vectors back and ends when the interpreter does, so that all of its memory goes back to DOS.
#pragma once

#include <cstdint>

namespace orvex::resident {
struct Engine;
}

namespace orvex::resident {

// The /X branch of the start-up flow after the manuals are loaded: COMSPEC, the notices (unless /Q),
// the database and start-up blocks given up, run_shell, and the end messages. Ends the program with
// exit code 1 in every case, as the shell mode is documented to.
[[noreturn]] void shell_run(Engine& e);

// Installs the kernel, runs the program at `shell_path` with the command tail at `tail` (both
// offsets in the data segment) through DOS load-and-execute, and takes the kernel down again when it
// has ended. Returns 0 when the shell ran, 1 when DOS refused to start it. The engine's environment
// block is kept while the shell runs: DOS copies it for the shell, and frees it when the engine ends.
uint16_t run_shell(Engine& e, uint16_t shell_path, uint16_t tail);

}  // namespace orvex::resident
