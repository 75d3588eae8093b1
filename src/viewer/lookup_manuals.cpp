// lookup_in_manuals: the look-up that goes on to the other manuals.
#include "viewer/lookup_manuals.h"

#include "database/lookup.h"
#include "services/engine.h"
#include "viewer/manual_menu.h"
#include "viewer/view_loop.h"

namespace orvex::viewer {

// Asks the active manual first and, only when that finds nothing, opens the others one by one
// until one has the word; failing that, it reopens the manual it began with.
int16_t lookup_in_manuals(Engine& e, char* word, uint8_t main_menu_entry) {
    const int16_t found = database::lookup_topic(e, word);
    const database::DatabaseGlobals& d = e.g.database;
    if (found != 0 || !d.lookup_all || d.manual_count < 2 || word[0] == 0) return found;
    // Copied by value, because d refers to the live globals while other manuals are being opened.
    const uint16_t active = d.db.current_manual;
    for (uint16_t i = 0; i < d.manual_count; ++i) {
        if (i == active || !open_manual(e, i)) continue;
        if (!main_menu_entry) e.g.viewer.history_depth = 1;  // only the exit entry stays
        const int16_t topic = database::lookup_topic(e, word);
        if (topic != 0) {
            // One above the list index: i = 2 stores 3.
            e.g.viewer.menu_selection = uint16_t(i + 1);
            return topic;
        }
    }
    open_manual(e, active);
    return 0;
}

}  // namespace orvex::viewer
