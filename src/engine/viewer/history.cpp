// history_push, history_pop and go_back.
#include "engine/viewer/history.h"

#include <cstring>

#include "engine/viewer/viewer_engine.h"
#include "engine/viewer/viewer_globals.h"

namespace orvex::viewer {

namespace {
constexpr int kKeptEntries = 2;  // the exit entry and the Main Menu entry are never dropped
}

Transition Transition::none() { return sweep(kSweepNone); }
Transition Transition::sweep(uint8_t direction) { return {{kTransitionSweep, direction, 0, 0}}; }
// A zoom carries no tag: its left edge stands where a sweep has kTransitionSweep, so the two can
// be told apart only while no zoom's left edge equals that value.
Transition Transition::zoom(video::Rect r) { return {{r.left, r.top, r.right, r.bottom}}; }

void history_push(Engine& e, int16_t topic, uint16_t cursor, uint16_t first, Transition transition) {
    ViewerGlobals& v = e.g.viewer;
    if (v.history_depth >= kHistorySize) {
        // With eight entries, 3 to 7 move down to 2 to 6 and overwrite the oldest droppable one;
        // the depth becomes 7 and the new entry takes slot 7. The ranges overlap, hence memmove.
        std::memmove(&v.history[kKeptEntries], &v.history[kKeptEntries + 1],
                     sizeof(HistoryEntry) * (kHistorySize - kKeptEntries - 1));
        v.history_depth = kHistorySize - 1;
    }
    HistoryEntry& h = v.history[v.history_depth];
    h.topic = topic;
    // Kept relative to the page_buffer of the page open now, so push before another page replaces
    // it, and add the base again when restoring. 0 stays "no cursor".
    h.cursor = cursor ? uint16_t(cursor - v.page.page_buffer) : 0;
    h.first_line = first;
    std::memcpy(h.transition, transition.bytes, sizeof h.transition);
    ++v.history_depth;
}

void history_pop(Engine& e) {
    ViewerGlobals& v = e.g.viewer;
    if (v.history_depth > 0) --v.history_depth;
}

int16_t go_back(Engine& e) {
    ViewerGlobals& v = e.g.viewer;
    history_pop(e);
    // Read after the pop, since history_depth then indexes the entry to return to.
    const int16_t topic = v.history[v.history_depth].topic;
    const RunMode& o = e.run_mode;
    const bool exit_allowed = o.stay_resident || o.shell_mode || o.exit_after_lookup;
    if (topic == kCommandExit && !exit_allowed) {
        // Depth 1 leaves the exit entry in slot 0 beneath whatever is pushed next.
        v.history_depth = 1;
        v.restoring = 0;
        return kMainMenuTopic;
    }
    v.restoring = 1;
    return topic;
}

}  // namespace orvex::viewer
