// Link searches and move_cursor.
#include "engine/viewer/cursor.h"

#include <algorithm>
#include <cstdlib>

#include "engine/database/page_record.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/text_output.h"
#include "engine/viewer/page_display.h"

namespace orvex::viewer {

namespace {

// Larger than a column distance on a text screen, so the first record scanned replaces it at once.
constexpr int kFarAway = 1000;  // the distance a search starts from

const PageState& page(const Engine& e) { return e.g.viewer.page; }
bool has_links(const Engine& e) { return page(e).link_count != 0; }

// The nearest record to wanted_column among those of the line of q. Going down the line's records
// are scanned left to right from q, going up right to left, and a record wins only when strictly
// nearer. Returns it with its distance; `past` becomes the record just beyond the line (in the
// direction of the scan), which may lie outside the table.
struct Nearest {
    uint16_t link;
    int distance;
    int32_t past;
};

// Example of the tie rule: with wanted_column 20 and links at columns 10 and 30, both are 10 away.
// Going down, 10 is scanned first and 30 is not strictly nearer, so 10 stays; going up, 30 is met
// first and stays.
Nearest nearest_on_line(const Engine& e, uint16_t q, int step) {
    const PageState& p = page(e);
    const uint16_t line = database::link_line(e, q);
    const int wanted = e.g.viewer.view.wanted_column;
    Nearest n{q, kFarAway, q};
    // The table bounds are tested before link_line reads the record, and r is a signed 32-bit
    // value, so a step beyond either end of the table ends the loop instead of wrapping around.
    for (int32_t r = q; r >= p.link_table && r <= p.last_link && database::link_line(e, uint16_t(r)) == line; r += step) {
        const int d = std::abs(int(database::link_column(e, uint16_t(r))) - wanted);
        if (d < n.distance) {
            n.link = uint16_t(r);
            n.distance = d;
        }
        n.past = r + step;
    }
    return n;
}

// link_below (step +size) and link_above (step -size) in one.
uint16_t link_across(Engine& e, uint16_t link, int direction) {
    PageState& p = e.g.viewer.page;
    if (!has_links(e) || !link) return 0;
    const int step = direction * int(p.link_size);
    const uint16_t end = direction > 0 ? p.last_link : p.link_table;  // the table's far record
    // On the table's far record there is nowhere to go and the link gives itself; move_cursor
    // notices this case by its own first_record and last_record flags and scrolls.
    if (direction > 0 ? link >= end : link <= end) return link;
    const uint16_t line = database::link_line(e, link);
    // The link already stands on the outermost line that has links, so Down or Up moves along that
    // line instead: on a last line with three links, Down from the first goes to the second.
    if (database::link_line(e, end) == line) return direction > 0 ? next_link(e, link) : previous_link(e, link);

    // Passes the rest of the link's own line, so that q stops on the first record of another line,
    // as seen in the direction of travel.
    int32_t q = link;
    while (database::link_line(e, uint16_t(q)) == line && q != end) q += step;
    for (;;) {
        const Nearest n = nearest_on_line(e, uint16_t(q), step);
        // Without column_search the nearest record of the first line tried is taken. With it only
        // an exact column ends the search here, and the loop goes on line by line while the next
        // record is visible.
        if (n.distance == 0 || !p.column_search) return n.link;
        const bool inside = direction > 0 ? n.past < end : n.past > end;
        if (inside && link_visible(e, uint16_t(n.past))) {
            q = n.past;
            continue;
        }
        // No exact match on the visible lines: the nearest record of the next line after all.
        p.column_search = 0;
        // With column_search off the inner call returns at its first line, so the recursion is one
        // level deep. The flag must be set again afterwards; it was set on entry, or the test
        // above would have returned.
        const uint16_t result = link_across(e, link, direction);
        p.column_search = 1;
        return result;
    }
}

// c(x) of the key table: wanted_column follows x when x is visible.
void aim_at(Engine& e, uint16_t link) {
    if (link_visible(e, link)) e.g.viewer.view.wanted_column = database::link_column(e, link);
}

void redraw_window(Engine& e) {
    video::clear_text_window(e);
    draw_page(e);
}

}  // namespace

bool link_visible(const Engine& e, uint16_t link) {
    if (!link) return false;
    const ViewerGlobals& v = e.g.viewer;
    return uint16_t(database::link_line(e, link) - uint16_t(v.view.first_line)) < v.window.text_rows;
}

// Counts records rather than comparing offsets, so an empty table gives 0 without a record being
// read. Since the table ascends, the first hit is the topmost, leftmost visible link.
uint16_t first_visible_link(const Engine& e) {
    const PageState& p = page(e);
    for (uint16_t i = 0, r = p.link_table; i < p.link_count; ++i, r = uint16_t(r + p.link_size))
        if (link_visible(e, r)) return r;
    return 0;
}

uint16_t last_visible_link(const Engine& e) {
    const PageState& p = page(e);
    for (uint16_t i = 0, r = p.last_link; i < p.link_count; ++i, r = uint16_t(r - p.link_size))
        if (link_visible(e, r)) return r;
    return 0;
}

uint16_t next_link(const Engine& e, uint16_t link) {
    const PageState& p = page(e);
    if (!has_links(e) || !link) return 0;
    return link >= p.last_link ? link : uint16_t(link + p.link_size);
}

uint16_t previous_link(const Engine& e, uint16_t link) {
    const PageState& p = page(e);
    if (!has_links(e) || !link) return 0;
    return link <= p.link_table ? link : uint16_t(link - p.link_size);
}

uint16_t link_below(Engine& e, uint16_t link) { return link_across(e, link, +1); }
uint16_t link_above(Engine& e, uint16_t link) { return link_across(e, link, -1); }

// Each key picks a candidate r, scrolling or paging where needed, and the checks after the switch
// decide whether it can be the cursor. They must come last, as they depend on first_line after the
// move.
uint16_t move_cursor(Engine& e, int16_t key, uint16_t q) {
    using namespace services;
    ViewerGlobals& v = e.g.viewer;
    const PageState& p = v.page;
    const int rows = v.window.text_rows;
    // Taken before the move: at an end of the table the searches return q itself, which would look
    // like an ordinary visible target and never scroll.
    const bool first_record = has_links(e) && q == p.link_table;
    const bool last_record = has_links(e) && q == p.last_link;
    uint16_t r = q;
    switch (key) {
    case kKeyRight:
    case kKeySpace:
    case '6':
        r = next_link(e, q);
        if (last_record) {
            scroll_line(e, -1);
        } else {
            // On a page without links r is 0, which is never visible, so the arrow keys scroll the
            // page line by line.
            if (!link_visible(e, r)) scroll_line(e, -1);
            aim_at(e, r);
        }
        break;
    case kKeyLeft:
    case '4':
        r = previous_link(e, q);
        if (first_record) {
            scroll_line(e, +1);
        } else {
            if (!link_visible(e, r)) scroll_line(e, +1);
            aim_at(e, r);
        }
        break;
    case kKeyDown:
    case '2':
        r = link_below(e, q);
        // Down and Up don't call aim_at, so a run of them keeps aiming at the same column even
        // when a line on the way has no link there.
        if (last_record || !link_visible(e, r)) scroll_line(e, -1);
        break;
    case kKeyUp:
    case '8':
        r = link_above(e, q);
        if (first_record || !link_visible(e, r)) scroll_line(e, +1);
        break;
    case kKeyHome:
    case '7':
        r = first_visible_link(e);
        aim_at(e, r);
        break;
    case kKeyEnd:
    case '1':
        r = last_visible_link(e);
        aim_at(e, r);
        break;
    case kKeyPgDn:
    case '3':
    case kKeyCtrlEnd:
        if (key == kKeyCtrlEnd) {
            if (p.more_than_window) {
                v.view.first_line = uint16_t(p.line_count - rows);
                redraw_window(e);
            }
        } else if (p.more_than_window && v.view.first_line + rows < p.line_count) {
            v.view.first_line = uint16_t(std::min(v.view.first_line + rows, p.line_count - rows));
            redraw_window(e);
        }
        r = last_visible_link(e);
        v.view.wanted_column = database::link_column(e, r);
        break;
    case kKeyPgUp:
    case '9':
    case kKeyCtrlHome:
        if (key == kKeyCtrlHome) {
            if (p.more_than_window) {
                v.view.first_line = 0;
                redraw_window(e);
            }
        } else if (p.more_than_window && v.view.first_line > 0) {
            v.view.first_line = uint16_t(std::max(int(v.view.first_line) - int(rows), 0));
            redraw_window(e);
        }
        r = first_visible_link(e);
        v.view.wanted_column = database::link_column(e, r);
        break;
    default:
        beep(e);
        r = q;
        break;
    }
    // A link further off than the scroll reached is not taken yet: the old cursor stays while it
    // is visible, and once it has left the window too there is none.
    if (!link_visible(e, r)) r = q;
    if (!link_visible(e, r)) r = 0;
    if (p.column_search) v.view.wanted_column = database::link_column(e, r);
    return r;
}

}  // namespace orvex::viewer
