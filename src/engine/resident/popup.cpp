// enter_popup, leave_popup and the pop-up scope.
//
// The virtual PC nests interrupts as host calls, so the interrupted program's frames lie below the
// pop-up's on the host stack and "switching stacks" is bookkeeping: app_stack records the depth of the
// machine's interrupt activations at entry, and leaving must come back to exactly that depth. Leaving
// from any depth is an exception that only enter_popup catches; whatever the session had open on the
// way is given back by the scope.
#include "engine/resident/popup.h"

#include "pc/machine.h"
#include "engine/resident/kernel.h"
#include "engine/resident/routines.h"
#include "engine/resident/session.h"
#include "engine/screens/critical.h"
#include "engine/services/dos_calls.h"
#include "engine/resident/resident_engine.h"
#include "engine/services/files.h"

namespace orvex::resident {

namespace {

// Thrown by leave_popup; caught by enter_popup alone.
struct PopupExit {
    uint16_t code;
};

ResidentState& state(Engine& e) { return e.g.resident.state; }

// What a pop-up takes, given back on every way out.
class PopupScope {
public:
    explicit PopupScope(Engine& e)
        : e_(e), arena_a_(e.g.services.arena_a), arena_b_(e.g.services.arena_b), save_before_(e.g.video.current_save) {}
    PopupScope(const PopupScope&) = delete;
    PopupScope& operator=(const PopupScope&) = delete;

    void context_switched() { switched_ = true; }

    // The way out of a pop-up that ended through leave_popup or a return of the session.
    void close() {
        if (switched_) restore_app_context(e_);
        switched_ = false;
        give_back();
    }

    ~PopupScope() {
        // An unwind for another reason: the context and the memory still come back. Nothing may
        // escape a destructor, so a call that fails here is left as it is.
        try {
            if (switched_) restore_app_context(e_);
        } catch (...) {
        }
        try {
            give_back();
        } catch (...) {
        }
    }

private:
    void give_back() {
        database::DatabaseState& db = e_.g.database.db;
        if (db.database_handle > 0) {
            // The file belongs to the interrupted program's process: it is not left open there.
            services::file_close(e_, uint16_t(db.database_handle));
            db.database_handle = 0;
        }
        db.header_buffer = 0;
        db.page_buffer = 0;
        e_.g.services.arena_a = arena_a_;
        e_.g.services.arena_b = arena_b_;
        e_.g.resident.popup_screen = 0;
        e_.g.resident.popup_mouse = 0;
        e_.g.video.current_save = save_before_;
        e_.g.resident.popup_request = 0;
    }

    Engine& e_;
    services::Arena arena_a_, arena_b_;
    uint16_t save_before_;
    bool switched_ = false;
};

}  // namespace

void record_own_stack(Engine& e) { state(e).own_stack = {e.layout.stack_top, e.ds}; }

void switch_to_popup_context(Engine& e) {
    ResidentState& s = state(e);
    s.prev_break = stored(services::get_vector(e, screens::kIntBreak));
    services::set_vector(e, screens::kIntBreak, {e.cs, kIgnoreBreakOffset});
    s.prev_critical = stored(services::get_vector(e, screens::kIntCritical));
    services::set_vector(e, screens::kIntCritical, {e.cs, screens::kCriticalStubOffset});
    s.app_keyboard_bios = stored(services::get_vector(e, kIntKeyboardBios));
    services::set_vector(e, kIntKeyboardBios, far(s.base_keyboard_bios));
    s.app_keyboard = stored(services::get_vector(e, kIntKeyboard));
    services::set_vector(e, kIntKeyboard, far(s.prev_keyboard));
    s.app_dta = stored(services::get_dta(e));
    services::set_dta(e, far(s.own_dta));
    // Ctrl-Break does nothing during a pop-up. Ignoring DOS's int 23h alone is not enough: DOS keeps
    // the break that its int 1Bh routine saw pending and cancels the interrupted program's input line
    // with it after the pop-up, so the break is kept from DOS while the pop-up runs.
    s.app_ctrl_break = stored(services::get_vector(e, kIntCtrlBreak));
    services::set_vector(e, kIntCtrlBreak, {e.cs, kSwallowCtrlBreakOffset});
}

void restore_app_context(Engine& e) {
    const ResidentState& s = state(e);
    services::set_vector(e, kIntCtrlBreak, far(s.app_ctrl_break));
    services::set_dta(e, far(s.app_dta));
    services::set_vector(e, screens::kIntBreak, far(s.prev_break));
    services::set_vector(e, screens::kIntCritical, far(s.prev_critical));
    services::set_vector(e, kIntKeyboardBios, far(s.app_keyboard_bios));
    services::set_vector(e, kIntKeyboard, far(s.app_keyboard));
}

void enter_popup(Engine& e) {
    ResidentState& s = state(e);
    s.popup_pending = 0;
    PopupScope scope(e);
    switch_to_popup_context(e);
    scope.context_switched();
    const size_t depth = e.m.interrupt_frames().size();
    s.app_stack = {uint16_t(depth), 0};
    ++e.g.resident.popups;
    try {
        popup_session(e);
    } catch (const PopupExit&) {
    }
    if (e.m.interrupt_frames().size() != depth)
        e.m.fault("a pop-up left at another interrupt depth than it was entered at");
    scope.close();
}

void leave_popup(Engine&, uint16_t code) { throw PopupExit{code}; }

}  // namespace orvex::resident
