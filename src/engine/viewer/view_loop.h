// The viewer loop and the key handling of one page (topic numbers and command codes are in
// viewer_globals.h).
#pragma once

#include <cstdint>

#include "engine/viewer/viewer_globals.h"

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

constexpr int16_t kViewLoadFailed = 2;    // view_loop's result when a page failed to load

// The screens a page opens that belong to the layer above the viewer: the function menu (F1 and a
// link to -5), the option menu (F7 and -8) and the about box (F8). The callers of view_loop hand them
// down (screens/viewer_screens.h); each call returns once its screen is closed, the viewer then
// redrawing what it needs.
class ViewerScreens {
public:
    virtual ~ViewerScreens() = default;
    virtual void function_menu() = 0;
    virtual void option_menu() = 0;
    virtual void about_box() = 0;
};

// Shows topic or command c and the pages the user turns to from there, until the user leaves.
// Returns -1 (leave), -6 (leave the page on the screen) or 2 (a page failed to load; the loader has
// reported why). The caller has set up the history (entries 0 and 1, or a history kept from an
// earlier pop-up, popped with restoring set when resuming) and the window geometry.
int16_t view_loop(Engine& e, int16_t c, ViewerScreens& screens);

// Runs the keys of the loaded and drawn page of topic t until the user leaves it; returns the topic or
// command to go to. Every way out that leaves a page to come back to pushes it first.
int16_t run_page(Engine& e, int16_t t, ViewerScreens& screens);

}  // namespace orvex::viewer
