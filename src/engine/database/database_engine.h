// The engine as the database layer sees it: the mouse layer's Engine, the database record, and what
// the layers above lend it (services/services_engine.h says how the layers' Engines stack).
#pragma once

#include <cstdint>

#include "engine/database/database_globals.h"
#include "engine/mouse/mouse_engine.h"

namespace orvex::database {

struct Records : mouse::Records {
    DatabaseGlobals& database;
};

struct Engine : mouse::Engine {
    Records g;
    // Lent by the layers above.
    PageState& page;                  // the viewer's page: load_page parses the record into it
    const uint16_t& window_text_rows; // the viewer's window: whether a page has more lines than it shows
    char* lookup_word;                // start-up's look-up word (kLookupWordSize bytes), taken from the screen
};

}  // namespace orvex::database
