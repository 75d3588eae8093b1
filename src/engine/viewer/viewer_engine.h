// The engine as the viewer sees it: the database layer's Engine, the viewer record, and what the
// layers above lend it (services/services_engine.h says how the layers' Engines stack).
#pragma once

#include <cstdint>

#include "engine/database/database_engine.h"
#include "engine/viewer/viewer_globals.h"

namespace orvex::viewer {

struct Records : database::Records {
    ViewerGlobals& viewer;
};

// How the program was started, as far as leaving the viewer goes (start-up's options).
struct RunMode {
    const uint8_t& stay_resident;      // /P
    const uint8_t& shell_mode;         // /X
    const uint8_t& exit_after_lookup;  // /E: going back from the look-up's page ends the program
};

struct Engine : database::Engine {
    Records g;
    // Lent by the layers above.
    RunMode run_mode;
    char (&print_line)[kPrintLineSize];  // the buffers print_topic hands to DOS, kept in the screens' record
    uint8_t& print_byte;
};

}  // namespace orvex::viewer
