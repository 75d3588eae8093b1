// lookup_topic and word_at_cursor on the index look-up, and lookup_in_manuals, the look-up that goes
// on to the other manuals.
#include "engine/viewer/lookup_manuals.h"

#include "engine/database/lookup.h"
#include "engine/services/engine.h"
#include "engine/viewer/history.h"
#include "engine/viewer/manual_menu.h"
#include "engine/viewer/view_loop.h"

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
    return lookup_topic(e, e.g.startup.options.lookup_word);
}

int16_t lookup_in_manuals(Engine& e, char* word, uint8_t main_menu_entry) {
    const int16_t found = lookup_topic(e, word);
    const database::DatabaseGlobals& d = e.g.database;
    if (found != 0 || !d.lookup_all || d.manual_count < 2 || word[0] == 0) return found;
    const uint16_t active = d.db.current_manual;
    for (uint16_t i = 0; i < d.manual_count; ++i) {
        if (i == active || !open_manual(e, i)) continue;
        if (!main_menu_entry) e.g.viewer.history_depth = 1;  // only the exit entry stays
        const int16_t topic = lookup_topic(e, word);
        if (topic != 0) {
            e.g.viewer.menu_selection = uint16_t(i + 1);
            return topic;
        }
    }
    open_manual(e, active);
    return 0;
}

}  // namespace orvex::viewer
