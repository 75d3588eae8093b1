// The program's front door: entry, argument splitting, option parsing, the fatal exit and the start-up
// sequence up to the choice of the run mode.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/startup/startup_globals.h"

namespace pc {
class Machine;
struct Cpu;
}  // namespace pc

namespace orvex::startup {
struct Engine;
}

namespace orvex::startup {

// Where the engine's image stands in its memory block: the PSP, the code segment that holds the
// addresses of the routines it registers, then the data segment.
constexpr uint16_t kPspParagraphs = 0x10;
constexpr uint16_t kCodeParagraphs = 0x100;

// The run modes that belong to the resident kernel, a layer above start-up: the program's registration
// (engine/program.h) hands them down. Without them /P and /X say they are not available.
struct ResidentRuns {
    std::function<void()> resident_run;  // /P; does not return
    std::function<void()> shell_run;     // /X; does not return
};

// Start-up from the program's entry (engine/program.h), the image in place: the DOS version, the
// data segment's size, the shrink of the memory block, the process values and the tail copy, then
// split_arguments. Does not return.
void program_entry(Engine& e, const ResidentRuns& runs = {});

// Splits the command tail copy into at most eight arguments and runs engine_main; ends the program
// with exit code 0 if that returns.
[[noreturn]] void split_arguments(Engine& e, const ResidentRuns& runs = {});

// Parses the options, then runs the start-up sequence. Does not return. `argv` holds offsets of
// NUL-terminated arguments in the data segment.
[[noreturn]] void engine_main(Engine& e, int argc, const uint16_t* argv, const ResidentRuns& runs = {});

// The first phase of engine_main: fills StartOptions, trigger_keys and parsed_keys, adds /M manuals,
// and ends the program through fatal_exit (or after the /V banner) when the command line says so.
void parse_options(Engine& e, int argc, const uint16_t* argv);

// Resets the mouse if one is present, prints the message (an offset of a NUL-terminated text that
// carries its own line breaks) and ends the program with exit code 1.
[[noreturn]] void fatal_exit(Engine& e, uint16_t message);
[[noreturn]] void fatal_exit(Engine& e, StartupText message);

// Ends the program through DOS function 4Ch with `code`.
[[noreturn]] void terminate(Engine& e, uint8_t code);

// The offset of a start-up text in the data segment.
uint16_t startup_text(Engine& e, StartupText t);

}  // namespace orvex::startup
