// delay_ms with its calibration, and read_ticks.
//
// The delay is a busy loop of keyboard-buffer checks, because the timer's 55 ms resolution is far too
// coarse for one-millisecond steps. Calibration counts the checks that fit into one timer tick and
// divides by 55. Every pass goes through the machine's idle poll, so that interrupts arrive and a
// headless script can deliver a key that cuts the delay short; the loops never halt.
#include "engine/services/delay.h"

#include "pc/bda.h"
#include "engine/services/services_engine.h"
#include "engine/services/keyboard.h"

namespace orvex::services {

namespace {
constexpr uint16_t kMsPerTick = 55;

uint16_t tick_low(Engine& e) { return e.m.peek16(pc::kBdaSegment, pc::bda::timer_ticks); }

// One pass of the delay loop: a keyboard-buffer check, a look at the timer and an idle poll.
// Calibration counts these same passes, so that delay_loops of them take the millisecond they were
// measured to take. Returns the check's answer; `tick` receives the tick count's low word.
uint16_t delay_pass(Engine& e, uint16_t& tick) {
    const uint16_t pending = bios_key_pending(e);
    tick = tick_low(e);
    e.m.idle();
    return pending;
}

void calibrate(Engine& e) {
    e.m.sti();
    const uint16_t first = tick_low(e);
    while (tick_low(e) == first) e.m.idle();
    const uint16_t start = tick_low(e);
    uint32_t count = 0;
    for (uint16_t tick = start; tick == start; ++count) delay_pass(e, tick);
    // A count so small that it gives 0 would leave the delay uncalibrated for ever: it is at least 1.
    const uint32_t loops = count / kMsPerTick;
    e.g.services.delay_loops = uint16_t(loops > 0xFFFF ? 0xFFFF : loops == 0 ? 1 : loops);
}
}  // namespace

void read_ticks(Engine& e, Ticks& ticks) {
    ticks.low = e.m.peek16(pc::kBdaSegment, pc::bda::timer_ticks);
    ticks.high = e.m.peek16(pc::kBdaSegment, uint16_t(pc::bda::timer_ticks + 2));
}

uint16_t delay_ms(Engine& e, uint16_t count) {
    if (e.g.services.delay_loops == 0) calibrate(e);
    const uint16_t loops = e.g.services.delay_loops;
    for (uint16_t n = 0; n < count; ++n) {
        for (uint16_t i = 0; i < loops; ++i) {
            uint16_t tick;
            if (delay_pass(e, tick)) return 1;
        }
    }
    return 0;
}

}  // namespace orvex::services
