// The engine's answers to DOS's two asynchronous interrupts: the critical-error stub on int 24h with
// the "Error with disk or printer" box that offers Retry and Cancel, and break_exit on int 23h, which
// ends an ordinary run cleanly on Ctrl-Break.
//
// The handlers are routines registered in the engine's code segment (at the offsets below, beside the
// mouse event handler at 0F00h), so that a vector can point at them and critical_routine can name one.
// A routine loads the data segment it was registered for, as any DOS handler loads its own DS.
// The pop-up side (ignore_break and re-pointing int 24h at every pop-up) belongs to the resident
// kernel, which reuses set_critical_routine's stub.
#pragma once

#include <cstdint>

#include "pc/interrupts.h"

namespace orvex::screens {
struct Engine;
}

namespace orvex::screens {

constexpr uint16_t kCriticalStubOffset = 0x0F10;
constexpr uint16_t kDeviceErrorBoxOffset = 0x0F20;
constexpr uint16_t kBreakExitOffset = 0x0F30;
constexpr uint16_t kFormatErrorBoxOffset = 0x0FD0;

using pc::kIntBreak;
using pc::kIntCritical;

// The answers a critical-error handler gives DOS in AL.
constexpr uint8_t kAnswerIgnore = 0, kAnswerRetry = 1, kAnswerFail = 3;

// The box: eight rows of 40 cells from row 8, column 20; its save buffer holds them.
constexpr uint16_t kBoxFirstRow = 8, kBoxColumn = 20, kBoxPad = 2, kBoxCells = 40;
constexpr uint16_t kBoxSaveBytes = 8 * kBoxCells * 2;

// Register device_error_box and break_exit as routines of the engine and return their code offsets,
// for set_critical_routine and set_break_handler.
uint16_t device_error_box_routine(Engine& e);
uint16_t break_exit_routine(Engine& e);
// Registers format_error_box as a routine and returns its code offset, for the database's
// format_box_routine.
uint16_t format_error_box_routine(Engine& e);

// Points int 23h (DOS 25h) at the routine at code offset `routine`; the vector found (DOS 35h) goes
// into prev_break.
void set_break_handler(Engine& e, uint16_t routine);

// Makes the routine at code offset `routine` the one critical_error_stub consults (0 for none) and
// points int 24h at the stub; the vector found goes into prev_critical.
void set_critical_routine(Engine& e, uint16_t routine);

// The stub's work, given DOS's AX (AH flags, AL drive) and DI (error code in the low byte): asks
// critical_routine, which answers 1 for retry; otherwise records the error code in crit_error_code
// and answers fail, or ignore under DOS 2, which has no fail. Returns the answer for AL.
uint8_t critical_error_stub(Engine& e, uint16_t ax, uint16_t di);

// Shows the box over the screen and waits for R or C (either case; every other key beeps), then puts
// the eight rows back exactly. Returns 1 for Retry, 0 for Cancel or when the 640-byte save buffer
// cannot be had (two beeps, no box). Uses the BIOS and video memory only, never DOS.
uint16_t device_error_box(Engine& e);

// The format message of a page that cannot be parsed, as a box of the dialogs' kind: rows 9-15,
// columns 10-68, in the cursor colour, over whatever is on the screen; waits for a key and puts the
// cells beneath back (without memory for them, the box is blanked in the text colour instead).
void format_error_box(Engine& e);

// Ctrl-Break in an ordinary run: resets the mouse, puts back the start-up cursor shape, clears the
// screen in the start-up screen's border colour with the cursor at the top left, and ends the program
// with exit code 0 (DOS 4Ch). Does not return.
[[noreturn]] void break_exit(Engine& e);

}  // namespace orvex::screens
