// The globals of the page viewer, one record in the data segment (services/engine.h): the loaded page
// (PageState), the window geometry, the view state of the hyperlink cursor, the history and the
// viewer's work buffers. Pointers of the stored layout (page records, link records, lines) are
// offsets in the data segment, 0 for none.
#pragma once

#include <cstdint>

#include "engine/database/database_globals.h"

namespace orvex::viewer {

// Topic numbers and command codes share one signed value: 0 and above is a topic of the open manual,
// below 0 the viewer's commands.
constexpr int16_t kMainMenuTopic = 2;
static_assert(kMainMenuTopic + 1 == database::kMinTopics, "a database holds the title page, the index and the Main Menu");
constexpr int16_t kIndexTopic = database::kIndexTopic;
constexpr int16_t kCommandExit = wire::ox::kCommandExit;            // end the viewer
constexpr int16_t kCommandBack = wire::ox::kCommandBack;            // go back one page
constexpr int16_t kCommandPrevious = wire::ox::kCommandPrevious;    // previous sequential page (a link target only)
constexpr int16_t kCommandNext = wire::ox::kCommandNext;            // next sequential page (a link target only)
constexpr int16_t kCommandFunctions = wire::ox::kCommandFunctions;  // the function menu
constexpr int16_t kCommandLeave = wire::ox::kCommandLeave;          // end the viewer leaving the page on the screen
constexpr int16_t kCommandManuals = wire::ox::kCommandManuals;      // the Manual Selection Menu
constexpr int16_t kCommandOptions = wire::ox::kCommandOptions;      // the option menu

using database::kLineBufferSize;  // a decoded line and its NUL (database/decode_line.h)
// The printer's line buffer (print_line, kept in the screens' record): a decoded line or a header.
constexpr uint16_t kPrintLineSize = 100;
using database::kTitleWidth;  // the title row inside the frame
constexpr uint16_t kTextWidth = 78;     // columns 1-78 of the page window
constexpr int kHistorySize = 8;

// The page now loaded (database/database_globals.h: the database parses it into the viewer's record).
using database::PageState;

// Window modes and the geometry they give (set_window_mode).
constexpr uint16_t kWindowFull = 0;
constexpr uint16_t kWindowUpper = 1;
constexpr uint16_t kWindowLower = 2;

struct WindowGeometry {
    uint16_t window_mode = kWindowFull;
    uint16_t frame_top = 0;
    uint16_t text_top = 3;
    uint16_t frame_bottom = 24;
    uint16_t text_rows = 21;
    uint16_t layout_rows = 25;  // the screen's row count when the window was laid out
    // text_window itself is kept in VideoGlobals, where the effects and the window operations read it.
};

// Where the page is scrolled to and where the hyperlink cursor stands.
struct ViewState {
    uint16_t first_line = 0;  // unsigned: a wide page may have up to 65,535 lines
    uint16_t cursor = 0;         // link record, 0 for none
    uint16_t wanted_column = 0;  // the link column Up and Down aim for
};

// Transition bytes of a history entry: a Rect, or kTransitionSweep followed by a direction.
constexpr uint8_t kTransitionSweep = 0xFF;
constexpr uint8_t kSweepNone = 0x00;
constexpr uint8_t kSweepLeftToRight = 0x01;
constexpr uint8_t kSweepRightToLeft = 0xFF;

// A page left behind. The cursor is kept as an offset from page_buffer, so that it stays valid when
// the page is loaded again into a buffer at another place; offset 0 (the kind byte, never a link
// record) stands for none.
struct HistoryEntry {
    int16_t topic = 0;
    uint16_t cursor = 0;
    uint16_t first_line = 0;
    uint8_t transition[4] = {kTransitionSweep, kSweepNone, 0, 0};
};
static_assert(sizeof(HistoryEntry) == 10);

// A line of a page to be shown marked (viewer/line_mark.h): asked for the next page shown afresh,
// kept while that page is on show.
struct LineMark {
    int16_t topic = 0;
    uint16_t line = 0;
    uint8_t pending = 0;  // the next page view_loop loads is to open at the line, if it is `topic`
    uint8_t shown = 0;    // the page on show has `line` marked
};

// The last search and its results page (viewer/search_results.h). The results block holds the hit
// table and then the page record; it lies below the database buffers, which are allocated again
// after it, so that opening another manual for a hit leaves it in place.
constexpr uint16_t kSearchWordsSize = 64;  // 63 characters and a NUL
struct SearchState {
    char words[kSearchWordsSize] = {};  // the last search's words, empty for none
    uint16_t results = 0;       // the results block, 0 when none is built for `words`
    uint16_t page_record = 0;   // its page record, and the record's length
    uint16_t page_length = 0;
    uint16_t hit_count = 0;     // entries of the hit table at the start of the block
    uint8_t stale = 0;          // the words changed since the block was built
};

struct ViewerGlobals {
    PageState page;
    WindowGeometry window;
    ViewState view;
    HistoryEntry history[kHistorySize];
    uint16_t history_depth = 0;
    uint8_t restoring = 0;
    char line_buffer[kLineBufferSize] = {};  // the line being drawn
    uint16_t menu_selection = 1;  // where the Manual Selection Menu's bar opens, one-based (manual_menu.h)
    LineMark mark;
    SearchState search;
};

}  // namespace orvex::viewer
