// The engine as the screens see them: the viewer's Engine, the screens' record, and what the layers
// above lend them (services/services_engine.h says how the layers' Engines stack).
#pragma once

#include <cstdint>

#include "engine/screens/screens_globals.h"
#include "engine/viewer/viewer_engine.h"

namespace orvex::screens {

struct Records : viewer::Records {
    ScreensGlobals& screens;
};

// The resident kernel's record of the break and critical-error vectors, which the installers here
// fill and the pop-up saves and restores around each activation.
struct HandlerVectors {
    services::Vector& prev_break;     // int 23h as found when it was last replaced
    services::Vector& prev_critical;  // int 24h likewise
    uint16_t& critical_routine;       // what the int 24h stub calls first (0 for none)
};

struct Engine : viewer::Engine {
    Records g;
    // Lent by the layers above.
    HandlerVectors handlers;
    const uint16_t& dos_version;     // start-up's: AX of function 30h
    const uint16_t& startup_screen;  // start-up's ScreenSave block, 0 when released
};

}  // namespace orvex::screens
