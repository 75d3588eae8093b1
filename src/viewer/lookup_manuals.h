// A look-up across the manuals found: when the active manual's index has no entry for a word, and the
// user asked for it (ORVEX_LOOKUP=ALL in the environment, which the host's --lookup-all sets), the
// other manuals are tried in the order of the manual list, each opened as the Manual Selection Menu
// opens it, and the first whose index has the word stays open. Without the setting a look-up searches
// the active manual only. The start-up (engine_main.cpp) reads the setting into database.lookup_all.
#pragma once

#include <cstdint>

namespace orvex {
struct Engine;
}

namespace orvex::viewer {

// lookup_topic (database/lookup.h) of `word` in the active manual, then, with the setting on and
// nothing found, in each other manual in list order. When a later manual has the word it is the open
// manual afterwards with the history it would have after F6 and a look-up there: its exit entry, its
// Main Menu (left out when main_menu_entry is 0) and its index page at the matching entry; the Manual
// Selection Menu's bar stands on it. When no manual has the word the active manual is open again (at
// its Main Menu, with the history open_manual gives) and 0 comes back; a manual that cannot be opened
// is passed over.
int16_t lookup_in_manuals(Engine& e, char* word, uint8_t main_menu_entry = 1);

}  // namespace orvex::viewer
