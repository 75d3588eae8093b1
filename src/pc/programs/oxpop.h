// OXPOP.COM, a small DOS program of the virtual PC that asks a resident Orvex Engine for a pop-up
// through the engine's multiplex function (int 2Fh, AH = EEh), the way any program may:
//
//   OXPOP CHECK                      presence check; prints the trigger scan codes and shift mask
//   OXPOP TOPIC name                 request 01h: the topic whose index entry begins with name
//   OXPOP NUMBER n                   request 02h: topic number n
//   OXPOP BLOCK manual topic mode    request 03h: a request block; "-" for the active manual, for a
//                                    topic given by number ("#n") or for the window mode as it is
//   OXPOP LOOKUP                     request 04h: the word under the cursor
//   OXPOP RESUME                     request 05h: the page where the user left off
//
// A request is served at a moment the engine finds safe; OXPOP waits a few timer ticks without
// calling DOS so that the pop-up comes while the strings it handed over are still in place. With no
// engine resident it says so and ends with exit code 1.
#pragma once

namespace pc {
class Machine;
}

namespace pc::programs {

// Registers OXPOP.COM with the machine's DOS (Machine::boot does this, after DOS).
void register_oxpop(Machine& m);

}  // namespace pc::programs
