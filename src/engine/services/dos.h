// How the engine calls a service, and the DOS helpers every part of the engine uses.
//
// One way to call: a register record of the call's own (registers), issued by service (any
// interrupt) or by dos (int 21h, with the critical-error fold); every register comes back in the
// record, so that nothing waits in shared memory while an interrupt routine makes calls of its own in
// between. The register block's call_interrupt and dos_call, which the engine's older operations use,
// are built on the same two and fold the same way.
#pragma once

#include <cstdint>

#include "pc/cpu.h"
#include "pc/interrupts.h"

namespace orvex::services {
struct Engine;
}

namespace orvex::services {

// DOS functions (int 21h, AH) the engine calls.
constexpr uint8_t kDosPrint = 0x09;
constexpr uint8_t kDosInputStatus = 0x0B;
constexpr uint8_t kDosCurrentDrive = 0x19;
constexpr uint8_t kDosSetDta = 0x1A;
constexpr uint8_t kDosSetVector = 0x25;
constexpr uint8_t kDosGetDta = 0x2F;
constexpr uint8_t kDosVersion = 0x30;
constexpr uint8_t kDosKeep = 0x31;
constexpr uint8_t kDosInDosAddress = 0x34;
constexpr uint8_t kDosGetVector = 0x35;
constexpr uint8_t kDosCreate = 0x3C;
constexpr uint8_t kDosOpen = 0x3D;
constexpr uint8_t kDosClose = 0x3E;
constexpr uint8_t kDosRead = 0x3F;
constexpr uint8_t kDosWrite = 0x40;
constexpr uint8_t kDosSeek = 0x42;
constexpr uint8_t kDosIoctl = 0x44;
constexpr uint8_t kDosCurrentDirectory = 0x47;
constexpr uint8_t kDosFree = 0x49;
constexpr uint8_t kDosResize = 0x4A;
constexpr uint8_t kDosExec = 0x4B;
constexpr uint8_t kDosTerminate = 0x4C;
constexpr uint8_t kDosFindFirst = 0x4E;
constexpr uint8_t kDosFindNext = 0x4F;

using pc::kIntDosTerminate;
using pc::kIntDos;

// What one DOS call returned.
struct DosResult {
    bool failed = false;
    uint16_t error = 0;  // DOS's error code, or the critical-error code, when failed
    uint16_t value = 0;  // AX: a handle, a count of bytes
    uint16_t high = 0;   // DX: the high word of a file position
    uint32_t position() const { return uint32_t(high) << 16 | value; }
};

// A register record for function `ah` (AL = `al`) with DS = ES = the data segment.
pc::Cpu registers(Engine& e, uint8_t ah, uint8_t al = 0);

// Issues software interrupt n with `cpu`; every register comes back in it.
void service(Engine& e, uint8_t n, pc::Cpu& cpu);

// Issues int 21h with `cpu` (every register comes back in it) and folds a critical error recorded
// during the call into failure: carry set, or a critical-error code, which then is the error.
DosResult dos(Engine& e, pc::Cpu& cpu);
inline DosResult dos(Engine& e, pc::Cpu&& cpu) { return dos(e, cpu); }

// Issues software interrupt n with the inputs in regs and DS = ES = the data segment; all six
// registers come back into regs. Returns regs.cflag (1 when the carry was set).
uint16_t call_interrupt(Engine& e, uint16_t n);

// DOS function `function` (placed in AH) through call_interrupt. Bit 0 of the result is set when the
// call failed: carry set, or a critical error was recorded during the call, in which case regs.ax holds
// the critical-error code instead of DOS's error code.
uint16_t dos_call(Engine& e, uint8_t function);

// Prints the NUL-terminated text at `text` (an offset in the data segment) through function 09h. The
// text must not contain '$' before its end. Returns the result of dos_call.
uint16_t dos_print(Engine& e, uint16_t text);

// Looks `name` up in the environment block (case-sensitive). When found copies at most `max`
// characters of its value and a NUL to `buffer` (an offset in the data segment, max + 1 bytes) and
// returns 1; returns 0 and leaves the buffer alone otherwise.
uint16_t env_lookup(Engine& e, const char* name, uint16_t buffer, uint16_t max);

// Ends the program through DOS function 4Ch with `code`. Does not return.
[[noreturn]] void terminate_program(Engine& e, uint8_t code);

uint16_t far_peek_byte(Engine& e, uint16_t segment, uint16_t offset);
uint16_t far_peek_word(Engine& e, uint16_t segment, uint16_t offset);
// Copies the NUL-terminated string at segment:offset into `buffer` (max + 1 bytes in the data
// segment), at most max bytes, and always stores a NUL at buffer + max.
void far_copy_string(Engine& e, uint16_t segment, uint16_t offset, uint16_t buffer, uint16_t max);

}  // namespace orvex::services
