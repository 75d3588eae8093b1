// shell_run and run_shell: the engine resident over a child command interpreter.
#include "engine/resident/shell_run.h"

#include <cstring>
#include <string_view>

#include "engine/mouse/driver_calls.h"
#include "engine/resident/kernel.h"
#include "engine/resident/resident_run.h"
#include "engine/screens/pictures.h"
#include "engine/screens/title_screen.h"
#include "engine/services/arena.h"
#include "engine/services/delay.h"
#include "engine/services/dos.h"
#include "engine/services/dos_calls.h"
#include "engine/resident/resident_engine.h"
#include "engine/startup/startup.h"
#include "engine/video/adapter.h"
#include "engine/video/screen_save.h"
#include "engine/viewer/draw_line.h"

namespace orvex::resident {

namespace {

constexpr uint16_t kTitlePauseMs = 750;
constexpr uint16_t kShellProgramMax = 75;
constexpr uint8_t kInteractiveTailCount = 1;
constexpr uint16_t kEnvironmentFromParent = 0;  // exec_block: the shell gets a copy of ours

constexpr std::string_view kNoComspec = "Can't find COMSPEC= in environment (needed for /X)\r\n";
constexpr std::string_view kExitHint = "Use DOS command EXIT to remove from memory.\r\n\r\n";
constexpr std::string_view kLoadError = "\r\nOrvex Engine: Error during loading/installation.\r\n";
constexpr std::string_view kNotActive = "Popup Orvex is NOT active.\r\n";

ResidentState& state(Engine& e) { return e.g.resident.state; }

// A NUL-terminated copy of `text` in a block of the data segment, or 0 when there is no room.
uint16_t text_block(Engine& e, std::string_view text) {
    const uint16_t block = services::mem_alloc(e, uint16_t(text.size() + 1));
    if (!block) return 0;
    std::memcpy(e.at(block), text.data(), text.size());
    *e.at(uint16_t(block + text.size())) = 0;
    return block;
}

void print(Engine& e, std::string_view text) {
    if (const uint16_t block = text_block(e, text)) {
        services::dos_print(e, block);
        services::mem_release(e, block);
    }
}

// fatal_exit with a text of this file; with no room for it the program still ends, silently.
[[noreturn]] void end_with(Engine& e, std::string_view text) {
    uint16_t block = text_block(e, text);
    if (!block) block = e.offset_of(&e.g.resident.shell_program[kShellProgramMax]);  // a NUL
    startup::fatal_exit(e, block);
}

[[noreturn]] void end_removed(Engine& e) {
    if (e.g.startup.options.quiet) end_with(e, "");
    const uint16_t block = services::mem_alloc(e, screens::kNoticeBufferSize);
    if (!block) end_with(e, "");
    viewer::expand_lines(e, screens::resident_removed_notice, screens::kNoticeLines, e.text(block),
                          screens::kNoticeBufferSize);
    startup::fatal_exit(e, block);
}

void put_far(uint8_t* at, uint16_t offset, uint16_t segment) {
    std::memcpy(at, &offset, 2);
    std::memcpy(at + 2, &segment, 2);
}

}  // namespace

void shell_run(Engine& e) {
    mouse::mouse_reset_if_present(e);
    const uint16_t program = e.offset_of(e.g.resident.shell_program);
    if (!services::env_lookup(e, "COMSPEC", program, kShellProgramMax)) end_with(e, kNoComspec);
    const startup::StartOptions& o = e.g.startup.options;
    const bool interactive = o.shell_tail[0] == kInteractiveTailCount;
    if (!o.quiet) {
        video::hide_cursor(e);
        screens::title_screen(e, screens::kTitleReading);
        services::delay_ms(e, kTitlePauseMs);
        video::restore_cursor(e, e.g.startup.startup_screen);
        video::clear_screen(e, uint8_t(video::screen_save(e, e.g.startup.startup_screen).border_attr));
        print_active_notices(e, interactive);
        if (interactive) print(e, kExitHint);
    }
    give_up_startup_memory(e);
    if (run_shell(e, program, e.offset_of(o.shell_tail)) == 1) {
        print(e, kLoadError);
        end_with(e, kNotActive);
    }
    end_removed(e);
}

uint16_t run_shell(Engine& e, uint16_t shell_path, uint16_t tail) {
    ResidentState& s = state(e);
    // The environment stays: DOS copies it for the shell at the load-and-execute call below.
    shrink_to_resident(e, false);
    const startup::TriggerKeys& k = e.g.startup.trigger_keys;
    s.trigger_scan1 = k.resume_scan;
    s.trigger_scan2 = k.lookup_scan;
    s.trigger_shift = k.shift_mask;
    s.shell_path = {shell_path, e.ds};
    const uint16_t environment = kEnvironmentFromParent;
    std::memcpy(s.exec_block, &environment, 2);
    put_far(s.exec_block + 2, tail, e.ds);
    install_kernel(e);
    s.shell_failed = 0;
    const uint16_t fcb = e.offset_of(s.blank_fcb);
    put_far(s.exec_block + 6, fcb, e.ds);
    put_far(s.exec_block + 10, fcb, e.ds);
    // The virtual PC's DOS keeps the caller's stack; shell_stack records the position all the same.
    s.shell_stack = s.own_stack;
    if (!services::load_and_execute(e, shell_path, e.offset_of(s.exec_block))) s.shell_failed = 1;
    s.busy = 1;
    unhook_resident_vectors(e);
    return s.shell_failed;
}

}  // namespace orvex::resident
