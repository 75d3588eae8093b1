// The engine as the resident kernel sees it: start-up's Engine and the resident record, every record
// of the data segment (services/services_engine.h says how the layers' Engines stack).
#pragma once

#include "engine/resident/resident_globals.h"
#include "engine/startup/startup_engine.h"

namespace orvex::resident {

struct Records : startup::Records {
    ResidentGlobals& resident;
};

struct Engine : startup::Engine {
    Records g;
};

}  // namespace orvex::resident
