// draw_page, paint_marks and scroll_line over the compressed page: line_at finds the first stored
// line once per redraw, and each following line starts where the previous one's decode ended.
#include "engine/viewer/page_display.h"

#include "engine/database/decode_line.h"
#include "engine/database/page_record.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/video/text_output.h"
#include "engine/viewer/line_mark.h"
#include "engine/viewer/search_field.h"

namespace orvex::viewer {

namespace {

// Both masks apply to the last byte of a hilite record: 0x83 is a run of 3 cells in hilite2_attr,
// 0x03 the same run in hilite1_attr.
constexpr uint8_t kHiliteColour2 = 0x80;
constexpr uint8_t kHiliteLength = 0x7F;

// Writes stored line `line` at (row, 1) cut at 78 characters; returns the stored bytes it took.
uint16_t draw_text_line(Engine& e, uint16_t line, uint16_t row) {
    char* buffer = e.g.viewer.line_buffer;
    const uint16_t n = database::decode_page_line(e, line, buffer);
    // The cut shortens only what is shown; n still counts the whole stored line, so the caller's
    // next offset stays right.
    buffer[kTextWidth] = 0;
    video::put_string(e, buffer, row, 1, e.g.database.colours.text_attr);
    return n;
}

// Clips the run at the right edge: with 80 columns, 10 cells from column 75 become 5.
void paint_run(Engine& e, uint16_t row, uint16_t column, uint16_t count, uint8_t attr) {
    if (column >= video::kScreenColumns || count == 0) return;
    if (column + count > video::kScreenColumns) count = uint16_t(video::kScreenColumns - column);
    video::set_attr_run(e, row, column, count, attr);
}

}  // namespace

void draw_page(Engine& e) {
    const ViewerGlobals& v = e.g.viewer;
    const PageState& p = v.page;
    const WindowGeometry& w = v.window;
    video::put_string(e, p.page_title, uint16_t(w.frame_top + 1), 1, uint8_t(e.g.database.colours.link_attr & video::kNoBlink));
    const uint16_t first = uint16_t(v.view.first_line);
    uint16_t line = database::line_at(e, first);
    // An offset of 0 means there is no line to draw; the title and the marks are still painted.
    if (line) {
        for (uint16_t i = 0; i < w.text_rows && first + i < p.line_count; ++i)
            line = uint16_t(line + draw_text_line(e, line, uint16_t(w.text_top + i)));
    }
    // Has to follow the text, which is written in text_attr and would cover the marks.
    paint_marks(e);
}

// Paints attributes only, over text already on the screen. The order settles overlaps: hilites go
// over links, and the marked line over both.
void paint_marks(Engine& e) {
    const ViewerGlobals& v = e.g.viewer;
    const PageState& p = v.page;
    const WindowGeometry& w = v.window;
    const database::ColourSet& c = e.g.database.colours;
    // The borderless title page shows text position p in column p; the framed window in column p + 1.
    const bool title_page = w.text_top == 0;
    const int rows = w.text_rows;

    for (uint16_t i = 0, link = p.link_table; i < p.link_count; ++i, link = uint16_t(link + p.link_size)) {
        const int r = int(database::link_line(e, link)) - v.view.first_line;
        // Leaving the loop here relies on the table being in line order; a link above the window
        // is skipped, since later ones may be visible.
        if (r > rows) break;
        if (r < 0 || r >= rows) continue;
        // A link at column 10 with width 5 covers columns 10 to 16 in the framed window and 10 to
        // 15 on the title page.
        const uint16_t width = uint16_t(database::link_width(e, link) + (title_page ? 1 : 2));
        paint_run(e, uint16_t(w.text_top + r), database::link_column(e, link), width, c.link_attr);
    }
    for (uint16_t i = 0, h = p.hilite_table; p.has_hilites && i < p.hilite_count; ++i, h = uint16_t(h + database::kHiliteSize)) {
        const uint8_t* rec = e.at(h);
        const int r = int(rec[1] | rec[2] << 8) - v.view.first_line;
        if (r > rows) break;
        if (r < 0 || r >= rows) continue;
        const uint8_t attr = (rec[3] & kHiliteColour2) ? c.hilite2_attr : c.hilite1_attr;
        paint_run(e, uint16_t(w.text_top + r), uint16_t(rec[0] + (title_page ? 0 : 1)), rec[3] & kHiliteLength, attr);
    }
    if (title_page) return;
    paint_marked_line(e);
    paint_matches(e);
}

// A positive direction moves towards the top of the page, a negative one towards its end. Just one
// row is redrawn, so direction has to be 1 or -1.
void scroll_line(Engine& e, int direction) {
    ViewerGlobals& v = e.g.viewer;
    const PageState& p = v.page;
    const WindowGeometry& w = v.window;
    if (!p.more_than_window) return;
    if (direction > 0 && v.view.first_line == 0) return;
    // With 50 lines and 20 rows, scrolling down stops at first_line 30, where the last line is
    // already on the bottom row.
    if (direction < 0 && v.view.first_line + w.text_rows >= p.line_count) return;
    v.view.first_line = uint16_t(v.view.first_line - direction);
    video::scroll_text_window(e, direction > 0 ? 1 : 0);
    // Only the row uncovered by the scroll needs text: the top one going up, the bottom one going
    // down. first_line already holds its new value here.
    if (direction > 0)
        draw_text_line(e, database::line_at(e, uint16_t(v.view.first_line)), w.text_top);
    else
        draw_text_line(e, database::line_at(e, uint16_t(v.view.first_line + w.text_rows - 1)), uint16_t(w.frame_bottom - 1));
    paint_marks(e);
}

}  // namespace orvex::viewer
