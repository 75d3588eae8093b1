// Where the user left off, kept from one run for the next: the active manual and the history (each
// entry's topic, cursor and scroll position), in the file RESUME.DAT of the directory that the
// environment's ORVEX_STATE names (the host gives its state directory there, $XDG_STATE_HOME/orvex).
// Every viewer run writes it when the viewer is left; a run started with ORVEX_RESUME=1 (the host's
// --resume) opens the page it names, as a pop-up's resume opens the page left last. Without the
// variables nothing is written or read, and without ORVEX_RESUME the program starts as always.
#pragma once

#include <cstdint>

namespace orvex::startup {
struct Engine;
}

namespace orvex::startup {

// Writes the active manual and the history as they stand. A failure (no directory, a full disk) is
// passed over: the next run starts as documented.
void save_place(Engine& e);

// With ORVEX_RESUME=1 and a place saved for a manual of the manual list whose file is still the same
// (its size), opens that manual, puts the saved history back and returns the topic to show (restoring
// on, so that view_loop brings back its scroll position and cursor). 0 in every other case, with
// nothing changed.
int16_t resume_place(Engine& e);

}  // namespace orvex::startup
