// run_page: the hyperlink cursor's highlight, the page's keys, and leaving the page through the
// history.
#include "engine/database/page_record.h"
#include "engine/mouse/viewer_input.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/text_output.h"
#include "engine/viewer/cursor.h"
#include "engine/viewer/history.h"
#include "engine/viewer/page_display.h"
#include "engine/viewer/print.h"
#include "engine/viewer/search_field.h"
#include "engine/viewer/search_results.h"
#include "engine/viewer/view_loop.h"
#include "engine/viewer/window.h"

namespace orvex::viewer {

namespace {

using namespace services;

constexpr KeyCode kKeyF3 = -61, kKeyF4 = -62, kKeyF5 = -63, kKeyF7 = -65, kKeyF8 = -66;

void paint_cursor(Engine& e, uint16_t link, uint8_t attr) {
    if (!link || !link_visible(e, link)) return;
    const ViewerGlobals& v = e.g.viewer;
    const uint16_t row = uint16_t(v.window.text_top + database::link_line(e, link) - v.view.first_line);
    video::set_attr_run(e, row, database::link_column(e, link), uint16_t(database::link_width(e, link) + 2), attr);
}

// first_line from a history entry, pulled back when the window has grown since so that the window
// ends at the last line.
uint16_t fit_first_line(const Engine& e, int first) {
    const ViewerGlobals& v = e.g.viewer;
    if (int(v.page.line_count) - first < int(v.window.text_rows)) first = int(v.page.line_count) - v.window.text_rows;
    return uint16_t(first < 0 ? 0 : first);
}

// The zoom rectangle of a link: one row above and below it, from its column to its last cell.
video::Rect zoom_rect(const Engine& e, uint16_t link) {
    const ViewerGlobals& v = e.g.viewer;
    const int s = v.window.text_top + int(database::link_line(e, link)) - v.view.first_line;
    const int c = database::link_column(e, link);
    return {uint8_t(c), uint8_t(s - 1), uint8_t(c + database::link_width(e, link) + 1), uint8_t(s + 1)};
}

bool resident_run(const Engine& e) {
    const RunMode& o = e.run_mode;
    return o.stay_resident || o.shell_mode;
}

// A link target the viewer can act on: a command of the table or a topic of the open manual.
bool target_known(const Engine& e, int16_t target) {
    return (target >= kCommandOptions && target < 0) || (target >= 0 && uint16_t(target) < e.g.database.db.topic_count);
}

// What the mouse layer sees of the page: the scroll position and the visible hyperlinks.
class PageView final : public mouse::ViewerView {
public:
    explicit PageView(Engine& e) : e_(e) {}
    uint16_t first_line() override { return uint16_t(e_.g.viewer.view.first_line); }
    bool more_than_window() override { return e_.g.viewer.page.more_than_window; }
    bool lines_below() override {
        const ViewerGlobals& v = e_.g.viewer;
        return v.view.first_line + v.window.text_rows < v.page.line_count;
    }
    uint16_t first_visible_link() override { return viewer::first_visible_link(e_); }
    uint16_t next_visible_link(uint16_t link) override {
        const PageState& p = e_.g.viewer.page;
        if (!link || link >= p.last_link) return 0;
        const uint16_t next = uint16_t(link + p.link_size);
        return link_visible(e_, next) ? next : 0;
    }
    mouse::LinkPlace link_place(uint16_t link) override {
        return {database::link_line(e_, link), database::link_column(e_, link), database::link_width(e_, link)};
    }

private:
    Engine& e_;
};

}  // namespace

int16_t run_page(Engine& e, int16_t t, ViewerScreens& screens) {
    ViewerGlobals& v = e.g.viewer;
    ViewState& view = v.view;
    const uint16_t topic_count = e.g.database.db.topic_count;
    uint16_t& cursor = view.cursor;

    if (v.restoring) {
        v.restoring = 0;
        const HistoryEntry& h = v.history[v.history_depth];
        cursor = h.cursor ? uint16_t(v.page.page_buffer + h.cursor) : 0;
        view.first_line = fit_first_line(e, h.first_line);
        if (!link_visible(e, cursor)) cursor = 0;
    } else {
        cursor = first_visible_link(e);
    }
    view.wanted_column = database::link_column(e, cursor);

    auto leave = [&](int16_t result, Transition transition = Transition::none()) {
        history_push(e, t, cursor, view.first_line, transition);
        return result;
    };
    auto next_page = [&]() -> int16_t {
        if (t + 1 < topic_count) return leave(int16_t(t + 1), Transition::sweep(kSweepRightToLeft));
        return int16_t(topic_count - 1);
    };
    auto previous_page = [&]() -> int16_t {
        if (t - 1 > 1) return leave(int16_t(t - 1), Transition::sweep(kSweepLeftToRight));
        return kIndexTopic;
    };

    // A change of the screen's rows while the page waits lays the window out again at once.
    WindowLayout layout(e, [&] {
        if (!cursor) cursor = first_visible_link(e);
        paint_cursor(e, cursor, e.g.database.colours.cursor_attr);
    });

    for (;;) {
        draw_more_marks(e);
        if (!cursor) cursor = first_visible_link(e);
        const database::ColourSet& c = e.g.database.colours;
        paint_cursor(e, cursor, c.cursor_attr);
        const uint16_t before = cursor;
        PageView page_view(e);
        const KeyCode key = mouse::viewer_input(e, page_view, cursor, &layout);
        if (cursor != before) paint_cursor(e, before, c.link_attr);
        paint_cursor(e, cursor, c.link_attr);

        switch (key) {
        case kKeyF1:
            return leave(kCommandFunctions);
        case kKeyF2:
            return leave(kMainMenuTopic);
        case kKeyF3:
        case kKeyPlus:
        case kKeyEquals:
            // The results page is made at run time: it has no neighbours to turn to.
            if (t == kSearchResults) {
                beep(e);
                break;
            }
            return next_page();
        case kKeyMinus:
            if (t == kSearchResults) {
                beep(e);
                break;
            }
            return previous_page();
        case kKeyF4:
        case kKeyShiftF4:
            show_printing(e, true);
            if (!print_topic(e, key == kKeyF4 ? kPrintLinesF4 : kPrintLinesShiftF4)) beep(e);
            show_printing(e, false);
            break;
        case kKeyF5:
            toggle_window(e);
            cursor = first_visible_link(e);
            break;
        case kKeyF6:
            return leave(kCommandManuals);
        case kKeyF7:
            return leave(kCommandOptions);
        case kKeyF8:
            screens.about_box();
            draw_frame(e);
            draw_page(e);
            break;
        case kKeyF9:
            return leave(kCommandExit);
        case kKeyF10:
            return leave(kCommandLeave);
        case kKeyEsc:
        case kKeyBackspace:
            if (t == kMainMenuTopic) {
                if (resident_run(e)) return kCommandExit;
                break;
            }
            return go_back(e);
        case kKeySearch:
            if (search_field(e) == FieldResult::search) return leave(kSearchResults);
            cursor = first_visible_link(e);
            break;
        case kKeyNextMatch:
        case kKeyPreviousMatch: {
            bool scrolled = false;
            if (!next_match(e, key == kKeyNextMatch ? 1 : -1, scrolled)) beep(e);
            if (scrolled && !link_visible(e, cursor)) cursor = first_visible_link(e);
            break;
        }
        case kKeyEnter: {
            if (!cursor) break;
            const int16_t target = database::link_target(e, cursor);
            if (t == kSearchResults) {
                // A hit: the results page stays behind it in the history.
                history_push(e, t, cursor, view.first_line, Transition::zoom(zoom_rect(e, cursor)));
                if (const int16_t topic = open_search_hit(e, uint16_t(target)); topic != 0) return topic;
                history_pop(e);
                v.restoring = 1;
                return t;
            }
            if (target == t) break;
            if (target == kCommandPrevious) return previous_page();
            if (target == kCommandNext) return next_page();
            // A link to a topic the manual does not have, or to no command, would end the viewer
            // through a failed load; it is refused with the bell instead.
            if (!target_known(e, target)) {
                beep(e);
                break;
            }
            return leave(target, Transition::zoom(zoom_rect(e, cursor)));
        }
        default:
            cursor = move_cursor(e, key, cursor);
            break;
        }
    }
}

}  // namespace orvex::viewer
