// engine_main: option parsing, then the start-up sequence up to the choice of the run mode.
#include <cstring>

#include "database/discovery.h"
#include "database/loader.h"
#include "services/arena.h"
#include "services/dos.h"
#include "services/engine.h"
#include "startup/key_names.h"
#include "startup/startup.h"
#include "video/adapter.h"

namespace orvex::startup {

namespace {

constexpr uint8_t kIntMultiplex = 0x2F;
constexpr uint16_t kMultiplexPresence = 0xEE00;  // AH = EEh, AL = 0: is a resident copy installed?
constexpr uint16_t kResidentAnswer = 0x00FF;
constexpr int16_t kMainMenuTopic = 2;

// A resident copy answers the multiplex presence check with its trigger keys; the program then names
// them and ends.
void check_resident_copy(Engine& e) {
    services::Regs& r = e.g.services.regs;
    r.ax = kMultiplexPresence;
    services::call_interrupt(e, kIntMultiplex);
    if (r.ax != kResidentAnswer) return;
    StartupGlobals& s = e.g.startup;
    s.parsed_keys = {r.bx, r.cx, r.dx};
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
        if (e.g.database.format_reported) terminate(e, 1);
        fatal_exit(e, e.offset_of(e.g.database.format_message));
    }
}

}  // namespace

void engine_main(Engine& e, int argc, const uint16_t* argv) {
    parse_options(e, argc, argv);
    const StartOptions& o = e.g.startup.options;

    if (o.stay_resident || o.shell_mode) check_resident_copy(e);
    if (database::find_databases(e) == 0) fatal_exit(e, StartupText::no_databases);
    video::video_detect(e);
    open_first_manual(e);
    if (!o.quiet) video::clear_screen(e, e.g.database.colours.text_attr);
    database::load_page(e, kMainMenuTopic);

    // The viewer and the run modes are not part of the program yet: start-up ends here.
    terminate(e, 0);
}

}  // namespace orvex::startup
