// LINUX.COM's multiplex function: what the user is doing in the Linux shell under the pop-up.
//
// LINUX.COM hooks interrupt 2Fh with a function number of its own while it runs, so that the engine's
// look-up, popping up over it, can ask for more than the word under the cursor: the command line
// around the cursor (the shell's input as the screen shows it, from where the shell's prompt ended)
// and the program in the foreground of the child's terminal. Any other program leaves the function
// unanswered, and the engine then looks up the word under the cursor as it always did.
//
//   AX = EC00h        presence: AX = 00FFh when LINUX.COM answers.
//   AX = EC01h        context: ES:DI points at kShellContextSize bytes that are filled with a
//                     ShellContextBlock; AX = 0000h when filled, anything else when not.
//
// Header only, and it includes nothing of the engine or the host: both sides include it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wire {

constexpr uint8_t kShellContextFunction = 0xEC;
constexpr uint8_t kShellContextPresence = 0x00, kShellContextRead = 0x01;
constexpr uint16_t kShellContextPresent = 0x00FF, kShellContextFilled = 0x0000;

constexpr uint8_t kShellInForeground = 0x01;  // flags: the shell itself reads the terminal

constexpr size_t kShellProgramSize = 16;  // NUL-terminated, ASCII
constexpr size_t kShellLineSize = 240;    // NUL-terminated, code page 437

// The block as it lies in the caller's memory, byte for byte.
struct ShellContextBlock {
    uint8_t flags;
    uint8_t cursor;       // index of the cursor in `line` (may equal its length: just after it)
    uint8_t line_length;  // bytes of `line` before its NUL
    uint8_t reserved;
    char program[kShellProgramSize];  // the foreground program's name ("less"), "" when unknown
    char line[kShellLineSize];        // the command line the cursor is on
};
static_assert(offsetof(ShellContextBlock, program) == 4);
static_assert(offsetof(ShellContextBlock, line) == 20);
constexpr size_t kShellContextSize = sizeof(ShellContextBlock);
static_assert(kShellContextSize == 260);

}  // namespace wire
