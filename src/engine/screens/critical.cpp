// The critical-error stub, the device error box, break_exit and the two installers.
//
// The installers read and set vectors with DOS 35h and 25h issued directly, because the handler's
// segment is the code segment, not the data segment the register block supplies.
#include "engine/screens/critical.h"

#include "engine/mouse/driver_calls.h"
#include "pc/machine.h"
#include "engine/screens/pictures.h"
#include "engine/services/arena.h"
#include "engine/services/dos.h"
#include "engine/services/dos_calls.h"
#include "engine/screens/screens_engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/adapter.h"
#include "engine/video/screen_save.h"
#include "engine/video/text_output.h"
#include "engine/video/video_memory.h"
#include "engine/viewer/draw_line.h"

namespace orvex::screens {

namespace {

constexpr uint8_t kBoxAttr = 0x0F;
constexpr uint8_t kBlinkingLetterAttr = 0x8F;
constexpr uint16_t kLettersRow = 13, kRetryLetterColumn = 49, kCancelLetterColumn = 54;
constexpr uint8_t kLowerCaseBit = 0x20;
constexpr uint8_t kRetryKey = 'r', kCancelKey = 'c';
constexpr uint8_t kDos3 = 3;
constexpr uint8_t kErrorCodeMask = 0xFF;

// A routine at cs:offset that runs `work` on the engine whose segments it was registered with.
template <class Work>
void register_routine(Engine& e, uint16_t offset, const char* name, Work work) {
    e.m.add_routine(pc::FarAddress{e.cs, offset}, name, [registered = Engine(e), work](pc::Machine&, pc::Cpu& cpu) {
        Engine engine = registered;
        work(engine, cpu);
    });
}

void register_stub(Engine& e) {
    register_routine(e, kCriticalStubOffset, "Orvex critical-error stub", [](Engine& engine, pc::Cpu& cpu) {
        // Only AL changes; every other register goes back to DOS as it came.
        cpu.set_al(critical_error_stub(engine, cpu.ax, cpu.di));
    });
}

// DOS 35h and 25h through the typed calls, with a vector as the kernel stores it.
services::Vector get_vector(Engine& e, uint8_t n) {
    const pc::FarAddress a = services::get_vector(e, n);
    return {a.offset, a.segment};
}

// Interrupt n to cs:offset.
void set_vector(Engine& e, uint8_t n, uint16_t offset) { services::set_vector(e, n, {e.cs, offset}); }

// Where a box stands on the screen, for copying the cells beneath it aside and back.
struct BoxArea {
    uint16_t first_row, column, cells, lines;
    uint16_t save_bytes() const { return uint16_t(cells * lines * 2); }
};
constexpr BoxArea kDeviceErrorArea{kBoxFirstRow, kBoxColumn, kBoxCells, kDeviceErrorLines};
constexpr uint16_t kFormatBoxRow = 9, kFormatBoxColumn = 10, kFormatBoxPad = 2;
constexpr BoxArea kFormatErrorArea{kFormatBoxRow, kFormatBoxColumn, kFormatErrorWidth + 2 * kFormatBoxPad,
                                   kFormatErrorLines};
constexpr uint16_t kFormatMessageLine = 2, kFormatMessageIndent = 2;  // the frame and one blank

enum class CopyDirection { from_video, to_video };

// Copies the rows under the box between video memory and the save block at `save`. The pointer is
// hidden meanwhile, so that its image is neither saved nor left behind.
void copy_box_cells(Engine& e, const BoxArea& box, uint16_t save, CopyDirection direction) {
    mouse::hide_pointer(e);
    for (uint16_t k = 0; k < box.lines; ++k) {
        const uint16_t screen = uint16_t((box.first_row + k) * video::kRowBytes + box.column * 2);
        const uint16_t saved = uint16_t(save + k * box.cells * 2);
        if (direction == CopyDirection::from_video)
            video::copy_from_video(e, screen, saved, uint16_t(box.cells * 2));
        else
            video::copy_to_video(e, screen, saved, uint16_t(box.cells * 2));
    }
    mouse::show_pointer(e);
}

}  // namespace

uint16_t device_error_box_routine(Engine& e) {
    register_routine(e, kDeviceErrorBoxOffset, "Orvex device error box",
                     [](Engine& engine, pc::Cpu& cpu) { cpu.ax = device_error_box(engine); });
    return kDeviceErrorBoxOffset;
}

uint16_t format_error_box_routine(Engine& e) {
    register_routine(e, kFormatErrorBoxOffset, "Orvex format error box",
                     [](Engine& engine, pc::Cpu&) { format_error_box(engine); });
    return kFormatErrorBoxOffset;
}

uint16_t break_exit_routine(Engine& e) {
    register_routine(e, kBreakExitOffset, "Orvex break exit", [](Engine& engine, pc::Cpu&) { break_exit(engine); });
    return kBreakExitOffset;
}

void set_break_handler(Engine& e, uint16_t routine) {
    e.handlers.prev_break = get_vector(e, kIntBreak);
    set_vector(e, kIntBreak, routine);
}

void set_critical_routine(Engine& e, uint16_t routine) {
    e.handlers.critical_routine = routine;
    register_stub(e);
    e.handlers.prev_critical = get_vector(e, kIntCritical);
    set_vector(e, kIntCritical, kCriticalStubOffset);
}

uint8_t critical_error_stub(Engine& e, uint16_t ax, uint16_t di) {
    const uint16_t routine = e.handlers.critical_routine;
    if (routine) {
        pc::Cpu cpu;
        cpu.ax = ax;
        cpu.di = di;
        cpu.ds = cpu.es = e.ds;
        e.m.far_call(pc::FarAddress{e.cs, routine}, cpu);
        if (cpu.ax == 1) return kAnswerRetry;
    }
    // A code of 0 (write-protected disk) cannot be told from no error by dos_call: such a call fails
    // only through DOS's own report, and under DOS 2, which is answered ignore, it counts as done.
    e.g.services.crit_error_code = uint16_t(di & kErrorCodeMask);
    const uint8_t major = uint8_t(e.dos_version);
    return major >= kDos3 ? kAnswerFail : kAnswerIgnore;
}

uint16_t device_error_box(Engine& e) {
    services::beep(e);
    const uint16_t save = services::mem_alloc(e, kBoxSaveBytes);
    if (!save) {
        services::beep(e);
        return 0;
    }
    video::ensure_video(e);

    copy_box_cells(e, kDeviceErrorArea, save, CopyDirection::from_video);
    for (uint16_t k = 0; k < kDeviceErrorLines; ++k)
        viewer::draw_line(e, device_error_picture[k], uint16_t(kBoxFirstRow + k), kBoxColumn, kBoxAttr, kBoxPad);
    video::set_attr_run(e, kLettersRow, kRetryLetterColumn, 1, kBlinkingLetterAttr);
    video::set_attr_run(e, kLettersRow, kCancelLetterColumn, 1, kBlinkingLetterAttr);

    uint8_t answer = 0;
    for (;;) {
        const services::KeyCode k = services::read_key(e);
        // Extended keys (negative codes) never match, whatever their low byte.
        if (k > 0) {
            answer = uint8_t(uint8_t(k) | kLowerCaseBit);
            if (answer == kRetryKey || answer == kCancelKey) break;
        }
        services::beep(e);
    }

    copy_box_cells(e, kDeviceErrorArea, save, CopyDirection::to_video);
    services::mem_release(e, save);
    return answer == kRetryKey ? 1 : 0;
}

void format_error_box(Engine& e) {
    const database::ColourSet& c = e.g.database.colours;
    video::ensure_video(e);
    const uint16_t save = services::mem_alloc(e, kFormatErrorArea.save_bytes());
    if (save) copy_box_cells(e, kFormatErrorArea, save, CopyDirection::from_video);
    mouse::hide_pointer(e);
    for (uint16_t k = 0; k < kFormatErrorLines; ++k)
        viewer::draw_line(e, format_error_picture[k], uint16_t(kFormatBoxRow + k), kFormatBoxColumn, c.cursor_attr,
                          kFormatBoxPad);
    // The message as the loader prints it, without its line breaks.
    char text[sizeof e.g.database.format_message];
    size_t n = 0;
    for (const char ch : e.g.database.format_message)
        if (ch != '\r' && ch != '\n' && ch != 0 && n + 1 < sizeof text) text[n++] = ch;
    text[n] = 0;
    video::put_string(e, text, uint16_t(kFormatBoxRow + kFormatMessageLine),
                      uint16_t(kFormatBoxColumn + kFormatBoxPad + kFormatMessageIndent), c.cursor_attr);
    mouse::show_pointer(e);

    services::read_key(e);

    if (save) {
        copy_box_cells(e, kFormatErrorArea, save, CopyDirection::to_video);
        services::mem_release(e, save);
    } else {
        for (uint16_t k = 0; k < kFormatErrorLines; ++k)
            viewer::draw_line(e, format_error_picture[0], uint16_t(kFormatBoxRow + k), kFormatBoxColumn, c.text_attr,
                              kFormatBoxPad);
    }
}

void break_exit(Engine& e) {
    mouse::mouse_reset_if_present(e);
    const uint16_t save = e.startup_screen;
    // Before the start-up screen copy exists (a break while a start-up message is printed) the screen
    // is left as it is: there is no saved cursor or colour to put back yet.
    if (save) {
        video::restore_cursor(e, save);
        const uint8_t attr = uint8_t(video::screen_save(e, save).border_attr);
        video::clear_screen(e, attr);
        video::set_border(e, attr);
    }
    services::terminate_program(e, 0);
}

}  // namespace orvex::screens
