// The engine's interface to the DOS mouse driver (int 33h): reset, the pointer, the event handler
// that fills MouseState, lending the driver during a pop-up, and the waits on the buttons. Every call
// does nothing when no mouse is present.
#pragma once

#include <cstdint>

#include "engine/mouse/mouse_globals.h"
#include "pc/interrupts.h"

namespace pc {
class Machine;
struct Cpu;
}

namespace orvex::mouse {
struct Engine;
}

namespace orvex::mouse {

using pc::kIntMouse;
constexpr uint16_t kEventMaskAll = 0x1F;  // movement, left press and release, right press and release
// Where the event handler stands in the program's code segment.
constexpr uint16_t kEventHandlerOffset = 0x0F00;

// The pointer characters of the feedback (0: the plain inverted cell).
constexpr uint8_t kPointerPlain = 0x00;
constexpr uint8_t kPointerLeft = 0x1B, kPointerRight = 0x1A, kPointerUp = 0x18, kPointerDown = 0x19;
constexpr uint8_t kPointerTracked = 0xFB, kPointerRightButton = 0x7F, kPointerBothButtons = 0x3F;

// Sets mouse_present to 0, resets the driver (function 00h); mouse_present becomes 1 when it answers
// FFFFh.
void mouse_reset(Engine& e);
// Function 00h when a mouse is present; this also removes the program's handler from the driver.
void mouse_reset_if_present(Engine& e);

void show_pointer(Engine& e);  // function 01h
void hide_pointer(Engine& e);  // function 02h; the driver counts, so pairs nest

// Registers mouse_event_handler at cs:kEventHandlerOffset and gives it to the driver (function 0Ch)
// with `mask`.
void mouse_install(Engine& e, uint16_t mask);

// The driver's state size (function 15h, BX); 0 without a mouse.
uint16_t mouse_state_size(Engine& e);
// Saves the driver's state into `buffer` (an offset in the data segment, function 16h), then installs
// the handler with mask 1Fh.
void mouse_install_resident(Engine& e, uint16_t buffer);
// Puts the driver's state back from `buffer` (function 17h): the interrupted program's handler,
// pointer and position return with it.
void mouse_restore_driver(Engine& e, uint16_t buffer);

// Function 04h: the pointer to (column, row).
void mouse_set_position(Engine& e, uint16_t column, uint16_t row);
// Functions 07h and 08h: the pointer limited to the columns and rows given (inclusive).
void mouse_set_range(Engine& e, uint16_t first_column, uint16_t last_column, uint16_t first_row, uint16_t last_row);
// Function 0Ah: the software text pointer, the inverted cell alone (ch = 0) or with character ch.
void mouse_set_pointer(Engine& e, uint8_t ch);

// 1 when a mouse is present and a button is down.
uint16_t mouse_button_down(Engine& e);
// Waits until no button is down (at once without a mouse), then clears the driver's press and
// release counts: the click waited on is handled and must not be taken again as a quick one.
void mouse_wait_release(Engine& e);
// 1 when the left or the right button was pressed since the last call (function 05h for each
// button, which also clears the driver's counts); 0 without a mouse. A screen that looks at the
// buttons only now and then learns from it of a click that began and ended in between.
uint16_t mouse_take_presses(Engine& e);

// A click that the driver counted: the buttons pressed since the last look (bit 0 left, bit 1
// right; 0 for none), the cell of the last press and the cell of the last release.
struct Click {
    uint16_t buttons = 0;
    uint16_t press_col = 0, press_row = 0;
    uint16_t release_col = 0, release_row = 0;
};
// The presses and releases the driver counted since the last call (functions 05h and 06h for each
// button, which also clears its counts); no buttons without a mouse. An input loop that looks at the
// buttons only between its other work learns from it of a click that began and ended in between:
// such a click counts only when no button is down any more once the counts are taken.
Click mouse_take_click(Engine& e);

// The routine the driver calls at interrupt time with CX = x, DX = y and BX = buttons, for the
// program whose mouse state is `s`: stores the pointer's cell and the buttons and sets mouse_event.
void mouse_event_handler(MouseState& s, const pc::Cpu& cpu);

}  // namespace orvex::mouse
