// engine_main: option parsing, then the start-up sequence up to the choice of the run mode.
#include <cstring>

#include "engine/database/discovery.h"
#include "engine/database/loader.h"
#include "engine/services/arena.h"
#include "engine/services/dos.h"
#include "engine/services/dos_calls.h"
#include "engine/startup/startup_engine.h"
#include "engine/services/strings.h"
#include "engine/startup/key_names.h"
#include "engine/startup/program_environment.h"
#include "engine/startup/run_modes.h"
#include "engine/startup/startup.h"
#include "engine/mouse/driver_calls.h"
#include "engine/screens/critical.h"
#include "engine/video/adapter.h"
#include "engine/video/screen_save.h"
#include "engine/viewer/history.h"
#include "engine/viewer/view_loop.h"
#include "engine/viewer/window.h"

namespace orvex::startup {

namespace {

// A resident copy answers the multiplex presence check with its trigger keys; the program then names
// them and ends.
void check_resident_copy(Engine& e) {
    const services::ResidentAnswer copy = services::ask_resident_copy(e);
    if (!copy.present) return;
    StartupGlobals& s = e.g.startup;
    s.parsed_keys = {copy.resume_scan, copy.lookup_scan, copy.shift_mask};
    services::dos_print(e, startup_text(e, StartupText::already_installed));
    services::dos_print(e, startup_text(e, StartupText::use_keys));
    trigger_key_names(e, s.key_names);
    services::dos_print(e, e.offset_of(s.key_names));
    fatal_exit(e, StartupText::to_pop_up);
}

void open_first_manual(Engine& e) {
    const int16_t h = database::open_database(e, 0);
    if (h == database::kOpenNoMemory) fatal_exit(e, StartupText::not_enough_memory);
    if (h < 0) {
        // The loader has already shown the format message for a refused header; it is shown once.
        if (e.g.database.format_reported) {
            mouse::mouse_reset_if_present(e);
            terminate(e, 1);
        }
        fatal_exit(e, e.offset_of(e.g.database.format_message));
    }
}

// database.lookup_all from the environment: set when ORVEX_LOOKUP is ALL, case aside.
void read_lookup_setting(Engine& e) {
    constexpr uint16_t kValueMax = 15;
    e.g.database.lookup_all = 0;
    const uint16_t buffer = services::mem_alloc(e, uint16_t(kValueMax + 1));
    if (!buffer) return;
    if (services::env_lookup(e, kLookupVariable, buffer, kValueMax)) {
        char* value = reinterpret_cast<char*>(e.at(buffer));
        services::text_upper(value);
        e.g.database.lookup_all = std::strcmp(value, kLookupAllValue) == 0;
    }
    services::mem_release(e, buffer);
}

// The words of --search from the environment (ORVEX_SEARCH), at most 63 characters: the viewer opens at
// their results page.
void read_search_words(Engine& e) {
    viewer::SearchState& s = e.g.viewer.search;
    s.words[0] = 0;
    if (!services::env_lookup(e, kSearchVariable, e.offset_of(s.words), viewer::kSearchWordsSize - 1)) s.words[0] = 0;
    s.stale = 1;
}

}  // namespace

void engine_main(Engine& e, int argc, const uint16_t* argv, const ResidentRuns& runs) {
    parse_options(e, argc, argv);
    const StartOptions& o = e.g.startup.options;
    StartupGlobals& s = e.g.startup;

    // 1. A second copy does not install itself over a resident one.
    if (o.stay_resident || o.shell_mode) check_resident_copy(e);

    // 2. From here on disk and printer errors show the Retry/Cancel box and Ctrl-Break ends the run.
    screens::set_critical_routine(e, screens::device_error_box_routine(e));
    screens::set_break_handler(e, screens::break_exit_routine(e));
    // A page that cannot be parsed is told in a box over the screen from here on.
    e.g.database.format_box_routine = screens::format_error_box_routine(e);

    // 3. The manuals.
    if (database::find_databases(e) == 0) fatal_exit(e, StartupText::no_databases);
    read_lookup_setting(e);
    read_search_words(e);

    // 4-5. The screen the program found, kept to be put back.
    video::video_detect(e);
    s.startup_screen = services::mem_alloc(e, video::screen_save_size(e));
    if (!s.startup_screen) fatal_exit(e, StartupText::not_enough_memory);
    video::save_screen(e, s.startup_screen);
    e.g.video.current_save = s.startup_screen;
    if ((e.g.database.colours.border_attr & video::kBackgroundBits) == 0)
        video::screen_save(e, s.startup_screen).border_attr = video::kBlackBorder;

    // 6-7. The window and the first manual.
    viewer::set_window_mode(e, o.window_mode);
    open_first_manual(e);

    // 8. The mouse, when a driver answers.
    mouse::mouse_reset(e);
    if (e.g.mouse.state.mouse_present) {
        mouse::mouse_install(e, mouse::kEventMaskAll);
        mouse::show_pointer(e);
        mouse::mouse_set_position(e, 0, 0);
        viewer::set_window_mode(e, o.window_mode);
    }

    // 9-10.
    if (!o.quiet) {
        video::clear_screen(e, e.g.database.colours.text_attr);
        video::set_border(e, e.g.database.colours.border_attr);
    }
    database::load_page(e, viewer::kMainMenuTopic);

    // 11. The start-up history: the exit entry, then the Main Menu unless /E.
    const viewer::PageState& menu = e.g.viewer.page;
    const uint16_t first_link = menu.link_count ? menu.link_table : 0;
    e.g.viewer.history_depth = 0;
    viewer::history_push(e, viewer::kCommandExit, first_link, 0, viewer::Transition::none());
    if (!o.exit_after_lookup) viewer::history_push(e, viewer::kMainMenuTopic, first_link, 0, viewer::Transition::none());

    // 12. The run mode (run_modes.cpp); none of them returns.
    choose_run_mode(e, runs);
}

}  // namespace orvex::startup
