// Entering and leaving a pop-up: the kernel's side of the session. enter_popup switches vectors 23h,
// 24h, 16h, 09h and 1Bh and the disk transfer address to the engine's, moves to the engine's stack
// position and runs popup_session; leave_popup, callable from any depth of the session, unwinds back
// into enter_popup, which puts the interrupted program's context back and returns into the interrupt
// routine that started the pop-up.
//
// One scope holds what a pop-up takes (the arena marks, the screen copy and mouse-state blocks, the
// open database, the vectors and the DTA): every way out gives it back, also an unwind that passes
// through for another reason (the host stopping the run, a machine fault).
#pragma once

#include <cstdint>

namespace orvex::resident {
struct Engine;
}

namespace orvex::resident {

// Runs one pop-up; called with busy already 1. Returns when the session has ended.
void enter_popup(Engine& e);

// Ends the pop-up from any depth of the session: does not return to its caller. `code` is ignored.
[[noreturn]] void leave_popup(Engine& e, uint16_t code);

// The interrupted program's int 23h, 24h, 16h, 09h, 1Bh and DTA into ResidentState, the engine's in force.
void switch_to_popup_context(Engine& e);
// And back.
void restore_app_context(Engine& e);

// Records the engine's stack position as own_stack: where every pop-up starts.
void record_own_stack(Engine& e);

}  // namespace orvex::resident
