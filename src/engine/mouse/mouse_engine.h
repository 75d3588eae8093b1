// The engine as the mouse layer sees it: the video layer's Engine and the mouse record
// (services/services_engine.h says how the layers' Engines stack).
#pragma once

#include "engine/mouse/mouse_globals.h"
#include "engine/video/video_engine.h"

namespace orvex::mouse {

struct Records : video::Records {
    MouseGlobals& mouse;
};

struct Engine : video::Engine {
    Records g;
};

}  // namespace orvex::mouse
