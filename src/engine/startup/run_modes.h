// The run modes that end engine_main: the look-up run (a word on the command line), the resident run
// (/P), the shell run (/X), the ordinary run (title screen, then the Main Menu), and the viewer run the
// look-up and ordinary runs end in, with its two ways of leaving the screen (F10 leaves the page,
// everything else clears it or, with /Q, puts back the screen the program found).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/startup/startup.h"

namespace orvex::startup {
struct Engine;
}

namespace orvex::startup {

// Chooses the run mode once the start-up sequence has built the start-up history: a word given makes
// the look-up run, else /P the resident run, else /X the shell run, else the search run when the host
// gave words to search for, else the ordinary run. Never
// returns; the exit codes are those of each run below.
[[noreturn]] void choose_run_mode(Engine& e, const ResidentRuns& runs);

// Looks lookup_word up; without a match ends with exit code 1 and the screen as it was under /E, or
// shows the failed-lookup box between the two title screens and goes on at the Main Menu.
[[noreturn]] void lookup_run(Engine& e);

// The title screen unless /Q, then the viewer at the Main Menu.
[[noreturn]] void ordinary_run(Engine& e);

// With words to search for from the host (--search): the viewer at their results page, the Main Menu
// under it in the history, no title screen.
[[noreturn]] void search_run(Engine& e);

// view_loop from `start`; F10 (-6) leaves the page on the screen with the DOS prompt below it, any
// other end clears the screen (or with /Q restores the screen the program found). Exit code 0.
[[noreturn]] void viewer_run(Engine& e, int16_t start);

// The start-up screen copy comes back, cursor included (the resident runs end with it).
void restore_found_screen(Engine& e);

// Prints `text` through DOS from a block of the data segment; nothing when no block can be had.
void print_text(Engine& e, std::string_view text);

}  // namespace orvex::startup
