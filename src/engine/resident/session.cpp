// popup_session, resolve_request, popup_close_down and popup_file_error.
//
// Two points the session's design leaves open are settled here in the safe direction: a screen copy
// that cannot be allocated refuses the pop-up with a beep, as an unsuitable video mode does, rather
// than writing through a null block; and the ways out through popup_file_error close the database
// like the normal way out, so that no handle is left in the interrupted program's process.
//
// A topic number that is no topic of the manual (0, beyond its topic table, or a value that would
// read as a viewer command) is treated as a name that matches nothing: the Main Menu without a
// message, rather than a "Problem accessing file" box about a file that is fine.
//
// A request whose requester named a report routine (multiplex 06h) tells it what became of the
// request as soon as that is known; one that matched nothing then shows nothing, since the requester
// says why (wire/multiplex.h).
#include "engine/resident/session.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "pc/machine.h"
#include "engine/resident/routines.h"

#include "engine/database/loader.h"
#include "engine/database/lookup.h"
#include "engine/mouse/driver_calls.h"
#include "engine/resident/popup.h"
#include "engine/screens/lookup_failed.h"
#include "engine/screens/pictures.h"
#include "engine/screens/viewer_screens.h"
#include "engine/services/arena.h"
#include "engine/services/dos.h"
#include "engine/resident/resident_engine.h"
#include "engine/services/dos_calls.h"
#include "engine/services/files.h"
#include "engine/services/keyboard.h"
#include "engine/startup/resume.h"
#include "engine/video/adapter.h"
#include "engine/video/screen_save.h"
#include "engine/viewer/context_lookup.h"
#include "engine/viewer/draw_line.h"
#include "engine/viewer/history.h"
#include "engine/viewer/lookup_manuals.h"
#include "engine/viewer/manual_menu.h"
#include "engine/viewer/search_results.h"
#include "engine/viewer/view_loop.h"
#include "engine/viewer/window.h"
#include "wire/multiplex.h"

namespace orvex::resident {

namespace {

constexpr uint8_t kModeColourText = 2, kModeColourText80 = 3, kModeMonoText = 7;
constexpr uint16_t kFileErrorRow = 9, kFileErrorColumn = 13, kFileErrorPad = 2;
constexpr uint8_t kFileErrorAttr = 0x70;
constexpr uint16_t kManualNameMax = 64;
// lookup_word holds 31 characters and a NUL; a request block's topic name is cut to that as well,
// so that its NUL stays inside the buffer.
constexpr uint16_t kTopicNameMax = database::kMaxLookupWord;
constexpr uint16_t kHighestWindowMode = viewer::kWindowLower;

namespace mpx = wire::multiplex;

bool text_mode(uint8_t mode) { return mode == kModeColourText || mode == kModeColourText80 || mode == kModeMonoText; }

void close_database(Engine& e) {
    database::DatabaseState& db = e.g.database.db;
    if (db.database_handle > 0) services::file_close(e, uint16_t(db.database_handle));
    db.database_handle = 0;
}

// Tells the requester's report routine `outcome`, once; false when there is none to tell.
bool report(Engine& e, uint16_t outcome) {
    const Vector to = std::exchange(e.g.resident.report_to, Vector{});
    if (to.is_null() || !e.m.has_routine(far(to))) return false;
    pc::Cpu cpu;
    cpu.ax = outcome;
    e.m.far_call(far(to), cpu);
    return true;
}

// The Main Menu with a frame and no message: where a request that finds nothing ends up.
int16_t main_menu_without_message(Engine& e) {
    viewer::draw_frame(e);
    e.g.viewer.restoring = 0;
    return viewer::kMainMenuTopic;
}

// The history when it was never set up, or the last pop-up left with Esc at the Main Menu: the exit
// entry and the Main Menu with the cursor on its first link.
void start_history(Engine& e) {
    viewer::ViewerGlobals& v = e.g.viewer;
    if (v.history_depth >= 2) return;
    v.history_depth = 0;
    viewer::history_push(e, viewer::kCommandExit, 0, 0, viewer::Transition::none());
    if (!database::load_page(e, viewer::kMainMenuTopic)) popup_file_error(e);
    const viewer::PageState& menu = v.page;
    viewer::history_push(e, viewer::kMainMenuTopic, menu.link_count ? menu.link_table : 0, 0, viewer::Transition::none());
}

void borrow_mouse(Engine& e) {
    mouse::MouseState& m = e.g.mouse.state;
    const uint16_t size = mouse::mouse_state_size(e);
    const uint16_t buffer = services::mem_alloc(e, size);
    if (!buffer) {
        m.mouse_present = 0;  // for this and every later pop-up; the driver's state is not touched
        return;
    }
    e.g.resident.popup_mouse = buffer;
    if (!m.mouse_present) return;
    mouse::mouse_install_resident(e, buffer);
    mouse::mouse_set_position(e, 0, 0);
    mouse::show_pointer(e);
    viewer::set_window_mode(e, e.g.viewer.window.window_mode);
}

// The look-up trigger: over LINUX.COM with what it tells of the command line and the program in
// front; over any other program the word under the cursor.
int16_t look_up(Engine& e) {
    const uint16_t block = services::mem_alloc(e, uint16_t(wire::kShellContextSize));
    if (block && services::read_shell_context(e, block)) {
        wire::ShellContextBlock context;
        std::memcpy(&context, e.at(block), sizeof context);
        context.line[wire::kShellLineSize - 1] = context.program[wire::kShellProgramSize - 1] = 0;
        if (context.line_length >= wire::kShellLineSize) context.line_length = uint8_t(wire::kShellLineSize - 1);
        if (context.cursor > context.line_length) context.cursor = context.line_length;
        services::mem_release(e, block);
        return viewer::lookup_in_context(e, context);
    }
    if (block) services::mem_release(e, block);
    // The word under the cursor, looked up as the look-up run looks it up: with --lookup-all the
    // other manuals are asked too, and a whole entry in one of them comes before an entry of the
    // active manual that the word only begins.
    database::take_word_at_cursor(e);
    return viewer::lookup_in_manuals(e, e.g.startup.options.lookup_word);
}

}  // namespace

void popup_session(Engine& e) {
    ResidentGlobals& r = e.g.resident;
    const bool requested = r.popup_request >= kRequestTopicName && r.popup_request <= kRequestResume;
    r.report_to = requested ? r.request_report : Vector{};
    r.request_report = {};
    // 1. Only the 80-column text modes can be shown; anything else is left untouched.
    if (!text_mode(video::get_video_mode(e))) {
        report(e, mpx::kCannotPopUp);
        services::beep(e);
        leave_popup(e, 0);
    }

    // 2. The interrupted program's screen.
    const uint16_t save = services::mem_alloc(e, video::screen_save_size(e));
    if (!save) {
        report(e, mpx::kCannotPopUp);
        services::beep(e);
        leave_popup(e, 0);
    }
    video::save_screen(e, save);
    r.popup_screen = save;
    e.g.video.current_save = save;
    if ((e.g.database.colours.border_attr & video::kBackgroundBits) == 0)
        video::screen_save(e, save).border_attr = video::kBlackBorder;

    // 3-4. The window for the rows there are now, and the mouse.
    viewer::set_window_mode(e, e.g.viewer.window.window_mode);
    video::hide_cursor(e);
    borrow_mouse(e);

    // 5-6. The active manual and the history.
    if (database::open_database(e, e.g.database.db.current_manual) < 0) popup_file_error(e);
    start_history(e);

    // 7-9. What was asked for.
    const startup::TriggerKeys& keys = e.g.startup.trigger_keys;
    uint16_t outcome = mpx::kShown;
    int16_t t = resolve_request(e, &outcome);
    if (outcome != mpx::kShown && report(e, outcome)) {
        close_database(e);
        popup_close_down(e, 0);
    }
    if (r.popup_request == keys.lookup_scan || r.popup_request == kRequestLookup) {
        t = look_up(e);
        if (t == 0 && report(e, mpx::kNoTopic)) {
            close_database(e);
            popup_close_down(e, 0);
        }
        if (t == 0) {
            viewer::draw_frame(e);
            screens::lookup_failed_box(e);
            t = viewer::kMainMenuTopic;
            e.g.viewer.restoring = 0;
        }
    }
    if (r.popup_request == keys.resume_scan || r.popup_request == kRequestResume) {
        viewer::history_pop(e);
        t = e.g.viewer.history[e.g.viewer.history_depth].topic;
        e.g.viewer.restoring = 1;
    }

    // 10-12.
    report(e, mpx::kShown);
    screens::ViewerScreens viewer_screens(e);
    if (viewer::view_loop(e, t, viewer_screens) == viewer::kViewLoadFailed) popup_file_error(e);
    startup::save_place(e);
    close_database(e);
    popup_close_down(e, 0);
}

int16_t resolve_request(Engine& e, uint16_t* outcome) {
    const ResidentGlobals& r = e.g.resident;
    char* word = e.g.startup.options.lookup_word;
    const uint16_t word_buffer = e.offset_of(word);
    uint16_t result = mpx::kShown;
    // A number names a topic only inside the manual's topic table, and never the title page (0).
    auto topic_number = [&](uint16_t n) {
        if (n != 0 && n < e.g.database.db.topic_count && n <= uint16_t(INT16_MAX)) return int16_t(n);
        if (result == mpx::kShown) result = mpx::kNotATopic;
        return int16_t(0);
    };
    auto topic_name = [&] {
        int16_t found = viewer::lookup_in_manuals(e, word);
        if (found == 0 && result == mpx::kShown) result = mpx::kNoTopic;
        return found;
    };
    // A page shown for a request starts at its top; a resume sets restoring itself afterwards.
    e.g.viewer.restoring = 0;
    int16_t t = viewer::kMainMenuTopic;
    switch (r.popup_request) {
    case kRequestTopicNumber: t = topic_number(r.request_ptr.offset); break;
    case kRequestTopicName:
        services::far_copy_string(e, r.request_ptr.segment, r.request_ptr.offset, word_buffer, database::kMaxLookupWord);
        t = topic_name();
        break;
    case kRequestBlock: {
        const Vector at = r.request_ptr;
        auto word_at = [&](uint16_t offset) { return services::far_peek_word(e, at.segment, uint16_t(at.offset + offset)); };
        const uint16_t mode = word_at(offsetof(PopupRequestBlock, window_mode));
        if (mode <= kHighestWindowMode) viewer::set_window_mode(e, mode);
        const Vector manual{word_at(offsetof(PopupRequestBlock, manual_offset)), word_at(offsetof(PopupRequestBlock, manual_segment))};
        if (!manual.is_null()) {
            // A name that matches no manual found leaves the active one in place.
            services::far_copy_string(e, manual.segment, manual.offset, e.offset_of(e.g.resident.request_name), kManualNameMax);
            if (viewer::find_manual_named(e, e.g.resident.request_name) < 0) result = mpx::kNoManual;
            else if (!viewer::open_manual_by_name(e, e.g.resident.request_name)) result = mpx::kCannotPopUp;
        }
        const Vector topic{word_at(offsetof(PopupRequestBlock, topic_offset)), word_at(offsetof(PopupRequestBlock, topic_segment))};
        if (!topic.is_null()) {
            services::far_copy_string(e, topic.segment, topic.offset, word_buffer, kTopicNameMax);
            t = topic_name();
        } else {
            t = topic_number(word_at(offsetof(PopupRequestBlock, topic_number)));
        }
        break;
    }
    default: break;
    }
    if (t == 0) t = main_menu_without_message(e);
    if (outcome) *outcome = result;
    return t;
}

void popup_close_down(Engine& e, uint16_t code) {
    ResidentGlobals& r = e.g.resident;
    database::DatabaseState& db = e.g.database.db;
    video::restore_screen(e, r.popup_screen);
    if (r.popup_mouse && e.g.mouse.state.mouse_present) {
        mouse::hide_pointer(e);
        mouse::mouse_restore_driver(e, r.popup_mouse);
    }
    // Released last-allocated first; the blocks may lie in either arena. A results page of a search
    // lies below the database buffers (viewer/search_results.h).
    viewer::release_search_results(e);
    for (uint16_t* block : {&db.page_buffer, &db.header_buffer, &r.popup_mouse, &r.popup_screen}) {
        if (*block) services::mem_release(e, *block);
        *block = 0;
    }
    e.g.video.current_save = 0;
    leave_popup(e, code);
}

void popup_file_error(Engine& e) {
    report(e, mpx::kCannotPopUp);
    for (int i = 0; i < screens::kFileErrorLines; ++i)
        viewer::draw_line(e, screens::file_error_picture[i], uint16_t(kFileErrorRow + i), kFileErrorColumn,
                           kFileErrorAttr, kFileErrorPad);
    services::read_key(e);
    close_database(e);
    popup_close_down(e, 1);
}

}  // namespace orvex::resident
