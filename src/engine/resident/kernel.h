// The resident kernel: installation (go_resident with shrink_to_resident), the seven interrupt
// routines that watch for trigger keystrokes and multiplex requests and decide when a pop-up is safe
// (timer, keyboard, BIOS disk, the two absolute-disk services, DOS idle, multiplex), and the hooking
// and unhooking of their vectors, which the child-shell mode reuses.
//
// The routines stand at fixed offsets of the engine's code segment and are registered with the data
// segment they serve, so that each reaches ResidentState first. A pop-up runs inside the timer,
// keyboard or idle interrupt that started it (popup.h).
#pragma once

#include <cstdint>

#include "pc/cpu.h"
#include "engine/resident/resident_globals.h"
#include "pc/interrupts.h"
#include "wire/multiplex.h"

namespace pc {
class Machine;
}

namespace orvex::resident {
struct Engine;
}

namespace orvex::resident {

// Where the kernel's routines stand in the engine's code segment (beside the mouse event handler at
// 0F00h and the critical-error routines at 0F10h-0F30h).
constexpr uint16_t kTimerHandlerOffset = 0x0F40;
constexpr uint16_t kKeyboardHandlerOffset = 0x0F50;
constexpr uint16_t kDiskHandlerOffset = 0x0F60;
constexpr uint16_t kAbsReadHandlerOffset = 0x0F70;
constexpr uint16_t kAbsWriteHandlerOffset = 0x0F80;
constexpr uint16_t kIdleHandlerOffset = 0x0F90;
constexpr uint16_t kMultiplexHandlerOffset = 0x0FA0;
constexpr uint16_t kIgnoreBreakOffset = 0x0FB0;
constexpr uint16_t kSwallowCtrlBreakOffset = 0x0FC0;

// The kernel hooks the keyboard's hardware interrupt (09h) as kIntKeyboard, the BIOS service (16h) as
// kIntKeyboardBios.
using pc::kIntAbsRead, pc::kIntAbsWrite, pc::kIntCtrlBreak, pc::kIntDisk, pc::kIntIdle, pc::kIntMultiplex, pc::kIntTimer;
constexpr uint8_t kIntKeyboard = pc::kIntKeyboardHardware, kIntKeyboardBios = pc::kIntKeyboard;

// The multiplex interface: AH = EEh; AL 00h presence, 01h-05h requests, 06h the report routine of
// the next request; others answer 0001h (wire/multiplex.h).
namespace mpx = wire::multiplex;
constexpr uint8_t kMultiplexId = mpx::kFunction;
constexpr uint8_t kMultiplexPresence = mpx::kPresence, kMultiplexTopicName = mpx::kTopicName;
constexpr uint8_t kMultiplexTopicNumber = mpx::kTopicNumber, kMultiplexBlock = mpx::kBlock;
constexpr uint8_t kMultiplexLookup = mpx::kLookup, kMultiplexResume = mpx::kResume, kMultiplexReportTo = mpx::kReportTo;
constexpr uint16_t kPresentAnswer = mpx::kPresent, kUnknownRequestAnswer = mpx::kUnknown;

// Copies trigger_keys into the kernel, keeps PSP, code, data and the trimmed main arena (freeing
// the environment), hooks the seven vectors and ends with DOS keep-process, exit code 0. The caller
// has closed the database, released its buffers and the start-up screen, and trimmed the heap.
[[noreturn]] void go_resident(Engine& e);

// Opens the start-up arena, computes resident_paragraphs (the main arena's limit rounded up, plus
// the PSP and code), shrinks the program's block to it and, with `free_environment`, frees the
// environment block.
void shrink_to_resident(Engine& e, bool free_environment);

// Registers the kernel's routines, records own_dta, base_keyboard_bios and indos_flag, and points the
// seven vectors at the routines (previous values into ResidentState). busy and disk_busy become 0.
void install_kernel(Engine& e);
// Puts the seven vectors back from ResidentState, in the order they were hooked.
void unhook_resident_vectors(Engine& e);

// The interrupt routines' work, given the machine's register record of the interrupt.
void keyboard_handler(Engine& e, pc::Cpu& cpu);
void timer_handler(Engine& e, pc::Cpu& cpu);
void idle_handler(Engine& e, pc::Cpu& cpu);
void disk_handler(Engine& e, pc::Cpu& cpu);
void abs_disk_handler(Engine& e, pc::Cpu& cpu, Vector previous);
void multiplex_handler(Engine& e, pc::Cpu& cpu);

// The InDOS byte as it stands now (0 before installation).
uint8_t indos(Engine& e);

}  // namespace orvex::resident
