// The results page of a search: a topic made at run time, whose lines are the hits of the PC's search
// service (services/search_calls.h) over every manual found, best first, each a link on the page's
// title with its manual's name, and under it the line of the page that matches best, the matching
// word in hilite colour 1. Enter on a hit opens its manual when it is another (as a reference into
// another manual does, manual_jump.h) and shows the page with that line in view and marked
// (line_mark.h); GoBack comes back to the results.
//
// The page is the topic kSearchResults of the history. It is built once per search into a block of its
// own, which lies below the database buffers (they are given back and allocated again after it), so
// that it stays while hits in other manuals are opened and GoBack shows it again as it was.
#pragma once

#include <cstdint>

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

// The results page in the history; never a link target or a topic of a manual.
constexpr int16_t kSearchResults = -10;

// At most this many hits are shown; fewer when memory is short.
constexpr uint16_t kMaxShownHits = 60;

// Bytes of the results block at most, and what a pop-up keeps for it (resident_run.cpp).
constexpr uint16_t kResultsBlockMax = 12288;
constexpr uint16_t kResultsReserve = 6144;

enum class ResultsShown { shown, no_room, load_failed };

// Makes the results page of the words in search.words the loaded page: built when there is none for
// them, parsed again from its block otherwise. no_room when no block can be had (nothing changed);
// load_failed when the open manual could not be opened again after its buffers were moved.
ResultsShown show_results(Engine& e);

// Starts a new search for `words` (NUL-terminated, cut to 63 characters): the block of the last one is
// given back when the page is next shown. Empty words end the last search (no results, no marks).
void set_search_words(Engine& e, const char* words);

// Enter on hit `n` of the results page, which the caller has pushed on the history: opens the hit's
// manual when it is another one and returns its topic, asked to show the matching line marked.
// Returns 0 (with a beep) when the manual cannot be opened.
int16_t open_search_hit(Engine& e, uint16_t n);

// Gives back the results block (the database buffers after it too): at the end of a pop-up, whose
// blocks do not outlive it. The next showing builds the page again.
void release_search_results(Engine& e);

}  // namespace orvex::viewer
