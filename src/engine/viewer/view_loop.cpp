// view_loop: commands, loading, the page-change effect, drawing, and run_page, page after page.
#include "engine/viewer/view_loop.h"

#include "engine/database/loader.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/effects.h"
#include "engine/video/screen_save.h"
#include "engine/video/text_output.h"
#include "engine/viewer/history.h"
#include "engine/viewer/line_mark.h"
#include "engine/viewer/manual_jump.h"
#include "engine/viewer/manual_menu.h"
#include "engine/viewer/page_display.h"
#include "engine/viewer/search_results.h"
#include "engine/viewer/window.h"

namespace orvex::viewer {

namespace {

constexpr uint8_t kBorderBackground = 0x70;
// Jump topics followed one after another before the last is shown as a page: two manuals whose jump
// topics name each other cannot hold the viewer.
constexpr int kMaxJumpsInARow = 4;

// Whether the page about to be shown was reached by + or - (its entry's sweep), not by a link.
bool reached_by_paging(const Engine& e) {
    const ViewerGlobals& v = e.g.viewer;
    if (v.history_depth == 0) return false;
    const uint8_t* t = v.history[v.history_depth - 1].transition;
    return t[0] == kTransitionSweep && (t[1] == kSweepLeftToRight || t[1] == kSweepRightToLeft);
}

// Pops the history and returns the topic of the entry to go back to, marking it to be restored.
int16_t return_to_page(Engine& e) {
    ViewerGlobals& v = e.g.viewer;
    history_pop(e);
    v.restoring = 1;
    return v.history[v.history_depth].topic;
}

void play_transition(Engine& e, const uint8_t transition[4]) {
    const ViewerGlobals& v = e.g.viewer;
    const uint8_t text_attr = e.g.database.colours.text_attr;
    if (e.g.database.db.option_flags & database::kOptionNoZoom) {
        video::clear_text_window(e);
    } else if (transition[0] == kTransitionSweep) {
        video::sweep_transition(e, transition[1], text_attr);
    } else {
        const video::Rect link{transition[0], transition[1], transition[2], transition[3]};
        const video::Rect window = e.g.video.text_window;
        if (v.restoring)
            video::zoom_transition(e, window, link);
        else
            video::zoom_transition(e, link, window);
    }
}

}  // namespace

int16_t view_loop(Engine& e, int16_t c, ViewerScreens& screens) {
    ViewerGlobals& v = e.g.viewer;
    // The screen may have changed its rows since the window was laid out (before a title screen).
    if (window_out_of_date(e)) set_window_mode(e, v.window.window_mode);
    draw_frame(e);
    int jumps = 0;
    for (;;) {
        if (c == kCommandBack) {
            history_pop(e);
            c = go_back(e);
        }
        while (c == kCommandReturnManual && v.restoring && v.history[v.history_depth].topic == kCommandReturnManual)
            c = return_from_jump(e);
        if (c == kCommandFunctions) {
            screens.function_menu();
            c = return_to_page(e);
        }
        if (c == kCommandLeave || c == kCommandExit) return c;
        if (c == kCommandManuals) {
            if (manual_menu(e)) {
                c = kMainMenuTopic;
                v.restoring = 0;
            } else {
                c = return_to_page(e);
            }
        }
        if (c == kCommandOptions) {
            screens.option_menu();
            c = return_to_page(e);
            if ((e.g.database.colours.border_attr & kBorderBackground) == 0 && e.g.video.current_save)
                video::screen_save(e, e.g.video.current_save).border_attr = video::kBlackBorder;
        }

        if (c == kSearchResults) {
            const ResultsShown shown = show_results(e);
            if (shown == ResultsShown::load_failed) return kViewLoadFailed;
            if (shown == ResultsShown::no_room) {
                services::beep(e);
                c = return_to_page(e);
                continue;
            }
        } else if (!database::load_page(e, c)) {
            return kViewLoadFailed;
        }

        // A reference into another manual (or by name into this one) is followed, not shown.
        if (c != kSearchResults && !v.restoring && !reached_by_paging(e) && jumps < kMaxJumpsInARow) {
            JumpTopic jump;
            if (read_jump_topic(e, jump)) {
                if (const int16_t t = manual_jump(e, jump.manual, jump.topic); t != 0) {
                    ++jumps;
                    c = t;
                    continue;
                }
                // No manual of that name: the topic's own line says where the page is.
                if (!database::load_page(e, c)) return kViewLoadFailed;
            }
        }
        jumps = 0;

        uint8_t transition[4];
        if (v.restoring) {
            const HistoryEntry& h = v.history[v.history_depth];
            int first = h.first_line;
            if (int(v.page.line_count) - first < int(v.window.text_rows)) first = int(v.page.line_count) - v.window.text_rows;
            v.view.first_line = uint16_t(first < 0 ? 0 : first);
            for (int i = 0; i < 4; ++i) transition[i] = h.transition[i];
            if (transition[0] == kTransitionSweep)
                transition[1] = transition[1] == kSweepRightToLeft ? kSweepLeftToRight : kSweepRightToLeft;
        } else {
            v.view.first_line = 0;
            const HistoryEntry none;
            const HistoryEntry& h = v.history_depth ? v.history[v.history_depth - 1] : none;
            for (int i = 0; i < 4; ++i) transition[i] = h.transition[i];
        }
        place_marked_line(e, c, v.restoring);
        play_transition(e, transition);
        draw_page(e);
        c = run_page(e, c, screens);
    }
}

}  // namespace orvex::viewer
