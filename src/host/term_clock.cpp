// The interactive clock (term_clock.h).
#include "host/term_clock.h"

#include <algorithm>
#include <ctime>

namespace host {

void RealClock::forgive_lag(uint64_t machine_now, uint64_t real_ns) {
    uint64_t v = virtual_at(real_ns);
    if (v > machine_now + kMaxLag) origin_ += v - machine_now - kMaxLag;
}

WaitPlan plan_wait(const RealClock& clock, uint64_t machine_now, uint64_t deadline, uint64_t real_ns) {
    WaitPlan plan;
    uint64_t v = clock.virtual_at(real_ns);
    uint64_t target = std::max(deadline, machine_now);
    plan.result = target;
    if (v >= target) return plan;
    plan.sleep = true;
    // A program that merely keeps in step (deadline = now) sleeps a little past its own time.
    plan.sleep_until_real = clock.real_at(deadline <= machine_now ? target + kSyncSlack : target);
    return plan;
}

uint64_t woken_at(const RealClock& clock, uint64_t machine_now, uint64_t deadline, uint64_t real_ns) {
    uint64_t v = clock.virtual_at(real_ns);
    return std::clamp(v, machine_now, std::max(deadline, machine_now));
}

uint64_t real_now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1'000'000'000u + uint64_t(ts.tv_nsec);
}

}  // namespace host
