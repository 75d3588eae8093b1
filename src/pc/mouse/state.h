// The mouse driver's data, laid over the virtual PC's memory at kDriverSegment:kDataOffset.
//
// The wheel follows the wheel mouse drivers' interface: function 11h asks for it (AX = 574Dh, CX bit 0
// set: there is a wheel), and from then on function 03h gives the steps since its last call in BH.
//
// PointerState is what function 16h saves into a program's buffer and 17h puts back: everything a
// program can set (position, range, hide counter, pointer masks, user routine and mask, counters,
// sensitivity) and whether, where and over what the pointer is drawn. The hardware's last report stays
// outside it, because a restore must not make the driver believe the buttons moved.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/memory.h"

namespace pc::mouse {

constexpr uint16_t kDriverSegment = 0xC800;
constexpr uint16_t kInt33Offset = 0x0000;   // the int 33h entry
constexpr uint16_t kIrqOffset = 0x0004;     // the IRQ 12 routine (vector 74h)
constexpr uint16_t kDataOffset = 0x0100;    // DriverData
constexpr int kButtons = 3;                 // left, right, middle

struct [[gnu::packed]] PointerState {
    int16_t x, y;                       // 00h  position in virtual pixels
    int16_t min_x, max_x, min_y, max_y; // 04h  range (functions 07h, 08h)
    int16_t hide_counter;               // 0Ch  0: shown; below 0: hidden
    uint16_t screen_mask, cursor_mask;  // 0Eh  text pointer: cell AND screen mask, XOR cursor mask
    uint16_t cursor_type;               // 12h  0 software, 1 hardware (drawn as software)
    uint16_t event_mask;                // 14h  condition bits that call the user routine
    uint16_t routine_offset;            // 16h  the user routine (function 0Ch), 0:0 for none
    uint16_t routine_segment;           // 18h
    uint16_t press_count[kButtons];     // 1Ah  since the last function 05h for that button
    uint16_t release_count[kButtons];   // 20h
    int16_t press_x[kButtons], press_y[kButtons];      // 26h  position at the last press
    int16_t release_x[kButtons], release_y[kButtons];  // 32h  position at the last release
    int16_t motion_x, motion_y;         // 3Eh  mickeys since the last function 0Bh
    int16_t raw_x, raw_y;               // 42h  mickeys counted since the driver started (SI, DI)
    uint16_t mickeys_x, mickeys_y;      // 46h  mickeys per 8 pixels (function 0Fh)
    uint16_t speed_x, speed_y;          // 4Ah  sensitivity (functions 1Ah, 1Bh)
    uint16_t double_speed;              // 4Eh
    uint8_t drawn;                      // 50h  1 while the pointer's image is in video memory
    uint8_t wheel_api;                  // 51h  1 once a program asked for the wheel (function 11h)
    uint16_t drawn_segment;             // 52h  where the image is
    uint16_t drawn_offset;              // 54h
    uint16_t drawn_cell;                // 56h  the character and attribute word written there
    uint16_t under_cell;                // 58h  the word it replaced, put back when the pointer leaves
};
static_assert(offsetof(PointerState, hide_counter) == 0x0C);
static_assert(offsetof(PointerState, routine_offset) == 0x16);
static_assert(offsetof(PointerState, press_count) == 0x1A);
static_assert(offsetof(PointerState, motion_x) == 0x3E);
static_assert(offsetof(PointerState, drawn) == 0x50);
static_assert(sizeof(PointerState) == 0x5A);

struct [[gnu::packed]] DriverData {
    PointerState state;
    int16_t hardware_x, hardware_y;  // the last report taken, in pixels
    uint16_t buttons;                // bit 0 left, 1 right, 2 middle, as last reported
    int16_t wheel;                   // wheel steps since the last function 03h (with the wheel asked for)
    uint16_t wheel_level;            // interrupt activations running when function 11h was called

    static DriverData& at(Memory& m) {
        return *reinterpret_cast<DriverData*>(m.data(linear(kDriverSegment, kDataOffset)));
    }
};

}  // namespace pc::mouse
