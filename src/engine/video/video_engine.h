// The engine as the video layer sees it: the services' Engine, the video record, and what the
// layers above lend it (services/services_engine.h says how the layers' Engines stack).
#pragma once

#include <cstdint>

#include "engine/services/services_engine.h"
#include "engine/video/video_globals.h"

namespace orvex::video {

struct Records : services::Records {
    VideoGlobals& video;
};

struct Engine : services::Engine {
    Records g;
    // Lent by the layers above, read at each use.
    const ColourSet& colours;         // the database's current colours: the text window's blank cells
    const uint16_t& pointer_present;  // the mouse layer's mouse_present: the pointer is hidden around writes
};

}  // namespace orvex::video
