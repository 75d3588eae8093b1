// go_resident and the kernel's interrupt routines.
//
// Every routine here decides quickly and passes the interrupt on; only the keyboard, timer and idle
// routines may start a pop-up, and each does so only when busy is 0, with the disk idle and DOS
// either not entered or waiting in its idle call.
#include "engine/resident/kernel.h"

#include <utility>

#include "pc/bda.h"
#include "pc/machine.h"
#include "engine/resident/popup.h"
#include "engine/resident/routines.h"
#include "engine/services/arena.h"
#include "engine/services/dos_calls.h"
#include "engine/resident/resident_engine.h"

namespace orvex::resident {

namespace {

constexpr uint8_t kReleaseBit = 0x80;
constexpr uint8_t kShiftBits = 0x0F;  // right Shift, left Shift, Ctrl, Alt; the lock bits play no part
constexpr uint8_t kAcknowledgeBit = 0x80;
constexpr uint16_t kParagraph = 16;

ResidentState& state(Engine& e) { return e.g.resident.state; }

// A pop-up started by one of the three routines: busy guards it, both flags are 0 afterwards, so a
// request that came during the pop-up is dropped.
void serve_popup(Engine& e) {
    ResidentState& s = state(e);
    s.busy = 1;
    s.popup_pending = 0;
    enter_popup(e);
    s.popup_pending = 0;
    s.busy = 0;
}

struct Hook {
    uint8_t vector;
    uint16_t routine;
    Vector ResidentState::*previous;
};
constexpr Hook kHooks[] = {
    {kIntTimer, kTimerHandlerOffset, &ResidentState::prev_timer},
    {kIntKeyboard, kKeyboardHandlerOffset, &ResidentState::prev_keyboard},
    {kIntDisk, kDiskHandlerOffset, &ResidentState::prev_disk},
    {kIntAbsRead, kAbsReadHandlerOffset, &ResidentState::prev_abs_read},
    {kIntAbsWrite, kAbsWriteHandlerOffset, &ResidentState::prev_abs_write},
    {kIntIdle, kIdleHandlerOffset, &ResidentState::prev_idle},
    {kIntMultiplex, kMultiplexHandlerOffset, &ResidentState::prev_multiplex},
};

void register_kernel_routines(Engine& e) {
    register_engine_routine(e, kTimerHandlerOffset, "Orvex timer_handler", timer_handler);
    register_engine_routine(e, kKeyboardHandlerOffset, "Orvex keyboard_handler", keyboard_handler);
    register_engine_routine(e, kDiskHandlerOffset, "Orvex disk_handler", disk_handler);
    register_engine_routine(e, kAbsReadHandlerOffset, "Orvex abs_read_handler",
                            [](Engine& engine, pc::Cpu& cpu) { abs_disk_handler(engine, cpu, state(engine).prev_abs_read); });
    register_engine_routine(e, kAbsWriteHandlerOffset, "Orvex abs_write_handler",
                            [](Engine& engine, pc::Cpu& cpu) { abs_disk_handler(engine, cpu, state(engine).prev_abs_write); });
    register_engine_routine(e, kIdleHandlerOffset, "Orvex idle_handler", idle_handler);
    register_engine_routine(e, kMultiplexHandlerOffset, "Orvex multiplex_handler", multiplex_handler);
    register_engine_routine(e, kIgnoreBreakOffset, "Orvex ignore_break", [](Engine&, pc::Cpu& cpu) {
        cpu.set_carry(false);  // carry clear: DOS goes on with the interrupted call
    });
    // On int 1Bh during a pop-up: the BIOS has noted the Ctrl-Break and stored its empty key for the
    // session's key reads; DOS is not told, so no break is left pending for the interrupted program.
    register_engine_routine(e, kSwallowCtrlBreakOffset, "Orvex swallow_ctrl_break", [](Engine&, pc::Cpu&) {});
}

}  // namespace

uint8_t indos(Engine& e) {
    const Vector at = state(e).indos_flag;
    if (at.is_null()) return 0;
    return e.m.peek8(at.segment, at.offset);
}

void shrink_to_resident(Engine& e, bool free_environment) {
    services::open_startup_arena(e);
    const uint32_t heap = (uint32_t(e.g.services.arena_b.limit) + kParagraph - 1) / kParagraph;
    const uint32_t paragraphs = heap + uint32_t(e.ds - e.psp);
    state(e).resident_paragraphs = uint16_t(paragraphs);
    services::resize_block(e, e.psp, state(e).resident_paragraphs);
    if (free_environment) {
        services::free_block(e, e.g.services.env_segment);
        e.g.services.env_segment = 0;
    }
}

void install_kernel(Engine& e) {
    ResidentState& s = state(e);
    register_kernel_routines(e);
    s.own_dta = stored(services::get_dta(e));
    s.base_keyboard_bios = stored(services::get_vector(e, kIntKeyboardBios));
    s.indos_flag = stored(services::indos_address(e));
    for (const Hook& h : kHooks) {
        s.*h.previous = stored(services::get_vector(e, h.vector));
        services::set_vector(e, h.vector, {e.cs, h.routine});
    }
    s.busy = 0;
    s.disk_busy = 0;
    s.popup_pending = 0;
    record_own_stack(e);
    // The timer routine only counts on through the BIOS while no pop-up waits for a safe tick, so a
    // host may deliver its ticks late while the machine sleeps, as it may the BIOS's own.
    const ResidentState& rs = e.g.resident.state;
    e.m.declare_tick_quiet({e.cs, kTimerHandlerOffset}, [&rs](const pc::Machine& m) {
        return (rs.busy == 1 || rs.popup_pending != 1) && m.tick_quiet_routine(far(rs.prev_timer));
    });
}

void unhook_resident_vectors(Engine& e) {
    for (const Hook& h : kHooks) services::set_vector(e, h.vector, far(state(e).*h.previous));
}

void go_resident(Engine& e) {
    ResidentState& s = state(e);
    const startup::TriggerKeys& k = e.g.startup.trigger_keys;
    s.trigger_scan1 = k.resume_scan;
    s.trigger_scan2 = k.lookup_scan;
    s.trigger_shift = k.shift_mask;
    shrink_to_resident(e, true);
    install_kernel(e);
    services::keep_process(e, 0, s.resident_paragraphs);
}

void keyboard_handler(Engine& e, pc::Cpu& cpu) {
    ResidentState& s = state(e);
    pc::Machine& m = e.m;
    m.sti();
    const uint8_t scan = m.in8(pc::kKbcData);
    const bool trigger_key = (scan & kReleaseBit) == 0 &&
                             (scan == uint8_t(s.trigger_scan1) || scan == uint8_t(s.trigger_scan2));
    if (!trigger_key || (m.peek8(pc::kBdaSegment, pc::bda::shift_flags) & kShiftBits) != uint8_t(s.trigger_shift)) {
        chain_interrupt(m, s.prev_keyboard, cpu);
        return;
    }
    // A trigger: swallowed, the BIOS never sees it.
    const uint8_t port_b = m.in8(pc::kPortB);
    m.out8(pc::kPortB, uint8_t(port_b | kAcknowledgeBit));
    m.out8(pc::kPortB, port_b);
    m.out8(pc::kPicMasterCommand, pc::kNonSpecificEoi);
    // Forgotten while busy or during a disk call: the user presses the trigger again. The request
    // word is stored only for a trigger that goes on to a pop-up, so that a forgotten one leaves no
    // stale request behind (and never changes the word under a running pop-up).
    if (s.busy || s.disk_busy) return;
    e.g.resident.popup_request = scan;
    if (indos(e)) {
        s.popup_pending = 1;
        return;
    }
    serve_popup(e);
}

void timer_handler(Engine& e, pc::Cpu& cpu) {
    ResidentState& s = state(e);
    chain_interrupt(e.m, s.prev_timer, cpu);
    if (s.busy == 1 || s.popup_pending != 1) return;
    const bool enabled = e.m.interrupts_enabled();
    e.m.cli();
    const bool unsafe = s.disk_busy != 0 || indos(e) != 0;
    if (enabled) e.m.sti();
    if (unsafe) return;
    serve_popup(e);
}

void idle_handler(Engine& e, pc::Cpu& cpu) {
    ResidentState& s = state(e);
    e.m.sti();
    chain_interrupt(e.m, s.prev_idle, cpu);
    // Inside DOS's idle call the file services the session uses are allowed, so neither InDOS nor
    // the disk count is looked at here.
    if (s.popup_pending == 1 && s.busy != 1) serve_popup(e);
}

void disk_handler(Engine& e, pc::Cpu& cpu) {
    ResidentState& s = state(e);
    ++s.disk_busy;
    try {
        chain_interrupt(e.m, s.prev_disk, cpu);
    } catch (...) {
        --s.disk_busy;
        throw;
    }
    --s.disk_busy;  // the flags the BIOS returned (its carry) go back to the caller untouched
}

void abs_disk_handler(Engine& e, pc::Cpu& cpu, Vector previous) {
    ResidentState& s = state(e);
    ++s.disk_busy;
    try {
        e.m.far_call(far(previous), cpu);
    } catch (...) {
        --s.disk_busy;
        throw;
    }
    --s.disk_busy;
}

void multiplex_handler(Engine& e, pc::Cpu& cpu) {
    ResidentState& s = state(e);
    if (cpu.ah() != kMultiplexId) {
        e.m.far_call(far(s.prev_multiplex), cpu);
        return;
    }
    ResidentGlobals& r = e.g.resident;
    auto request = [&](uint16_t what, Vector argument) {
        r.popup_request = what;
        r.request_ptr = argument;
        r.request_report = std::exchange(r.report_routine, Vector{});
        s.popup_pending = 1;
        cpu.ax = mpx::kTaken;
    };
    switch (cpu.al()) {
    case kMultiplexPresence:
        cpu.ax = kPresentAnswer;
        cpu.bx = s.trigger_scan1;
        cpu.cx = s.trigger_scan2;
        cpu.dx = s.trigger_shift;
        break;
    case kMultiplexTopicName: request(kRequestTopicName, {cpu.dx, cpu.ds}); break;
    case kMultiplexTopicNumber: request(kRequestTopicNumber, {cpu.dx, 0}); break;
    case kMultiplexBlock: request(kRequestBlock, {cpu.dx, cpu.ds}); break;
    case kMultiplexLookup: request(kRequestLookup, r.request_ptr); break;
    case kMultiplexResume: request(kRequestResume, r.request_ptr); break;
    case kMultiplexReportTo:
        r.report_routine = {cpu.dx, cpu.ds};
        cpu.ax = mpx::kTaken;
        break;
    default: cpu.ax = kUnknownRequestAnswer; break;
    }
}

}  // namespace orvex::resident
