// The int 33h dispatcher and the IRQ 12 routine of the mouse driver.
//
// Registers are decoded here and handed to typed operations on the driver's state (state.h); the
// pointer's drawing is in pointer.cpp. Position follows the host's pointer absolutely: each hardware
// report is an absolute pixel position, clamped to the range, and its difference from the previous
// report is the motion, counted in mickeys at the mickey/pixel ratio.
#include "pc/mouse/driver.h"

#include <algorithm>
#include <cstdio>

#include "pc/interrupts.h"
#include "pc/machine.h"
#include "pc/mouse/functions.h"
#include "pc/mouse/pointer.h"
#include "pc/mouse/state.h"

namespace pc::mouse {

namespace {

constexpr uint8_t kMouseLineOnSlave = 0x10;  // IRQ 12
constexpr uint8_t kCascadeLine = 0x04;       // IRQ 2

constexpr uint16_t kButtonCount = 2;       // what reset reports: a two-button mouse
constexpr uint16_t kDefaultScreenMask = 0x77FF, kDefaultCursorMask = 0x7700;
constexpr uint16_t kDefaultMickeysX = 8, kDefaultMickeysY = 16;
constexpr uint16_t kDefaultSpeed = 50;
constexpr uint16_t kDriverVersion = 0x0820;  // 8.20, BCD in BH.BL
constexpr uint8_t kMouseTypePs2 = 4;

// Condition bits, as the user routine receives them in AX and the event mask selects them.
constexpr uint16_t kMoved = 0x01;
constexpr uint16_t kPressedBit[kButtons] = {0x02, 0x08, 0x20};
constexpr uint16_t kReleasedBit[kButtons] = {0x04, 0x10, 0x40};

PointerState& state_of(Machine& m) { return DriverData::at(m.memory()).state; }

// In text modes the driver keeps positions on cell boundaries, as DOS drivers do.
void clamp_position(Machine& m, PointerState& s) {
    ScreenGeometry g = current_screen(m);
    s.x = int16_t(std::clamp<int>(s.x, s.min_x, s.max_x));
    s.y = int16_t(std::clamp<int>(s.y, s.min_y, s.max_y));
    if (g.text) {
        s.x = int16_t(s.x - s.x % g.cell_width);
        s.y = int16_t(s.y - s.y % 8);
    }
}

void reset(Machine& m) {
    PointerState& s = state_of(m);
    erase_pointer(m, s);
    ScreenGeometry g = current_screen(m);
    s = PointerState{};
    s.min_x = 0;
    s.max_x = int16_t(g.width - 1);
    s.min_y = 0;
    s.max_y = int16_t(g.height - 1);
    s.x = int16_t(g.width / 2);
    s.y = int16_t(g.height / 2);
    clamp_position(m, s);
    s.hide_counter = -1;
    s.screen_mask = kDefaultScreenMask;
    s.cursor_mask = kDefaultCursorMask;
    s.mickeys_x = kDefaultMickeysX;
    s.mickeys_y = kDefaultMickeysY;
    s.speed_x = s.speed_y = s.double_speed = kDefaultSpeed;
}

void show(Machine& m) {
    PointerState& s = state_of(m);
    if (s.hide_counter < 0) ++s.hide_counter;
    draw_pointer(m, s);
}

void hide(Machine& m) {
    PointerState& s = state_of(m);
    if (s.hide_counter > INT16_MIN) --s.hide_counter;
    erase_pointer(m, s);
}

void set_position(Machine& m, int16_t x, int16_t y) {
    PointerState& s = state_of(m);
    s.x = x;
    s.y = y;
    clamp_position(m, s);
    redraw_pointer(m, s);
}

void set_range(Machine& m, bool horizontal, int16_t a, int16_t b) {
    PointerState& s = state_of(m);
    if (horizontal) {
        s.min_x = std::min(a, b);
        s.max_x = std::max(a, b);
    } else {
        s.min_y = std::min(a, b);
        s.max_y = std::max(a, b);
    }
    clamp_position(m, s);
    redraw_pointer(m, s);
}

void set_text_pointer(Machine& m, uint16_t type, uint16_t screen_mask, uint16_t cursor_mask) {
    PointerState& s = state_of(m);
    erase_pointer(m, s);
    // A hardware cursor (type 1) is given in scan lines; it is shown as the default software pointer.
    s.cursor_type = type == 1 ? 1 : 0;
    s.screen_mask = type == 1 ? kDefaultScreenMask : screen_mask;
    s.cursor_mask = type == 1 ? kDefaultCursorMask : cursor_mask;
    draw_pointer(m, s);
}

// Function 05h or 06h for `button` (0 left, 1 right, 2 middle): AX buttons down, BX the count since
// the last call (then cleared), CX/DX the position at the last such event.
void button_data(Machine& m, Cpu& cpu, bool press) {
    DriverData& d = DriverData::at(m.memory());
    PointerState& s = d.state;
    cpu.ax = d.buttons;
    if (cpu.bx >= kButtons) {
        cpu.bx = cpu.cx = cpu.dx = 0;
        return;
    }
    int b = cpu.bx;
    if (press) {
        cpu.bx = s.press_count[b];
        cpu.cx = uint16_t(s.press_x[b]);
        cpu.dx = uint16_t(s.press_y[b]);
        s.press_count[b] = 0;
    } else {
        cpu.bx = s.release_count[b];
        cpu.cx = uint16_t(s.release_x[b]);
        cpu.dx = uint16_t(s.release_y[b]);
        s.release_count[b] = 0;
    }
}

// Makes a state read from a program's buffer safe to act on: ranges ordered, position inside them, a
// hide counter of at most 0, and a drawn image only where video memory can be.
void sanitise(Machine& m, PointerState& s) {
    int16_t lo = std::min(s.min_x, s.max_x), hi = std::max(s.min_x, s.max_x);
    s.min_x = lo;
    s.max_x = hi;
    lo = std::min(s.min_y, s.max_y);
    hi = std::max(s.min_y, s.max_y);
    s.min_y = lo;
    s.max_y = hi;
    clamp_position(m, s);
    if (s.hide_counter > 0) s.hide_counter = 0;
    if (s.cursor_type > 1) s.cursor_type = 0;
    bool video = s.drawn_segment == 0xB000 || s.drawn_segment == 0xB800;
    if (s.drawn && (!video || s.drawn_offset >= 0x7FFF || s.drawn_offset % 2 || s.hide_counter != 0)) s.drawn = 0;
    if (s.drawn > 1) s.drawn = 1;
    if (s.wheel_api > 1) s.wheel_api = 1;
}

void restore_state(Machine& m, uint32_t from) {
    PointerState& s = state_of(m);
    erase_pointer(m, s);
    PointerState loaded;
    m.memory().copy_out(from, &loaded, sizeof loaded);
    sanitise(m, loaded);
    s = loaded;
    // A state saved with the pointer drawn says that its image is on the screen the program put back;
    // one saved shown but not drawn (in another mode) gets it drawn now.
    draw_pointer(m, s);
}

[[noreturn]] void unknown_function(Machine& m, const Cpu& cpu) {
    char b[80];
    std::snprintf(b, sizeof b, "int 33h with AX=%04Xh: the mouse driver has no such function", cpu.ax);
    m.fault(b);
}

void int33(Machine& m, Cpu& cpu) {
    DriverData& d = DriverData::at(m.memory());
    PointerState& s = d.state;
    switch (cpu.ax) {
    case kReset:  // 00h reset driver and read status
    case kSoftwareReset:  // 21h software reset
        reset(m);
        cpu.ax = kResetAnswer;
        cpu.bx = kButtonCount;
        break;
    case kShow: show(m); break;  // 01h show pointer
    case kHide: hide(m); break;  // 02h hide pointer
    case kGetPosition:  // 03h position and buttons, and in BH the wheel's steps once asked for
        cpu.bx = d.buttons;
        if (s.wheel_api) {
            cpu.bx = uint16_t(cpu.bx | uint16_t(uint8_t(int8_t(d.wheel))) << 8);
            d.wheel = 0;
        }
        cpu.cx = uint16_t(s.x);
        cpu.dx = uint16_t(s.y);
        break;
    case kSetPosition: set_position(m, int16_t(cpu.cx), int16_t(cpu.dx)); break;  // 04h
    case kPressData: button_data(m, cpu, true); break;                              // 05h
    case kReleaseData: button_data(m, cpu, false); break;                           // 06h
    case kHorizontalRange: set_range(m, true, int16_t(cpu.cx), int16_t(cpu.dx)); break;   // 07h
    case kVerticalRange: set_range(m, false, int16_t(cpu.cx), int16_t(cpu.dx)); break;    // 08h
    case kTextPointer: set_text_pointer(m, cpu.bx, cpu.cx, cpu.dx); break;               // 0Ah
    case kMotionCounters:  // 0Bh mickeys since the last call
        cpu.cx = uint16_t(s.motion_x);
        cpu.dx = uint16_t(s.motion_y);
        s.motion_x = s.motion_y = 0;
        break;
    case kSetRoutine:  // 0Ch event mask and user routine
        s.event_mask = cpu.cx;
        s.routine_offset = cpu.dx;
        s.routine_segment = cpu.es;
        break;
    case kMickeyRatio:  // 0Fh mickeys per 8 pixels
        s.mickeys_x = cpu.cx;
        s.mickeys_y = cpu.dx;
        break;
    case kSwapRoutine: {  // 14h exchange user routines
        uint16_t mask = s.event_mask, offset = s.routine_offset, segment = s.routine_segment;
        s.event_mask = cpu.cx;
        s.routine_offset = cpu.dx;
        s.routine_segment = cpu.es;
        cpu.cx = mask;
        cpu.dx = offset;
        cpu.es = segment;
        break;
    }
    case kStateSize: cpu.bx = sizeof(PointerState); break;  // 15h
    case kSaveState:  // 16h save the driver's state at ES:DX
        m.memory().copy_in(linear(cpu.es, cpu.dx), &s, sizeof s);
        break;
    case kRestoreState: restore_state(m, linear(cpu.es, cpu.dx)); break;  // 17h
    case kWheelApi:  // 11h the wheel: asked for from now on
        s.wheel_api = 1;
        d.wheel = 0;
        d.wheel_level = uint16_t(m.interrupt_frames().size());
        cpu.ax = kWheelApiAnswer;
        cpu.bx = 0;
        cpu.cx = kWheelPresent;
        break;
    case kSetSensitivity:  // 1Ah
        s.speed_x = cpu.bx;
        s.speed_y = cpu.cx;
        s.double_speed = cpu.dx;
        break;
    case kGetSensitivity:  // 1Bh
        cpu.bx = s.speed_x;
        cpu.cx = s.speed_y;
        cpu.dx = s.double_speed;
        break;
    case kVersion:  // 24h driver version, mouse type and IRQ (0 for a PS/2 mouse)
        cpu.bx = kDriverVersion;
        cpu.set_ch(kMouseTypePs2);
        cpu.set_cl(0);
        break;
    default: unknown_function(m, cpu);
    }
}

int16_t mickeys(int pixels, uint16_t per_8_pixels) { return int16_t(pixels * int(per_8_pixels) / 8); }

// One hardware report: new position, motion, button transitions, the pointer redrawn, and the user
// routine called when the conditions meet its mask.
void take_report(Machine& m) {
    DriverData& d = DriverData::at(m.memory());
    PointerState& s = d.state;
    const Machine::MouseHardware& hw = m.mouse_hardware();

    uint16_t conditions = 0;
    int dx = hw.x - d.hardware_x, dy = hw.y - d.hardware_y;
    if (dx || dy) {
        conditions |= kMoved;
        int16_t mx = mickeys(dx, s.mickeys_x), my = mickeys(dy, s.mickeys_y);
        s.motion_x = int16_t(s.motion_x + mx);
        s.motion_y = int16_t(s.motion_y + my);
        s.raw_x = int16_t(s.raw_x + mx);
        s.raw_y = int16_t(s.raw_y + my);
        d.hardware_x = int16_t(hw.x);
        d.hardware_y = int16_t(hw.y);
        s.x = int16_t(std::clamp(hw.x, int(INT16_MIN), int(INT16_MAX)));
        s.y = int16_t(std::clamp(hw.y, int(INT16_MIN), int(INT16_MAX)));
        clamp_position(m, s);
        redraw_pointer(m, s);
    }

    // The wheel counts only for a program that asked for it; its steps are kept within BH's range.
    if (hw.wheel && s.wheel_api) d.wheel = int16_t(std::clamp(d.wheel + hw.wheel, int(INT8_MIN), int(INT8_MAX)));

    uint16_t buttons = uint16_t(hw.buttons & 0x07);
    for (int b = 0; b < kButtons; ++b) {
        bool was = d.buttons & (1u << b), is = buttons & (1u << b);
        if (is && !was) {
            conditions |= kPressedBit[b];
            ++s.press_count[b];
            s.press_x[b] = s.x;
            s.press_y[b] = s.y;
        } else if (was && !is) {
            conditions |= kReleasedBit[b];
            ++s.release_count[b];
            s.release_x[b] = s.x;
            s.release_y[b] = s.y;
        }
    }
    d.buttons = buttons;

    FarAddress routine{s.routine_segment, s.routine_offset};
    if ((conditions & s.event_mask) && !routine.is_null()) {
        Cpu cpu;
        cpu.ax = conditions;
        cpu.bx = buttons;
        cpu.cx = uint16_t(s.x);
        cpu.dx = uint16_t(s.y);
        cpu.si = uint16_t(s.raw_x);
        cpu.di = uint16_t(s.raw_y);
        cpu.ds = cpu.es = kDriverSegment;
        m.far_call(routine, cpu);
    }
}

void irq12(Machine& m, Cpu&) {
    if (m.take_mouse_report()) take_report(m);
    m.out8(kPicSlaveCommand, kNonSpecificEoi);
    m.out8(kPicMasterCommand, kNonSpecificEoi);
}

}  // namespace

void install(Machine& m) {
    DriverData& d = DriverData::at(m.memory());
    d = DriverData{};
    d.hardware_x = int16_t(m.mouse_hardware().x);
    d.hardware_y = int16_t(m.mouse_hardware().y);
    d.buttons = uint16_t(m.mouse_hardware().buttons & 0x07);
    m.add_routine({kDriverSegment, kInt33Offset}, "mouse driver int 33h", int33);
    m.add_routine({kDriverSegment, kIrqOffset}, "mouse driver IRQ 12", irq12);
    m.set_vector(kIntMouse, {kDriverSegment, kInt33Offset});
    m.set_vector(Machine::irq_vector(kMouseIrq), {kDriverSegment, kIrqOffset});
    reset(m);
    m.out8(kPicSlaveData, uint8_t(m.in8(kPicSlaveData) & ~kMouseLineOnSlave));
    m.out8(kPicMasterData, uint8_t(m.in8(kPicMasterData) & ~kCascadeLine));
}

bool wheel_reports(Machine& m) {
    if (m.vector(kIntMouse) != FarAddress{kDriverSegment, kInt33Offset} || !m.has_routine({kDriverSegment, kIrqOffset}))
        return false;
    const DriverData& d = DriverData::at(m.memory());
    if (!d.state.wheel_api) return false;
    // A program running inside a hardware interrupt over the one that asked (a pop-up that borrowed
    // the driver) reads no wheel steps: it is given the arrow keys.
    const auto& frames = m.interrupt_frames();
    for (size_t i = d.wheel_level; i < frames.size(); ++i)
        if (frames[i].irq >= 0) return false;
    return true;
}

void install_absent(Machine& m) {
    m.add_routine({kDriverSegment, kInt33Offset}, "no mouse driver (IRET)", [](Machine&, Cpu&) {});
    m.set_vector(kIntMouse, {kDriverSegment, kInt33Offset});
}

}  // namespace pc::mouse
