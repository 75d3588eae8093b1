// Where DOS keeps its data in the PC's memory, and typed views of the records programs see there:
// the memory control block, the program segment prefix, the disk transfer area of find first/next
// and the device header.
//
// The views are laid over the machine's memory in place (`at`), as bda.h does for the BIOS data
// area; offsets are those of MS-DOS and are checked below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/memory.h"

namespace pc::dos {

// --- memory layout
// DOS data: 0070:0000 up to linear 1FFFh. Routine addresses of DOS's own services lie in the same
// segment at offsets that hold no data (kCodeBase and up). The arena starts at kFirstMcb and runs
// to the end of conventional memory.
constexpr uint16_t kDataSegment = 0x0070;
constexpr uint16_t kKernelPspSegment = 0x0130;  // the PSP of DOS itself, the parent of the first program
constexpr uint16_t kCodeBase = 0x1000;          // offsets of DOS's routines in kDataSegment
constexpr uint16_t kFirstMcb = 0x0200;
constexpr uint16_t kMemoryTop = 0xA000;

// Offsets in kDataSegment.
namespace data {
constexpr uint16_t nul_device = 0x0000;
constexpr uint16_t con_device = 0x0012;
constexpr uint16_t aux_device = 0x0024;
constexpr uint16_t prn_device = 0x0036;
constexpr uint16_t clock_device = 0x0048;
constexpr uint16_t disk_device = 0x005A;
constexpr uint16_t first_mcb = 0x0100;        // word: segment of the first memory control block
constexpr uint16_t critical_flag = 0x0120;    // byte: set while int 24h runs; the InDOS byte follows it
constexpr uint16_t indos = 0x0121;            // byte
constexpr uint16_t current_psp = 0x0122;      // word
constexpr uint16_t dta = 0x0124;              // far address (offset, segment)
constexpr uint16_t current_drive = 0x0128;    // byte, 0 = A
constexpr uint16_t break_flag = 0x0129;       // byte: BREAK ON (1) or OFF (0), function 33h
constexpr uint16_t break_pending = 0x012A;    // byte: set by DOS's int 1Bh when Ctrl-Break was pressed
constexpr uint16_t strategy = 0x012B;         // byte: allocation strategy, function 58h
constexpr uint16_t exit_status = 0x012C;      // word: AL exit code, AH how the last child ended
constexpr uint16_t console_column = 0x012E;   // byte: output column, for tab expansion and editing
constexpr uint16_t verify_flag = 0x012F;      // byte
constexpr uint16_t last_error = 0x0130;       // word: the last error code, function 59h
constexpr uint16_t cds = 0x0200;              // per drive: "C:\PATH" NUL, kCdsSize bytes each
constexpr uint16_t scratch = 0x0900;          // path, parameter block and tail for run_program
}  // namespace data
constexpr uint16_t kCdsSize = 0x43;  // "C:\" + 63 characters + NUL

// The owner word of a memory control block.
constexpr uint16_t kOwnerFree = 0x0000;
constexpr uint16_t kOwnerDos = 0x0008;

// --- memory control block: the paragraph in front of every block of the arena
struct [[gnu::packed]] Mcb {
    uint8_t kind;        // 00h  'M', or 'Z' for the last block
    uint16_t owner;      // 01h  PSP of the owner; 0 free, 8 DOS
    uint16_t size;       // 03h  paragraphs, not counting this one
    uint8_t reserved[3]; // 05h
    char name[8];        // 08h  the owner's program name (DOS 4 and later), NUL-padded

    static constexpr uint8_t kMiddle = 'M', kLast = 'Z';
    static Mcb& at(Memory& m, uint16_t segment) { return *reinterpret_cast<Mcb*>(m.data(linear(segment, 0))); }
};
static_assert(sizeof(Mcb) == 16);
static_assert(offsetof(Mcb, owner) == 0x01);
static_assert(offsetof(Mcb, size) == 0x03);
static_assert(offsetof(Mcb, name) == 0x08);

// --- program segment prefix: the 256 bytes in front of every program
struct [[gnu::packed]] Psp {
    uint8_t int20[2];             // 00h  CD 20
    uint16_t memory_top;          // 02h  segment just past the program's block
    uint8_t reserved04;           // 04h
    uint8_t cpm_call[5];          // 05h  far call to the DOS dispatcher
    uint32_t terminate;           // 0Ah  int 22h at start (offset, segment)
    uint32_t ctrl_break;          // 0Eh  int 23h at start
    uint32_t critical_error;      // 12h  int 24h at start
    uint16_t parent;              // 16h  PSP of the parent
    uint8_t jft[20];              // 18h  job file table: system file numbers, FFh = unused
    uint16_t environment;         // 2Ch  segment of the environment block
    uint32_t stack;               // 2Eh  SS:SP at the last int 21h
    uint16_t jft_size;            // 32h
    uint32_t jft_pointer;         // 34h
    uint32_t previous_psp;        // 38h
    uint8_t reserved3c[4];        // 3Ch
    uint16_t dos_version;         // 40h  version reported to this program (DOS 5)
    uint8_t reserved42[14];       // 42h
    uint8_t dos_call[3];          // 50h  CD 21 CB
    uint8_t reserved53[9];        // 53h
    uint8_t fcb1[16];             // 5Ch
    uint8_t fcb2[20];             // 6Ch
    uint8_t tail_length;          // 80h
    char tail[127];               // 81h  the command tail, ended by CR

    static constexpr uint8_t kUnusedHandle = 0xFF;
    static Psp& at(Memory& m, uint16_t segment) { return *reinterpret_cast<Psp*>(m.data(linear(segment, 0))); }
};
static_assert(sizeof(Psp) == 256);
static_assert(offsetof(Psp, memory_top) == 0x02);
static_assert(offsetof(Psp, terminate) == 0x0A);
static_assert(offsetof(Psp, ctrl_break) == 0x0E);
static_assert(offsetof(Psp, critical_error) == 0x12);
static_assert(offsetof(Psp, parent) == 0x16);
static_assert(offsetof(Psp, jft) == 0x18);
static_assert(offsetof(Psp, environment) == 0x2C);
static_assert(offsetof(Psp, jft_size) == 0x32);
static_assert(offsetof(Psp, dos_version) == 0x40);
static_assert(offsetof(Psp, dos_call) == 0x50);
static_assert(offsetof(Psp, fcb1) == 0x5C);
static_assert(offsetof(Psp, fcb2) == 0x6C);
static_assert(offsetof(Psp, tail_length) == 0x80);
constexpr uint16_t kPspParagraphs = sizeof(Psp) / 16;

// --- disk transfer area of find first/next. The first 21 bytes are DOS's own: they hold the whole
// state of a search, so that find next works on any copy of the area, as on DOS.
struct [[gnu::packed]] Dta {
    uint8_t drive;         // 00h  drive of the search (1 = A)
    char pattern[11];      // 01h  name and extension in FCB form, '?' for wildcards
    uint8_t search_attr;   // 0Ch
    uint16_t next_entry;   // 0Dh  index of the next directory entry to look at
    uint16_t directory;    // 0Fh  DOS's number for the directory searched
    uint8_t reserved[4];   // 11h
    uint8_t attr;          // 15h  attribute of the file found
    uint16_t time;         // 16h
    uint16_t date;         // 18h
    uint32_t size;         // 1Ah
    char name[13];         // 1Eh  "NAME.EXT", NUL-terminated

    static Dta& at(Memory& m, FarAddress a) { return *reinterpret_cast<Dta*>(m.data(a.linear())); }
};
static_assert(sizeof(Dta) == 43);
static_assert(offsetof(Dta, attr) == 0x15);
static_assert(offsetof(Dta, time) == 0x16);
static_assert(offsetof(Dta, date) == 0x18);
static_assert(offsetof(Dta, size) == 0x1A);
static_assert(offsetof(Dta, name) == 0x1E);

// --- device header: what BP:SI points at when int 24h runs
struct [[gnu::packed]] DeviceHeader {
    uint32_t next;        // 00h
    uint16_t attribute;   // 04h  bit 15 set: character device
    uint16_t strategy;    // 06h
    uint16_t interrupt;   // 08h
    char name[8];         // 0Ah  device name, blank-padded; a block device's unit count in the first byte

    static constexpr uint16_t kCharacterDevice = 0x8000;
};
static_assert(sizeof(DeviceHeader) == 18);
static_assert(offsetof(DeviceHeader, attribute) == 0x04);
static_assert(offsetof(DeviceHeader, name) == 0x0A);

// File attributes.
constexpr uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04, kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10, kAttrArchive = 0x20;

}  // namespace pc::dos
