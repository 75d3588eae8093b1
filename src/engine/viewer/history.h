// The history: a stack of eight pages left behind, each with its cursor, scroll position and the
// page-change effect to play when it is shown again. Entry 0 is the exit entry and entry 1 the Main
// Menu; when the stack is full the oldest of the others is dropped.
#pragma once

#include <cstdint>

#include "engine/video/video_globals.h"

namespace orvex::viewer {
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

// GoBack (Esc, Backspace, a link to -2 after its push): pops the history, marks the entry to be
// restored and returns its topic. In a run that is neither resident nor /E, the exit entry is not
// taken as "end the viewer": the Main Menu is shown afresh instead, with the exit entry kept at the
// bottom, since Esc on the Main Menu cannot end such a run either.
int16_t go_back(Engine& e);

}  // namespace orvex::viewer
