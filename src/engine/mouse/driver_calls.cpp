// The int 33h calls of the mouse layer and its event handler.
//
// Functions that need the data segment in ES (0Ch, 16h, 17h) are issued with a register record of
// their own; the rest go through the register block. The handler is a far routine registered in the
// program's code segment; it loads its own data segment, the one it was installed for, because it
// can interrupt another program as well as this one.
#include "engine/mouse/driver_calls.h"

#include "pc/machine.h"
#include "pc/mouse/functions.h"
#include "engine/services/dos.h"
#include "engine/mouse/mouse_engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/pointer.h"

namespace orvex::mouse {

namespace {
using enum pc::mouse::Function;
using pc::mouse::kResetAnswer;
constexpr uint16_t kPixelsPerCell = 8;
constexpr uint16_t kSoftwarePointer = 0;
constexpr uint16_t kScreenMaskPlain = 0xFFFF, kScreenMaskCharacter = 0xFF00;
constexpr uint16_t kCursorMask = 0x7700;  // foreground and background colours inverted
constexpr uint16_t kButtonBits = 0x03;
constexpr uint16_t kLeftButton = 0, kRightButton = 1;  // button numbers of function 05h

bool present(Engine& e) { return e.g.mouse.state.mouse_present != 0; }

// Function `ax` through the register block, the other inputs already set.
void call(Engine& e, uint16_t ax) {
    e.g.services.regs.ax = ax;
    services::call_interrupt(e, kIntMouse);
}

// Function `ax` with ES:DX = the data segment at `dx` (and CX, BX as given).
pc::Cpu direct(Engine& e, uint16_t ax, uint16_t es, uint16_t dx, uint16_t cx = 0) {
    pc::Cpu cpu;
    cpu.ax = ax;
    cpu.cx = cx;
    cpu.dx = dx;
    cpu.ds = e.ds;
    cpu.es = es;
    services::service(e, kIntMouse, cpu);
    return cpu;
}
}  // namespace

void mouse_event_handler(MouseState& s, const pc::Cpu& cpu) {
    s.mouse_col = uint16_t(cpu.cx / kPixelsPerCell);
    s.mouse_row = uint16_t(cpu.dx / kPixelsPerCell);
    s.mouse_buttons = uint16_t(cpu.bx & kButtonBits);
    s.mouse_event = 1;
}

void mouse_reset(Engine& e) {
    e.g.mouse.state.mouse_present = 0;
    call(e, kReset);
    if (e.g.services.regs.ax == kResetAnswer) e.g.mouse.state.mouse_present = 1;
}

void mouse_reset_if_present(Engine& e) {
    if (present(e)) call(e, kReset);
}

void show_pointer(Engine& e) { video::show_pointer(e); }

void hide_pointer(Engine& e) { video::hide_pointer(e); }

void mouse_install(Engine& e, uint16_t mask) {
    if (!present(e)) return;
    // The state the handler fills is this program's, whatever program the interrupt finds running.
    MouseState& state = e.g.mouse.state;
    e.m.add_routine(pc::FarAddress{e.cs, kEventHandlerOffset}, "Orvex mouse event handler",
                    [&state](pc::Machine&, pc::Cpu& cpu) { mouse_event_handler(state, cpu); });
    direct(e, kSetRoutine, e.cs, kEventHandlerOffset, mask);
}

uint16_t mouse_state_size(Engine& e) {
    if (!present(e)) return 0;
    call(e, kStateSize);
    return e.g.services.regs.bx;
}

void mouse_install_resident(Engine& e, uint16_t buffer) {
    if (!present(e)) return;
    direct(e, kSaveState, e.ds, buffer);
    mouse_install(e, kEventMaskAll);
    // The interrupted program's clicks are saved with the state and come back with it; the pop-up
    // must not take them for its own.
    mouse_take_click(e);
}

void mouse_restore_driver(Engine& e, uint16_t buffer) {
    if (present(e)) direct(e, kRestoreState, e.ds, buffer);
}

void mouse_set_position(Engine& e, uint16_t column, uint16_t row) {
    if (!present(e)) return;
    services::Regs& r = e.g.services.regs;
    r.cx = uint16_t(column * kPixelsPerCell);
    r.dx = uint16_t(row * kPixelsPerCell);
    call(e, kSetPosition);
}

void mouse_set_range(Engine& e, uint16_t first_column, uint16_t last_column, uint16_t first_row, uint16_t last_row) {
    if (!present(e)) return;
    services::Regs& r = e.g.services.regs;
    r.cx = uint16_t(first_column * kPixelsPerCell);
    r.dx = uint16_t(last_column * kPixelsPerCell);
    call(e, kHorizontalRange);
    r.cx = uint16_t(first_row * kPixelsPerCell);
    r.dx = uint16_t(last_row * kPixelsPerCell);
    call(e, kVerticalRange);
}

void mouse_set_pointer(Engine& e, uint8_t ch) {
    if (!present(e)) return;
    services::Regs& r = e.g.services.regs;
    r.bx = kSoftwarePointer;
    r.cx = ch ? kScreenMaskCharacter : kScreenMaskPlain;
    r.dx = uint16_t(kCursorMask + ch);
    call(e, kTextPointer);
}

uint16_t mouse_button_down(Engine& e) { return present(e) && e.g.mouse.state.mouse_buttons != 0 ? 1 : 0; }

uint16_t mouse_take_presses(Engine& e) {
    if (!present(e)) return 0;
    services::Regs& r = e.g.services.regs;
    uint16_t presses = 0;
    for (uint16_t button : {kLeftButton, kRightButton}) {
        r.bx = button;
        call(e, kPressData);
        presses = uint16_t(presses + r.bx);
    }
    return presses ? 1 : 0;
}

Click mouse_take_click(Engine& e) {
    Click click;
    if (!present(e)) return click;
    services::Regs& r = e.g.services.regs;
    for (uint16_t button : {kLeftButton, kRightButton}) {
        r.bx = button;
        call(e, kPressData);
        if (r.bx == 0) {
            r.bx = button;
            call(e, kReleaseData);
            continue;
        }
        click.buttons = uint16_t(click.buttons | (1u << button));
        click.press_col = uint16_t(r.cx / kPixelsPerCell);
        click.press_row = uint16_t(r.dx / kPixelsPerCell);
        r.bx = button;
        call(e, kReleaseData);
        click.release_col = uint16_t(r.cx / kPixelsPerCell);
        click.release_row = uint16_t(r.dx / kPixelsPerCell);
    }
    // A press that is still held is no quick click: the loop sees it held and tracks it.
    if (e.g.mouse.state.mouse_buttons != 0) click.buttons = 0;
    return click;
}

void mouse_wait_release(Engine& e) {
    if (!present(e)) return;
    // Only the event handler changes the buttons, so the wait sleeps until the next interrupt.
    while (e.g.mouse.state.mouse_buttons != 0) services::await_interrupt(e);
    mouse_take_click(e);
}

}  // namespace orvex::mouse
