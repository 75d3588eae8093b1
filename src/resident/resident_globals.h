// The globals of the resident subsystem, one record in the data segment (services/engine.h).
//
// ResidentState holds what the kernel's interrupt routines share. So far it has the fields of the
// break and critical-error handlers that start-up installs (screens/critical.h); the kernel's own
// vectors and flags join it with the resident kernel.
#pragma once

#include <cstdint>

namespace orvex::resident {

// An interrupt vector as stored: offset, then segment.
struct Vector {
    uint16_t offset = 0;
    uint16_t segment = 0;
};
static_assert(sizeof(Vector) == 4);

struct ResidentState {
    Vector prev_break;     // int 23h as found when it was last replaced
    Vector prev_critical;  // int 24h likewise
    // Offset in the engine's code segment of the routine critical_error_stub consults; 0 for none.
    uint16_t critical_routine = 0;
};

struct ResidentGlobals {
    ResidentState state;
};

}  // namespace orvex::resident
