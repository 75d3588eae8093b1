// The globals of the resident subsystem, one record in the data segment (services/engine.h).
//
// ResidentState is what the kernel's interrupt routines share: the trigger keys they compare, the
// guards that decide when a pop-up is safe, the vectors found at installation and those of the
// interrupted program held during a pop-up, and the fields of the child-shell mode. The routines are
// registered with the data segment they serve, so each reaches this record before it touches anything
// of the interrupted program. Beside it lie the two words a multiplex request or a trigger hands to
// the pop-up session: popup_request and request_ptr.
#pragma once

#include <cstdint>

#include "engine/services/services_globals.h"
#include "wire/multiplex.h"

namespace orvex::resident {

// An interrupt vector or any far address as stored: offset, then segment.
using services::Vector;
static_assert(sizeof(Vector) == 4);

// A stack position as the kernel records it: pointer, then segment. The virtual PC has no stack
// register; an interrupted program's frames lie on the host's stack below the pop-up's, so the kernel
// keeps the depth of the machine's interrupt activations as the pointer word (see popup.cpp).
struct StackPosition {
    uint16_t pointer = 0;
    uint16_t segment = 0;
};
static_assert(sizeof(StackPosition) == 4);

constexpr uint16_t kBlankFcbSize = 24;
constexpr uint16_t kExecBlockSize = 14;

struct ResidentState {
    uint8_t busy = 0;              // 1 while a pop-up runs, and for good once shell mode has ended
    uint16_t trigger_scan1 = 0x23; // resume key (H); only the low byte is compared
    uint16_t trigger_scan2 = 0x26; // look-up key (L)
    uint16_t trigger_shift = 0x08; // shift state that must accompany a trigger (Alt)
    uint8_t disk_busy = 0;         // BIOS and absolute disk calls in progress
    uint8_t popup_pending = 0;     // a pop-up waits for a safe moment
    Vector indos_flag;             // DOS's InDOS byte (function 34h)
    Vector prev_timer;             // the seven vectors as found at installation
    Vector prev_keyboard;
    Vector prev_disk;
    Vector base_keyboard_bios;     // int 16h as found at installation: the session reads keys there
    Vector prev_break;             // int 23h as found when it was last replaced
    Vector prev_critical;          // int 24h likewise
    Vector prev_abs_read;
    Vector prev_abs_write;
    Vector prev_idle;
    Vector prev_multiplex;
    Vector app_keyboard_bios;      // the interrupted program's int 16h, held during a pop-up
    Vector app_keyboard;           // its int 09h
    Vector app_dta;                // its disk transfer address
    Vector app_ctrl_break;         // its int 1Bh (the BIOS's Ctrl-Break hook, DOS's by default)
    Vector own_dta;                // the engine's own, recorded at installation
    StackPosition own_stack;       // where every pop-up starts
    StackPosition app_stack;       // the interrupted program's position, held during a pop-up
    uint16_t resident_paragraphs = 0;  // the memory block kept, from the PSP
    // Offset in the engine's code segment of the routine critical_error_stub consults; 0 for none.
    uint16_t critical_routine = 0;
    // Child-shell mode (/X).
    uint8_t shell_failed = 0;      // DOS refused to load and run the shell
    StackPosition shell_stack;     // the engine's position across the load-and-execute call
    uint8_t blank_fcb[kBlankFcbSize] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    Vector shell_path;             // the shell's path name in the data segment
    uint8_t exec_block[kExecBlockSize] = {};  // environment word, tail, FCB 1, FCB 2
};

// What the next pop-up is to do (popup_request): a trigger's scan code, or one of these for a
// multiplex request. Trigger scan codes are 1-99, so they never meet these.
constexpr uint16_t kRequestTopicName = 0xF0;    // request 01h: the topic named at request_ptr
constexpr uint16_t kRequestTopicNumber = 0xF1;  // request 02h: topic number = request_ptr's offset
constexpr uint16_t kRequestBlock = 0xF2;        // request 03h: a PopupRequestBlock at request_ptr
constexpr uint16_t kRequestLookup = 0xF3;       // request 04h: as the look-up trigger
constexpr uint16_t kRequestResume = 0xF4;       // request 05h: as the resume trigger

// The parameter block of multiplex request 03h, in the caller's memory.
using wire::multiplex::PopupRequestBlock;

struct ResidentGlobals {
    ResidentState state;
    uint16_t popup_request = 0;  // set by a trigger or a request, back to 0 when a pop-up ends
    Vector request_ptr;          // the argument of a multiplex request (segment 0 for request 02h)
    Vector report_routine;       // multiplex 06h: where the next request's pop-up reports its outcome
    Vector request_report;       // the routine of the request waiting (taken from report_routine)
    Vector report_to;            // the routine the running pop-up has still to report to
    uint16_t popup_screen = 0;   // the pop-up's ScreenSave block, 0 outside a pop-up
    uint16_t popup_mouse = 0;    // the pop-up's mouse-state block, 0 outside a pop-up or without a mouse
    uint32_t popups = 0;         // pop-ups entered since installation
    char request_name[80] = {};  // a manual name taken from a request block
    char shell_program[76] = {};  // /X: the shell's path, COMSPEC's value (75 characters and a NUL)
};

}  // namespace orvex::resident
