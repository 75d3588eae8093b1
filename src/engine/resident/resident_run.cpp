// resident_run: the /P branch of the start-up flow, from the notices to keep-process.
#include "engine/resident/resident_run.h"

#include <string_view>

#include "engine/database/discovery.h"
#include "engine/mouse/driver_calls.h"
#include "engine/resident/kernel.h"
#include "engine/screens/pictures.h"
#include "engine/screens/title_screen.h"
#include "engine/services/arena.h"
#include "engine/services/delay.h"
#include "engine/services/dos.h"
#include "engine/resident/resident_engine.h"
#include "engine/services/files.h"
#include "engine/startup/key_names.h"
#include "engine/startup/run_modes.h"
#include "engine/startup/startup.h"
#include "engine/video/adapter.h"
#include "engine/video/screen_save.h"
#include "engine/viewer/draw_line.h"
#include "engine/viewer/search_results.h"

namespace orvex::resident {

namespace {

constexpr uint16_t kTitlePauseMs = 750;

void print_startup_text(Engine& e, startup::StartupText t) { services::dos_print(e, startup::startup_text(e, t)); }

}  // namespace

void print_active_notices(Engine& e, bool lines) {
    const uint16_t block = services::mem_alloc(e, screens::kNoticeBufferSize);
    if (block) {
        viewer::expand_lines(e, screens::resident_active_notice, screens::kNoticeLines, e.text(block),
                              screens::kNoticeBufferSize);
        services::dos_print(e, block);
        services::mem_release(e, block);
    }
    if (!lines) return;
    const database::DatabaseGlobals& d = e.g.database;
    print_startup_text(e, startup::StartupText::active_manual);
    services::dos_print(e, d.manual_list[d.db.current_manual].path);
    print_startup_text(e, startup::StartupText::active_manual_end);
    print_startup_text(e, startup::StartupText::use_keys);
    startup::StartupGlobals& s = e.g.startup;
    startup::trigger_key_names(e, s.key_names);
    services::dos_print(e, e.offset_of(s.key_names));
    print_startup_text(e, startup::StartupText::to_pop_up);
}

// The database file and every block of the start-up are given up; the pop-ups take them again from
// the reserve that mem_trim_for_resident keeps.
void give_up_startup_memory(Engine& e) {
    database::DatabaseState& db = e.g.database.db;
    if (db.database_handle > 0) services::file_close(e, uint16_t(db.database_handle));
    db.database_handle = 0;
    for (uint16_t* block : {&db.page_buffer, &db.header_buffer, &e.g.startup.startup_screen}) {
        if (*block) services::mem_release(e, *block);
        *block = 0;
    }
    e.g.video.current_save = 0;
    // A pop-up keeps room for a results page of a search besides the buffers of the largest manual.
    services::mem_trim_for_resident(e, uint16_t(database::largest_manual_need(e) + viewer::kResultsReserve));
}

void resident_run(Engine& e) {
    mouse::mouse_reset_if_present(e);
    if (!e.g.startup.options.quiet) {
        screens::title_screen(e, screens::kTitleReading);
        services::delay_ms(e, kTitlePauseMs);
        video::clear_screen(e, uint8_t(video::screen_save(e, e.g.startup.startup_screen).border_attr));
        print_active_notices(e, true);
    }
    give_up_startup_memory(e);
    go_resident(e);
}

}  // namespace orvex::resident
