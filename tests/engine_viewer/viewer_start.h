// The start-up of the ordinary and resident runs as far as the viewer needs it, for tests that run
// view_loop on a fixture manual: the screen found (optionally filled with a pattern) is saved, the
// window laid out, the mouse started, the screen cleared and the start-up history built.
#pragma once

#include <cstdio>
#include <string>

#include "engine/database/loader.h"
#include "engine/mouse/driver_calls.h"
#include "engine/screens/viewer_screens.h"
#include "engine/services/arena.h"
#include "engine/engine.h"
#include "engine/video/adapter.h"
#include "engine/video/screen_save.h"
#include "engine/video/text_output.h"
#include "engine/viewer/history.h"
#include "engine/viewer/view_loop.h"
#include "engine/viewer/window.h"

namespace orvex::test {

struct ViewerStart {
    uint16_t window_mode = 0;
    bool resident = false;      // Esc on the Main Menu ends the viewer
    bool exit_after_lookup = false;  // /E: the exit entry ends the viewer
    bool fill_screen = false;   // rows read "saved row NN" in attribute 1Eh before the save
    int16_t topic = viewer::kMainMenuTopic;
};

// Returns view_loop's result.
inline int16_t start_viewer(Engine& e, const ViewerStart& s = {}) {
    video::video_detect(e);
    if (s.fill_screen) {
        const uint16_t rows = video::screen_rows(e);
        for (uint16_t r = 0; r < rows; ++r) {
            char text[16];
            std::snprintf(text, sizeof text, "saved row %02u", unsigned(r));
            video::put_string(e, text, r, 0, 0x1E);
        }
    }
    const uint16_t save = services::mem_alloc(e, video::screen_save_size(e));
    video::save_screen(e, save);
    e.g.video.current_save = save;
    e.g.startup.startup_screen = save;
    if ((e.g.database.colours.border_attr & 0x70) == 0) video::screen_save(e, save).border_attr = video::kBlackBorder;
    viewer::set_window_mode(e, s.window_mode);
    mouse::mouse_reset(e);
    if (e.g.mouse.state.mouse_present) {
        mouse::mouse_install(e, mouse::kEventMaskAll);
        mouse::show_pointer(e);
        mouse::mouse_set_position(e, 0, 0);
        viewer::set_window_mode(e, s.window_mode);
    }
    video::clear_screen(e, e.g.database.colours.text_attr);
    video::set_border(e, e.g.database.colours.border_attr);
    database::load_page(e, viewer::kMainMenuTopic);
    const uint16_t first = e.g.viewer.page.link_count ? e.g.viewer.page.link_table : 0;
    e.g.viewer.history_depth = 0;
    viewer::history_push(e, viewer::kCommandExit, first, 0, viewer::Transition::none());
    viewer::history_push(e, viewer::kMainMenuTopic, first, 0, viewer::Transition::none());
    viewer::history_pop(e);
    e.g.startup.options.stay_resident = s.resident;
    e.g.startup.options.exit_after_lookup = s.exit_after_lookup;
    video::hide_cursor(e);
    screens::ViewerScreens viewer_screens(e);
    return viewer::view_loop(e, s.topic, viewer_screens);
}

}  // namespace orvex::test
