// The history: a stack of eight pages left behind, each with its cursor, scroll position and the
// page-change effect to play when it is shown again. Entry 0 is the exit entry and entry 1 the Main
// Menu; when the stack is full the oldest of the others is dropped.
#pragma once

#include <cstdint>

#include "video/video_globals.h"

namespace orvex {
struct Engine;
}

namespace orvex::viewer {

// The transition bytes of a push: a zoom rectangle, or kTransitionSweep and a direction.
struct Transition {
    uint8_t bytes[4];
    static Transition none();
    static Transition sweep(uint8_t direction);
    static Transition zoom(video::Rect r);
};

// Pushes (topic, cursor, first, transition); `cursor` is a link record offset or 0 for none.
void history_push(Engine& e, int16_t topic, uint16_t cursor, uint16_t first, Transition transition);

// Drops the last entry; at the bottom stays at entry 0. The entry at the new history_depth is the one
// to return to.
void history_pop(Engine& e);

}  // namespace orvex::viewer
