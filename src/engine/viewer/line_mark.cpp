// mark_line, place_marked_line, paint_marked_line and move_mark over the LineMark of ViewerGlobals.
#include "engine/viewer/line_mark.h"

#include "engine/viewer/viewer_engine.h"
#include "engine/video/text_output.h"
#include "engine/viewer/page_display.h"

namespace orvex::viewer {

namespace {

// first_line that shows `line` after kMarkContextLines of context, pulled up so that the window
// stays full; 0 for a page that fits the window.
uint16_t first_line_for(const Engine& e, uint16_t line) {
    const ViewerGlobals& v = e.g.viewer;
    if (!v.page.more_than_window) return 0;
    int first = int(line) - kMarkContextLines;
    const int last_first = int(v.page.line_count) - int(v.window.text_rows);
    if (first > last_first) first = last_first;
    return uint16_t(first < 0 ? 0 : first);
}

// An empty page hands the line back unchanged, because count - 1 would wrap to 65535.
uint16_t last_line(const Engine& e, uint16_t line) {
    const uint16_t count = e.g.viewer.page.line_count;
    return count && line >= count ? uint16_t(count - 1) : line;
}

}  // namespace

void mark_line(Engine& e, int16_t topic, uint16_t line) {
    LineMark& m = e.g.viewer.mark;
    m.topic = topic;
    m.line = line;
    m.pending = 1;
    // The stored line now belongs to the requested topic, so a repaint of the page still on show
    // must not mark it.
    m.shown = 0;
}

void place_marked_line(Engine& e, int16_t topic, bool restoring) {
    ViewerGlobals& v = e.g.viewer;
    LineMark& m = v.mark;
    m.shown = m.pending && !restoring && m.topic == topic && v.page.line_count > 0;
    // Cleared whether or not this page matched, so a request never outlives one page load.
    m.pending = 0;
    if (!m.shown) return;
    m.line = last_line(e, m.line);
    v.view.first_line = first_line_for(e, m.line);
}

void paint_marked_line(Engine& e) {
    const ViewerGlobals& v = e.g.viewer;
    const LineMark& m = v.mark;
    if (!m.shown || m.line < v.view.first_line || m.line - v.view.first_line >= v.window.text_rows) return;
    const uint16_t row = uint16_t(v.window.text_top + m.line - v.view.first_line);
    video::set_attr_run(e, row, 1, kTextWidth, e.g.database.colours.inverse_attr);
}

bool move_mark(Engine& e, uint16_t line) {
    ViewerGlobals& v = e.g.viewer;
    LineMark& m = v.mark;
    line = last_line(e, line);
    auto row_of = [&](uint16_t l) -> int {
        return l >= v.view.first_line && l - v.view.first_line < v.window.text_rows ? v.window.text_top + l - v.view.first_line : -1;
    };
    // Must be taken before m.line is overwritten; -1 means there is no old bar to remove.
    const int old_row = m.shown ? row_of(m.line) : -1;
    m.shown = 1;
    m.line = line;
    if (row_of(line) >= 0) {
        // This wipes link and hilite colours from the old row as well; paint_marks puts them back
        // and paints the new bar.
        if (old_row >= 0) video::set_attr_run(e, uint16_t(old_row), 1, kTextWidth, e.g.database.colours.text_attr);
        paint_marks(e);
        return false;
    }
    v.view.first_line = first_line_for(e, line);
    video::clear_text_window(e);
    draw_page(e);
    return true;
}

}  // namespace orvex::viewer
