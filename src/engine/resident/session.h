// The pop-up session: what the user sees after a trigger or a multiplex request. It refuses video
// modes it cannot show, saves the interrupted program's screen, borrows the mouse driver, opens the
// active manual again, resolves what was asked (resume, the word under the cursor, a named or
// numbered topic, a request block), runs the ordinary viewer loop, and gives everything back before
// it leaves through leave_popup. The history, the active manual and the window mode stay in the
// data segment from one pop-up to the next.
#pragma once

#include <cstdint>

namespace orvex::resident {
struct Engine;
}

namespace orvex::resident {

// Runs the pop-up; ends through leave_popup, never by returning.
[[noreturn]] void popup_session(Engine& e);

// The first topic for a multiplex request (reading popup_request and request_ptr), or 2, the Main
// Menu, for a trigger and for a request that finds nothing (the frame is drawn then, without a
// message). `outcome`, when given, receives what a report routine is told: shown, or the first of no
// such manual, no such topic, not a topic number, or a manual that could not be opened
// (wire/multiplex.h).
int16_t resolve_request(Engine& e, uint16_t* outcome = nullptr);

// Puts back the interrupted program's screen, cursor, border and mouse, releases the pop-up's
// blocks and leaves through leave_popup(code).
[[noreturn]] void popup_close_down(Engine& e, uint16_t code);

// The "Problem accessing file." box, one key, then popup_close_down(1). The database is closed first.
[[noreturn]] void popup_file_error(Engine& e);

}  // namespace orvex::resident
