// choose_run_mode and the runs it starts. Every run that shows the viewer ends in viewer_run; every
// way out resets the mouse driver first, so that the program's event handler does not outlive it.
#include "engine/startup/run_modes.h"

#include <cstring>
#include <string_view>

#include "engine/database/lookup.h"
#include "engine/mouse/driver_calls.h"
#include "engine/screens/lookup_failed.h"
#include "engine/screens/title_screen.h"
#include "engine/screens/viewer_screens.h"
#include "engine/services/arena.h"
#include "engine/services/dos.h"
#include "engine/startup/resume.h"
#include "engine/startup/startup_engine.h"
#include "engine/startup/startup.h"
#include "engine/video/adapter.h"
#include "engine/video/screen_save.h"
#include "engine/viewer/draw_line.h"
#include "engine/viewer/history.h"
#include "engine/viewer/lookup_manuals.h"
#include "engine/viewer/search_results.h"
#include "engine/viewer/view_loop.h"

namespace orvex::startup {

namespace {

constexpr uint16_t kBlankRowPad = 40;  // an empty line with 40 blanks each side covers a whole row
constexpr uint16_t kPromptRowsUp = 3;
constexpr uint8_t kEmptyLine[] = {0};

constexpr std::string_view kThreeLines = "\r\n\r\n\r\n";
constexpr std::string_view kResidentNotBuilt = "\r\nOrvex Engine: The RAM-resident mode (/P) is not available here.\r\n";
constexpr std::string_view kShellNotBuilt = "\r\nOrvex Engine: The shell mode (/X) is not built yet.\r\n";

uint16_t startup_save(const Engine& e) { return e.g.startup.startup_screen; }

uint8_t saved_border(Engine& e) { return uint8_t(video::screen_save(e, startup_save(e)).border_attr); }

void blank_row(Engine& e, uint16_t row) { viewer::draw_line(e, kEmptyLine, row, 0, saved_border(e), kBlankRowPad); }

[[noreturn]] void not_built(Engine& e, std::string_view message) {
    mouse::mouse_reset_if_present(e);
    restore_found_screen(e);
    print_text(e, message);
    terminate(e, 1);
}

}  // namespace

void choose_run_mode(Engine& e, const ResidentRuns& runs) {
    const StartOptions& o = e.g.startup.options;
    if (o.word_given) lookup_run(e);
    if (o.stay_resident) {
        if (runs.resident_run) runs.resident_run();
        not_built(e, kResidentNotBuilt);
    }
    if (o.shell_mode) {
        if (runs.shell_run) runs.shell_run();
        not_built(e, kShellNotBuilt);
    }
    if (e.g.viewer.search.words[0]) search_run(e);
    ordinary_run(e);
}

void lookup_run(Engine& e) {
    const StartOptions& o = e.g.startup.options;
    const database::ColourSet& c = e.g.database.colours;
    video::hide_cursor(e);
    // With the look-up across manuals a later manual that has the word is the open one afterwards.
    int16_t start = viewer::lookup_in_manuals(e, e.g.startup.options.lookup_word, uint8_t(!o.exit_after_lookup));
    if (start == 0) {
        if (o.exit_after_lookup) {
            mouse::mouse_reset_if_present(e);
            restore_found_screen(e);
            terminate(e, 1);
        }
        viewer::history_pop(e);
        start = viewer::kMainMenuTopic;
        video::hide_cursor(e);
        video::clear_screen(e, c.text_attr);
        video::set_border(e, c.border_attr);
        screens::title_screen(e, screens::kTitleReading);
        screens::lookup_failed_box(e);
        screens::title_screen(e, screens::kTitleWaiting);
    }
    // With /E going back from the page found meets the exit entry: the index page's entry goes.
    if (o.exit_after_lookup) viewer::history_pop(e);
    viewer_run(e, start);
}

void search_run(Engine& e) {
    // The history keeps the Main Menu under the results page: GoBack from them shows it.
    video::hide_cursor(e);
    video::set_border(e, e.g.database.colours.border_attr);
    viewer_run(e, viewer::kSearchResults);
}

void ordinary_run(Engine& e) {
    viewer::history_pop(e);
    video::hide_cursor(e);
    video::set_border(e, e.g.database.colours.border_attr);
    // Asked to go on where the last run left off: that page, without the title screen.
    if (const int16_t resumed = resume_place(e)) viewer_run(e, resumed);
    if (!e.g.startup.options.quiet) screens::title_screen(e, screens::kTitleWaiting);
    viewer_run(e, viewer::kMainMenuTopic);
}

void viewer_run(Engine& e, int16_t start) {
    const StartOptions& o = e.g.startup.options;
    screens::ViewerScreens viewer_screens(e);
    const int16_t r = viewer::view_loop(e, start, viewer_screens);
    if (r != viewer::kViewLoadFailed) save_place(e);
    mouse::mouse_reset_if_present(e);

    if (r == viewer::kCommandLeave) {
        video::restore_cursor(e, startup_save(e));
        video::set_border(e, saved_border(e));
        const viewer::WindowGeometry& w = e.g.viewer.window;
        if (w.window_mode == viewer::kWindowUpper) {
            // The page stays in the upper half and the DOS prompt comes up on the rows under it, also
            // under /Q1 (which implies /Q): leaving the page there is what F10 and the half window are for.
            blank_row(e, uint16_t(w.frame_bottom + 1));
            blank_row(e, uint16_t(w.frame_bottom + 2));
            video::set_cursor(e, uint16_t(w.frame_bottom + 1), 0);
            terminate(e, 0);
        }
        if (o.quiet) {
            video::restore_screen(e, startup_save(e));
            terminate(e, 0);
        }
        // The bottom frame line goes, and three line feeds at the foot of the screen lift the page.
        blank_row(e, w.frame_bottom);
        video::set_cursor(e, w.frame_bottom, 0);
        print_text(e, kThreeLines);
        video::set_cursor(e, uint16_t(w.frame_bottom - kPromptRowsUp), 0);
        terminate(e, 0);
    }

    // A page that could not be loaded (its message shown in a box and a key read) ends the run as a
    // failure; the screen is handled as for any other ending, and the message is printed once more
    // after it, so that what the user is left with says why the program ended.
    const bool failed = r == viewer::kViewLoadFailed;
    if (o.quiet) {
        restore_found_screen(e);
    } else {
        video::clear_screen(e, saved_border(e));
        video::restore_cursor(e, startup_save(e));
        video::set_cursor(e, 0, 0);
    }
    if (failed) services::dos_print(e, e.offset_of(e.g.database.format_message));
    terminate(e, failed ? 1 : 0);
}

void restore_found_screen(Engine& e) {
    video::restore_cursor(e, startup_save(e));
    video::restore_screen(e, startup_save(e));
}

void print_text(Engine& e, std::string_view text) {
    const uint16_t block = services::mem_alloc(e, uint16_t(text.size() + 1));
    if (!block) return;
    std::memcpy(e.at(block), text.data(), text.size());
    *e.at(uint16_t(block + text.size())) = 0;
    services::dos_print(e, block);
    services::mem_release(e, block);
}

}  // namespace orvex::startup
