// The viewer's look-ups: a word looked up in the active manual's index (database/lookup.h finds the
// entry; the viewer pushes the index page on the history so that the user can go back to it), and a
// look-up across the manuals found: when the active manual's index has no entry for a word, and the
// user asked for it (ORVEX_LOOKUP=ALL in the environment, which the host's --lookup-all sets), the
// other manuals are tried in the order of the manual list, each opened as the Manual Selection Menu
// opens it, and the first whose index has the word stays open. Without the setting a look-up searches
// the active manual only. The start-up (engine_main.cpp) reads the setting into database.lookup_all.
#pragma once

#include <cstdint>

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

// Looks `word` (NUL-terminated, upper-cased in place) up in the index page. Returns the target of the
// first index link whose text starts with the word, case aside: a topic number, or a command code if
// the index links to one. Returns 0 for an empty word, a word that matches nothing, an index without
// links or an index page that cannot be loaded. Afterwards the index page is the loaded page whatever
// the result; on a match one history entry (topic 1, the matching link, the first line that shows it)
// has been pushed.
int16_t lookup_topic(Engine& e, char* word);

// Takes the word under the cursor of the saved screen in force into lookup_word
// (database::take_word_at_cursor) and returns lookup_topic of it. No saved screen, or a cursor row
// outside the saved cells, gives an empty word and 0.
int16_t word_at_cursor(Engine& e);

// lookup_topic of `word` in the active manual, then, with the setting on and no whole entry found
// there (database::find_index_entry), in the other manuals: a whole entry in any manual comes before
// an entry the word only begins, and among those the active manual's comes first, then the manuals in
// list order. When another manual has the word it is the open manual afterwards with the history it
// would have after F6 and a look-up there: its exit entry, its Main Menu (left out when
// main_menu_entry is 0) and its index page at the matching entry; the Manual Selection Menu's bar
// stands on it. When no manual has the word the active manual is open again (at its Main Menu, with
// the history open_manual gives) and 0 comes back; a manual that cannot be opened is passed over.
int16_t lookup_in_manuals(Engine& e, char* word, uint8_t main_menu_entry = 1);

}  // namespace orvex::viewer
