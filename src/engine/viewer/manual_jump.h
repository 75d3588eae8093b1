// Following a reference into another manual.
//
// A manual refers to a topic of another manual through a jump topic of its own: a page of one text
// line and no links, "TOPIC is in the manual 'MANUAL'." (or of two, the topic on the first, when the
// line would be longer than the window), which any viewer shows as a readable line and
// which this viewer follows the way it follows a request block: the manual by its name, the topic by
// its index entry (an exact entry before a prefix, as every look-up takes them). The manual may be the
// open one. A jump topic reached by paging (+, - or F3) is shown as the page it is.
//
// The history stays one stack across manuals: a jump into another manual pushes a return entry
// (topic kCommandReturnManual, the cursor field holding the position in manual_list of the manual
// left), and going back onto that entry opens that manual again and goes on back to the page the jump
// was made from. When the history is full the oldest entries are dropped as always; a return entry
// goes only once every page below it of the manual left is gone, so what stays is always a page of
// the manual the entry above it names.
#pragma once

#include <cstdint>

#include "engine/database/database_globals.h"
#include "engine/database/lookup.h"

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

// The history entry of a jump into another manual; never a link target or a topic.
constexpr int16_t kCommandReturnManual = -9;

struct JumpTopic {
    char topic[database::kMaxLookupWord + 1] = {};
    char manual[database::kManualNameSize] = {};
};

// Whether the loaded page is a jump topic; when it is, fills `out` with the topic and manual names.
bool read_jump_topic(Engine& e, JumpTopic& out);

// Opens the manual named `manual` (case aside; the open manual too) at the index entry `topic`, and
// returns the topic to show, which the viewer shows as a page reached by a link. Opening another
// manual pushes the return entry first, with the transition of the entry below it (the page the jump
// was made from); the index page the look-up reads is not left in the history, so going back from the
// topic returns to that page. A manual whose index has no such entry opens at its Main Menu (topic 2).
// Returns 0, with the open manual and the history as they were, when no manual has that name or it
// cannot be opened.
int16_t manual_jump(Engine& e, const char* manual, char* topic);

// Going back onto a return entry (the entry at history_depth, which the caller has just popped):
// opens the manual it names and goes back once more (go_back), returning the topic to show with
// `restoring` set. When that manual cannot be opened, the open manual stays and starts afresh at its
// Main Menu (restoring cleared).
int16_t return_from_jump(Engine& e);

}  // namespace orvex::viewer
