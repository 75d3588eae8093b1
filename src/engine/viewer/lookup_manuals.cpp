// lookup_topic and word_at_cursor on the index look-up, and lookup_in_manuals, the look-up that goes
// on to the other manuals.
#include "engine/viewer/lookup_manuals.h"

#include <cstring>

#include "engine/database/lookup.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/viewer/history.h"
#include "engine/viewer/manual_menu.h"
#include "engine/viewer/viewer_globals.h"

namespace orvex::viewer {

namespace {

// The first line to show when the index entry on `line` is the one looked up: the top of the page
// when it fits the window, else the entry's line, pulled up so that the window is full.
uint16_t first_line_showing(const Engine& e, uint16_t line) {
    const PageState& p = e.g.viewer.page;
    if (!p.more_than_window) return 0;
    const uint16_t rows = e.g.viewer.window.text_rows;
    int first = line;
    while (first > 0 && first + rows > p.line_count) --first;
    return uint16_t(first);
}

}  // namespace

int16_t lookup_topic(Engine& e, char* word) {
    const database::IndexEntry found = database::find_index_entry(e, word);
    if (found.target == 0) return 0;
    history_push(e, kIndexTopic, found.link, first_line_showing(e, found.line), Transition::none());
    return found.target;
}

int16_t word_at_cursor(Engine& e) {
    database::take_word_at_cursor(e);
    return lookup_topic(e, e.lookup_word);
}

int16_t lookup_in_manuals(Engine& e, char* word, uint8_t main_menu_entry) {
    const database::DatabaseGlobals& d = e.g.database;
    const uint16_t active = d.db.current_manual;
    const database::IndexEntry here = database::find_index_entry(e, word);
    if (here.exact || !d.lookup_all || d.manual_count < 2 || word[0] == 0) return lookup_topic(e, word);

    // A whole entry in any manual before an entry the word only begins, which is taken from the
    // active manual first and then from the manuals in list order.
    int prefix_manual = here.target ? int(active) : -1;
    ViewerGlobals& v = e.g.viewer;
    HistoryEntry kept[kHistorySize];
    std::memcpy(kept, v.history, sizeof kept);
    const uint16_t kept_depth = v.history_depth;
    for (uint16_t i = 0; i < d.manual_count; ++i) {
        if (i == active || !open_manual(e, i)) continue;
        const database::IndexEntry there = database::find_index_entry(e, word);
        if (there.exact) {
            if (!main_menu_entry) e.g.viewer.history_depth = 1;  // only the exit entry stays
            e.g.viewer.menu_selection = uint16_t(i + 1);
            return lookup_topic(e, word);
        }
        if (there.target && prefix_manual < 0) prefix_manual = i;
    }
    if (prefix_manual < 0) {
        open_manual(e, active);
        return 0;
    }
    if (uint16_t(prefix_manual) == active) {
        // Back to the active manual with the history it had.
        if (switch_manual(e, active)) {
            std::memcpy(v.history, kept, sizeof kept);
            v.history_depth = kept_depth;
        }
    } else {
        open_manual(e, uint16_t(prefix_manual));
        if (!main_menu_entry) v.history_depth = 1;
        v.menu_selection = uint16_t(prefix_manual + 1);
    }
    return lookup_topic(e, word);
}

}  // namespace orvex::viewer
