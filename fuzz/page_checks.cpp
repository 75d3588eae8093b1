// The page checks of the engine harnesses (see page_checks.h).
#include "page_checks.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/database/decode_line.h"
#include "engine/database/page_record.h"
#include "engine_pc.h"
#include "harness.h"
#include "engine/engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/adapter.h"
#include "engine/viewer/cursor.h"
#include "engine/viewer/page_display.h"
#include "engine/viewer/window.h"

namespace fuzz {

namespace {

using orvex::Engine;
namespace database = orvex::database;
namespace viewer = orvex::viewer;

// Bounds the decoding work for one input, since a record can claim a line count of up to 65535.
constexpr uint16_t kMaxLinesChecked = 4096;
constexpr uint16_t kMaxLinkLine = 1023;
constexpr uint16_t kMaxLinkWidth = 63;
constexpr uint32_t kVideoGuardBytes = 4096;

std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%Xh", unsigned(v));
    return b;
}

// A link is named by the offset of its record, and this accepts only the exact start of one. With
// a table at 1000 and three records of 5 bytes, 1000, 1005 and 1010 pass, 1007 fails on the
// remainder and 1015 on the count. The first test keeps the subtraction from going negative and
// the division from meeting a zero size.
bool is_link_record(const Engine& e, uint16_t link) {
    const viewer::PageState& p = e.g.viewer.page;
    if (link < p.link_table || p.link_size == 0) return false;
    const uint32_t d = uint32_t(link - p.link_table);
    return d % p.link_size == 0 && d / p.link_size < p.link_count;
}

}  // namespace

// Run this before the other two checks: they walk the line and link tables by the offsets and
// counts tested here.
void check_page_state(Engine& e, uint32_t record_limit) {
    const viewer::PageState& p = e.g.viewer.page;
    const auto& db = e.g.database.db;
    fuzz_require(p.page_buffer == db.page_buffer, "page_buffer moved");
    // An empty record fails, and the first comparison keeps the length from being negative when
    // the second one is made.
    fuzz_require(p.page_end > p.page_buffer && uint32_t(p.page_end - p.page_buffer) <= record_limit,
                 "page_end " + hex(p.page_end) + " outside the record read at " + hex(p.page_buffer));
    fuzz_require(p.link_size == (db.wide ? 5 : 4), "link size does not follow the format");
    // The sum is made in 32 bits; in 16 bits a large count could wrap round and seem to end inside
    // the record.
    fuzz_require(uint32_t(p.link_table) + uint32_t(p.link_count) * p.link_size <= p.page_end,
                 "link table of " + std::to_string(p.link_count) + " records runs past the record");
    if (p.has_hilites)
        fuzz_require(uint32_t(p.hilite_table) + uint32_t(p.hilite_count) * 4 <= p.page_end,
                     "hilite table runs past the record");
    else
        fuzz_require(p.hilite_count == 0, "hilites on a page without a hilite table");
    fuzz_require(p.first_text_line >= p.link_table && p.first_text_line <= p.page_end,
                 "first text line outside the record");
    // The terminator is looked for within the array first, so that strlen on the next line cannot
    // run past it.
    fuzz_require(std::memchr(p.page_title, 0, sizeof p.page_title) != nullptr, "page title without its NUL");
    fuzz_require(std::strlen(p.page_title) <= viewer::kTitleWidth, "page title wider than the title row");
}

void check_page_lines(Engine& e) {
    const viewer::PageState& p = e.g.viewer.page;
    // A heap buffer of exactly the documented size, so that AddressSanitizer sees a write past it.
    std::unique_ptr<char[]> out(new char[viewer::kLineBufferSize]);
    // Starting from the first text line and carrying each result forward makes the line offsets
    // prove themselves in order, none before the text.
    uint16_t previous = p.first_text_line;
    const uint16_t lines = p.line_count < kMaxLinesChecked ? p.line_count : kMaxLinesChecked;
    // The bound is inclusive because line_at must also answer for the end of the text. On a page
    // of 3 lines, n = 0 to 2 are located and decoded, while n = 3 is only located before the loop
    // stops.
    for (uint16_t n = 0; n <= lines; ++n) {
        const uint16_t at = database::line_at(e, n);
        fuzz_require(at >= previous && at <= p.page_end,
                     "line_at(" + std::to_string(n) + ") = " + hex(at) + " outside the text " + hex(previous) + "-" +
                         hex(p.page_end));
        previous = at;
        if (n == p.line_count) break;
        const uint16_t used = database::decode_page_line(e, at, out.get());
        fuzz_require(uint32_t(at) + used <= p.page_end, "decode_page_line consumed past the record");
        fuzz_require(std::memchr(out.get(), 0, viewer::kLineBufferSize) != nullptr, "decoded line without its NUL");
    }
    // At 65535 lines the next number would wrap to 0 and ask for the first line, so that count is
    // left out.
    if (p.line_count < 0xFFFF) fuzz_require(database::line_at(e, uint16_t(p.line_count + 1)) == 0, "line past the count found");

    for (uint16_t i = 0; i < p.link_count; ++i) {
        const uint16_t link = uint16_t(p.link_table + i * p.link_size);
        fuzz_require(database::link_line(e, link) <= kMaxLinkLine, "link line above 1023");
        fuzz_require(database::link_width(e, link) <= kMaxLinkWidth, "link width above 63");
        // The narrow range holds 256 values, as many as one byte can tell apart. A wide target has
        // no range to test, and the column read below is made only to exercise the access.
        const int16_t target = database::link_target(e, link);
        if (!e.g.database.db.wide) fuzz_require(target >= -4 && target <= 251, "narrow link target out of range");
        (void)database::link_column(e, link);
    }
}

// This overwrites the view's first line, cursor and wanted column, and leaves them wherever the
// last key put them.
void check_page_display(Engine& e) {
    auto& view = e.g.viewer.view;
    const viewer::PageState& p = e.g.viewer.page;
    const uint16_t rows = orvex::video::screen_rows(e);
    uint8_t* video = e.m.memory().data(pc::linear(e.g.video.video_segment, 0));
    // Each text row takes 160 bytes, so on a 25-row screen the guard begins at byte 4000. It has
    // to be in place before the first drawing call.
    Guard past_screen(video + uint32_t(rows) * 160, kVideoGuardBytes, "the screen in video memory");

    view.first_line = 0;
    view.cursor = viewer::first_visible_link(e);
    // A cursor of 0 means no link, so there is no record to read a column from.
    view.wanted_column = view.cursor ? database::link_column(e, view.cursor) : 0;
    database::update_more_than_window(e);
    viewer::draw_frame(e);
    viewer::draw_page(e);
    // The steps of -1 come first, while the page still shows its top line, to try scrolling beyond
    // that edge.
    for (int direction : {-1, -1, 1, 1, 1})  viewer::scroll_line(e, direction);

    using namespace orvex::services;
    // Each key acts on the cursor and scroll position the one before it left, so the order
    // matters. Enter, space and '5' are in the list because the cursor must stay valid after keys
    // that are not for moving it as well.
    for (KeyCode key : {kKeyDown, kKeyDown, kKeyRight, kKeyPgDn, kKeyUp, kKeyLeft, kKeyCtrlEnd, kKeyPgUp, kKeyEnd,
                        kKeyDown, kKeyHome, kKeyCtrlHome, kKeySpace, KeyCode('5')}) {
        view.cursor = viewer::move_cursor(e, key, view.cursor);
        fuzz_require(view.cursor == 0 || is_link_record(e, view.cursor),
                     "cursor " + hex(view.cursor) + " is no link record after key " + std::to_string(key));
        fuzz_require(view.cursor == 0 || viewer::link_visible(e, view.cursor), "cursor left on an invisible link");
        // The window shows whole lines of the page: scrolled only when the page is taller than it,
        // and never past its last full window.
        const uint16_t window_rows = e.g.viewer.window.text_rows;
        fuzz_require(p.more_than_window ? uint32_t(view.first_line) + window_rows <= p.line_count : view.first_line == 0,
                     "first_line " + std::to_string(view.first_line) + " outside the page of " +
                         std::to_string(p.line_count) + " lines");
        if (p.link_count == 0) fuzz_require(view.cursor == 0, "cursor on a page without links");
    }
    // Drawn once more from the state the keys left, so that the guard check below covers this
    // drawing as well as the earlier ones.
    viewer::draw_page(e);
    past_screen.check();
}

}  // namespace fuzz
