// The look-up index page (topic 1) and the title page (topic 0) of a converted manual.
//
// The engine's look-up takes the first index link whose text begins with the word, so the entries
// stand in alphabetical order (a name before the longer names it begins) and each distinct text once.
// The page must fit one page record with every link on lines 0-1023, so the entries are laid out in
// columns and, when there are more than fit, the ones a look-up can reach come first: directory
// entries and names, then entries whose first word is new; the rest are left out and counted.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "import/draft.h"

namespace oximport {

struct IndexEntry {
    std::string text;  // code page 437
    std::string key;   // the document it leads to
    int priority = 0;  // 0 first: the entries that must be in the index
};

struct IndexPage {
    std::vector<Line> lines;
    size_t entries = 0;   // entries on the page
    size_t left_out = 0;  // distinct entries that did not fit
    size_t shared = 0;    // entries cut to max_cells that equal an entry before them
};

// The engine compares at most this many characters of a word with an index entry, so an entry needs
// no more to be found.
constexpr size_t kLookupChars = 31;

// Builds the index page from entries whose key has_key accepts, each shown with at most max_cells
// characters; entries equal after the cut stand once (the first, or the one of lowest priority).
IndexPage build_index_page(std::vector<IndexEntry> entries, const std::function<bool(const std::string&)>& has_key,
                           size_t budget_bytes = 27000, size_t max_cells = 76);

// The cells one entry of `length` characters takes in the index page's grid, and the rows per page.
size_t index_grid_cells(size_t length);
constexpr size_t kIndexGridColumns = 6;

// A title page: the name centred near the top, under it the given UTF-8 lines centred, all within the
// rows the engine leaves to the page.
std::vector<Line> title_page(const std::string& name, const std::vector<std::string>& lines, Tally& tally);

}  // namespace oximport
