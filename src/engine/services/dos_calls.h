// Typed DOS calls that return their results. Each works on a register record of its own instead of
// the shared register block, because the resident kernel and the critical-error routine issue them
// from interrupt context, nested inside another call's use of that block; nothing they return waits
// in the block for its caller to read later.
#pragma once

#include <cstdint>

#include "pc/memory.h"

namespace orvex::services {
struct Engine;
}

namespace orvex::services {

// DOS 30h: AX, the major version in the low byte and the minor in the high byte.
uint16_t dos_version(Engine& e);
// Int 20h, the way out of a program under DOS 1. Does not return.
[[noreturn]] void terminate_dos1(Engine& e);
// DOS 35h: the vector of interrupt n.
pc::FarAddress get_vector(Engine& e, uint8_t n);
// DOS 25h: interrupt n to `routine`.
void set_vector(Engine& e, uint8_t n, pc::FarAddress routine);
// DOS 2Fh and 1Ah: the disk transfer address.
pc::FarAddress get_dta(Engine& e);
void set_dta(Engine& e, pc::FarAddress dta);
// DOS 34h: the address of DOS's InDOS byte.
pc::FarAddress indos_address(Engine& e);
// DOS 4Ah: the block at `segment` to `paragraphs`; false when DOS refused.
bool resize_block(Engine& e, uint16_t segment, uint16_t paragraphs);
// DOS 49h: frees the block at `segment`; false when DOS refused.
bool free_block(Engine& e, uint16_t segment);
// DOS 4Bh 00h: loads and runs the program named at `path` with the parameter block at `block` (both
// offsets in the data segment) and returns when it has ended; false when DOS refused to start it.
bool load_and_execute(Engine& e, uint16_t path, uint16_t block);
// DOS 31h: ends the program and keeps `paragraphs` of its block. Does not return.
[[noreturn]] void keep_process(Engine& e, uint8_t code, uint16_t paragraphs);

// The answer to the multiplex presence check of a resident engine (int 2Fh, AX = EE00h).
struct ResidentAnswer {
    bool present = false;  // AX came back as 00FFh
    uint16_t resume_scan = 0, lookup_scan = 0, shift_mask = 0;
};
ResidentAnswer ask_resident_copy(Engine& e);

// The context LINUX.COM gives a pop-up over it (wire/shell_context.h) into the block at data-segment
// offset `block` (wire::kShellContextSize bytes). False when no program answers the function: the
// block is then left as it was.
bool read_shell_context(Engine& e, uint16_t block);

}  // namespace orvex::services
