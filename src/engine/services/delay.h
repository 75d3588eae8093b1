// The millisecond delay that calibrates itself on the BIOS timer and gives way at once to a waiting
// key, and the tick count.
#pragma once

#include <cstdint>

namespace orvex::services {
struct Engine;
}

namespace orvex::services {

// The BIOS tick count, low word first.
struct Ticks {
    uint16_t low, high;
    uint32_t value() const { return uint32_t(low) | uint32_t(high) << 16; }
};

// Fills `ticks` with the BIOS tick count at 0040:006C.
void read_ticks(Engine& e, Ticks& ticks);

// Waits `count` milliseconds of keyboard-buffer checks. Returns 0 after the full delay, 1 as soon as a
// key is waiting (the key stays). Calibrates delay_loops first when it is 0, even for a count of 0.
uint16_t delay_ms(Engine& e, uint16_t count);

}  // namespace orvex::services
