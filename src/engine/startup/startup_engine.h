// The engine as start-up sees it: the screens' Engine and start-up's two records, the start-up
// region and its globals (services/services_engine.h says how the layers' Engines stack).
#pragma once

#include "engine/screens/screens_engine.h"
#include "engine/startup/startup_globals.h"

namespace orvex::startup {

struct Records : screens::Records {
    StartupRegion& startup_region;
    StartupGlobals& startup;
};

struct Engine : screens::Engine {
    Records g;
};

}  // namespace orvex::startup
