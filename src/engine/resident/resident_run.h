// The resident run (/P): the notices, the database and buffers given up, the heap trimmed to the
// pop-up reserve, and go_resident.
#pragma once

namespace orvex::resident {
struct Engine;
}

namespace orvex::resident {

// Unless /Q, the title screen's reading form for 750 ms, then the cleared screen with the framed
// notice, the active manual's path and the trigger keys; then the database closed, the start-up
// screen copy and the database buffers released, mem_trim_for_resident and go_resident. Ends the
// program with DOS keep-process and exit code 0.
[[noreturn]] void resident_run(Engine& e);

// Shared with the shell run: the framed "now active" notice through DOS, then, with `lines`, the
// active manual's path and the trigger keys.
void print_active_notices(Engine& e, bool lines);
// Closes the database, releases the start-up screen copy and the database buffers, and trims the heap
// to the pop-up reserve.
void give_up_startup_memory(Engine& e);

}  // namespace orvex::resident
