// The interactive clock (term_clock.h).
#include "host/term_clock.h"

#include <algorithm>
#include <ctime>

namespace host {

uint64_t RealClock::virtual_at(uint64_t real_ns) const {
    // Signed, since origin_ may lie after real_ns; an unsigned difference would wrap to a huge
    // time instead of giving 0.
    int64_t v = int64_t(real_ns) - origin_;
    return v > 0 ? uint64_t(v) : 0;
}

uint64_t RealClock::real_at(uint64_t virtual_ns) const {
    int64_t r = origin_ + int64_t(virtual_ns) - int64_t(lead_);
    return r > 0 ? uint64_t(r) : 0;
}

void RealClock::pace(uint64_t machine_now, uint64_t real_ns) {
    if (paced()) return;
    // Must run before lead_ is cleared, as real_at still counts the free lead: with origin 0, a
    // machine at 150 ms shown at 20 ms is due at 50 ms, so the origin becomes -100 ms.
    origin_ = int64_t(std::max(real_ns, real_at(machine_now))) - int64_t(machine_now);
    lead_ = 0;
}

void RealClock::release(uint64_t machine_now, uint64_t real_ns) {
    origin_ = int64_t(real_ns) - int64_t(machine_now);
    lead_ = kFreeRun;
}

void RealClock::answer(uint64_t machine_now, uint64_t real_ns) {
    if (paced() && machine_now > virtual_at(real_ns)) origin_ = int64_t(real_ns) - int64_t(machine_now);
}

void RealClock::forgive_lag(uint64_t machine_now, uint64_t real_ns) {
    uint64_t v = virtual_at(real_ns);
    // With the machine at 100 ms and v at 500 ms, the origin moves 200 ms later, leaving a lag of
    // exactly kMaxLag.
    if (paced() && v > machine_now + kMaxLag) origin_ += int64_t(v - machine_now - kMaxLag);
}

WaitPlan plan_wait(const RealClock& clock, uint64_t machine_now, uint64_t deadline, uint64_t real_ns) {
    WaitPlan plan;
    uint64_t target = std::max(deadline, machine_now);
    plan.result = target;
    uint64_t due = clock.real_at(target);
    // A paced program that merely keeps in step (deadline = now) may run kPacedLead ahead first.
    uint64_t allowed = deadline <= machine_now && clock.paced() ? due - std::min(due, kPacedLead) : due;
    if (real_ns >= allowed) return plan;
    plan.sleep = true;
    // Sleeping until due, not allowed, lets a polling program regain its whole lead in one
    // wake-up.
    plan.sleep_until_real = due;
    return plan;
}

uint64_t woken_at(const RealClock& clock, uint64_t machine_now, uint64_t deadline, uint64_t real_ns) {
    uint64_t v = clock.virtual_at(real_ns);
    // The inner max keeps the bounds ordered when the deadline has passed; std::clamp is undefined
    // if they cross.
    return std::clamp(v, machine_now, std::max(deadline, machine_now));
}

uint64_t catch_up_to(const RealClock& clock, uint64_t machine_now, uint64_t real_ns) {
    return std::max(machine_now, clock.virtual_at(real_ns));
}

uint64_t real_now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1'000'000'000u + uint64_t(ts.tv_nsec);
}

}  // namespace host
