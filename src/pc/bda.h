// Typed view of the BIOS data area at 0040:0000.
//
// The structure is laid over the machine's memory in place (BiosData::at), so a write through it is a
// write into the PC's memory that any program reading 0040:xxxx sees. Offsets are the IBM PC/AT ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/memory.h"

namespace pc {

constexpr uint16_t kBdaSegment = 0x0040;

struct [[gnu::packed]] BiosData {
    uint16_t com_ports[4];        // 00h
    uint16_t lpt_ports[3];        // 08h
    uint16_t ebda_segment;        // 0Eh
    uint16_t equipment;           // 10h
    uint8_t post_flag;            // 12h
    uint16_t memory_kb;           // 13h
    uint16_t reserved15;          // 15h
    uint8_t shift_flags;          // 17h  bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt, 4 Scroll, 5 Num, 6 Caps, 7 Ins
    uint8_t shift_flags2;         // 18h  bit 0 left Ctrl, 1 left Alt, 3 pause, 4 Scroll held, 5 Num held, 6 Caps held, 7 Ins held
    uint8_t alt_keypad;           // 19h  character being typed with Alt and keypad digits
    uint16_t kb_head;             // 1Ah  offset (from 0040:0000) of the next key to read
    uint16_t kb_tail;             // 1Ch  offset where the next key is stored
    uint16_t kb_buffer[16];       // 1Eh
    uint8_t floppy[11];           // 3Eh
    uint8_t video_mode;           // 49h
    uint16_t video_columns;       // 4Ah
    uint16_t video_page_size;     // 4Ch
    uint16_t video_page_offset;   // 4Eh
    uint16_t cursor_pos[8];       // 50h  low byte column, high byte row
    uint16_t cursor_shape;        // 60h  low byte end scan line, high byte start scan line
    uint8_t active_page;          // 62h
    uint16_t crtc_port;           // 63h
    uint8_t mode_control;         // 65h
    uint8_t palette;              // 66h
    uint8_t reserved67[5];        // 67h
    uint32_t timer_ticks;         // 6Ch
    uint8_t timer_overflow;       // 70h  set when the count passes midnight
    uint8_t break_flag;           // 71h  bit 7 set by Ctrl-Break
    uint16_t reset_flag;          // 72h
    uint8_t disk[12];             // 74h
    uint16_t kb_buffer_start;     // 80h
    uint16_t kb_buffer_end;       // 82h
    uint8_t video_rows;           // 84h  rows on screen minus 1 (EGA/VGA)
    uint16_t char_height;         // 85h
    uint8_t ega_misc;             // 87h
    uint8_t ega_switches;         // 88h
    uint8_t vga_flags;            // 89h
    uint8_t reserved8a[12];       // 8Ah
    uint8_t kb_flags3;            // 96h  bit 1 last code was E0h, bit 4 101/102-key keyboard installed
    uint8_t kb_leds;              // 97h

    static BiosData& at(Memory& m) { return *reinterpret_cast<BiosData*>(m.data(linear(kBdaSegment, 0))); }
};

static_assert(offsetof(BiosData, equipment) == 0x10);
static_assert(offsetof(BiosData, shift_flags) == 0x17);
static_assert(offsetof(BiosData, kb_head) == 0x1A);
static_assert(offsetof(BiosData, kb_tail) == 0x1C);
static_assert(offsetof(BiosData, kb_buffer) == 0x1E);
static_assert(offsetof(BiosData, video_mode) == 0x49);
static_assert(offsetof(BiosData, cursor_pos) == 0x50);
static_assert(offsetof(BiosData, cursor_shape) == 0x60);
static_assert(offsetof(BiosData, crtc_port) == 0x63);
static_assert(offsetof(BiosData, timer_ticks) == 0x6C);
static_assert(offsetof(BiosData, break_flag) == 0x71);
static_assert(offsetof(BiosData, kb_buffer_start) == 0x80);
static_assert(offsetof(BiosData, video_rows) == 0x84);
static_assert(offsetof(BiosData, kb_flags3) == 0x96);

namespace bda {
constexpr uint16_t shift_flags = 0x17;
constexpr uint16_t kb_head = 0x1A;
constexpr uint16_t kb_tail = 0x1C;
constexpr uint16_t timer_ticks = 0x6C;
constexpr uint32_t kTicksPerDay = 0x1800B0;  // the count at midnight, where it starts again from 0
constexpr uint8_t kShiftRight = 0x01, kShiftLeft = 0x02, kShiftCtrl = 0x04, kShiftAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80;
}  // namespace bda

}  // namespace pc
