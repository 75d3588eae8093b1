// The interactive clock: keeps the machine's virtual time from running ahead of real time.
//
// Virtual time is real time since the start less the time the machine was behind by more than a
// fraction of a second (a stopped process, a long host stall): that much is forgiven rather than
// raced through. The plan says how long the front end sleeps on its input for one
// HostPort::wait_until; the sleeping itself (poll on the terminal) is terminal.cpp's.
#pragma once

#include <cstdint>

namespace host {

// How far virtual time may lag before the excess is forgiven.
constexpr uint64_t kMaxLag = 200'000'000;
// A machine that is ahead of real time sleeps this much longer, so that a busy program wakes the host
// under a hundred times a second rather than at every millisecond of its virtual time.
constexpr uint64_t kSyncSlack = 10'000'000;

class RealClock {
public:
    explicit RealClock(uint64_t real_start_ns) : origin_(real_start_ns) {}
    uint64_t virtual_at(uint64_t real_ns) const { return real_ns > origin_ ? real_ns - origin_ : 0; }
    uint64_t real_at(uint64_t virtual_ns) const { return virtual_ns + origin_; }
    // Forgives the part of the machine's lag behind `real_ns` that exceeds kMaxLag.
    void forgive_lag(uint64_t machine_now, uint64_t real_ns);

private:
    uint64_t origin_;
};

struct WaitPlan {
    bool sleep = false;
    uint64_t sleep_until_real = 0;  // when sleeping: wake then at the latest
    uint64_t result = 0;            // the virtual time to report when nothing woke the sleep early
};

// The plan for wait_until(deadline) of a machine at `machine_now`, at real time `real_ns`.
WaitPlan plan_wait(const RealClock& clock, uint64_t machine_now, uint64_t deadline, uint64_t real_ns);

// The virtual time to report when input ends a sleep early at real time `real_ns`: never before the
// machine's own time, never after the deadline.
uint64_t woken_at(const RealClock& clock, uint64_t machine_now, uint64_t deadline, uint64_t real_ns);

// Real time in nanoseconds from a steady clock.
uint64_t real_now_ns();

}  // namespace host
