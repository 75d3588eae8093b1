// Opening a topic with one of its lines in view and marked: a search hit, or any caller that knows
// the line a user wants to see (an option of a command's page). The mark is one request for the next
// page view_loop shows afresh; that page opens scrolled so that the line stands near the top of the
// window, with a little of what comes before it above, and the line is painted in inverse_attr across
// the window until the page is left. A page shown from the history, or any other page, has no mark.
#pragma once

#include <cstdint>

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

// Lines of the page kept in view above a marked line when the page is long enough.
constexpr uint16_t kMarkContextLines = 2;

// Asks for topic `topic` to be shown next with text line `line` in view and marked. The caller then
// goes to the topic: hands it to view_loop, or returns it from run_page after its history push. A line
// beyond the page's last is taken as its last.
void mark_line(Engine& e, int16_t topic, uint16_t line);

// Called by view_loop with each page it loads: when the page is topic `topic` shown afresh and a mark
// was asked for it, sets first_line to show the marked line and keeps the mark for painting; any
// other page ends the mark and the request.
void place_marked_line(Engine& e, int16_t topic, bool restoring);

// The marked line of the page on show, if it is visible: its row painted in inverse_attr across the
// text window. paint_marks calls it after the links and hilites.
void paint_marked_line(Engine& e);

// Moves the mark to `line` of the page on show (next and previous match) and scrolls, when the line
// is not visible, as mark_line's page would open; redraws what changed. Returns true when the page
// was scrolled (the caller's cursor may no longer be visible).
bool move_mark(Engine& e, uint16_t line);

}  // namespace orvex::viewer
