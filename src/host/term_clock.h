// The interactive clock: ties the machine's virtual time to real time where a person can notice it.
//
// A program cannot tell real time from virtual time; only a person can, by watching the screen or
// hearing the speaker. So the clock has two states:
// - free: after the start and after input ended a halt, the machine's work (whose platform accesses
//   cost virtual time nobody sees) may run up to kFreeRun ahead of real time without sleeping;
// - paced: from a visible moment on (a changed picture, console text, the bell, a halt), virtual time
//   keeps step with real time, so that every delay between two pictures lasts as long as it says.
// A paced machine that falls more than kMaxLag behind (a stopped process, a long host stall) has the
// excess forgiven rather than raced through. The plan says how long the front end sleeps for one
// HostPort::wait_until; what counts as a visible moment and the sleeping itself (poll on the terminal)
// are term_loop.cpp's. docs/terminal.md states the rule.
#pragma once

#include <cstdint>

namespace host {

// How far a paced machine's virtual time may lag before the excess is forgiven.
constexpr uint64_t kMaxLag = 200'000'000;
// How far a paced machine that merely keeps in step (a busy poll loop) may run ahead of real time
// before it sleeps until real time has caught up: the host wakes ten times a second for it rather than
// at every millisecond of its virtual time, and an animation's pause shorter than this costs one
// wake-up per picture. Pictures still wait for their own time; a key or a button that comes meanwhile
// is answered at once (RealClock::answer).
constexpr uint64_t kPacedLead = 100'000'000;
// How far a free machine's virtual time may run ahead of real time before it sleeps after all: more
// than the engine's start-up or a page change costs, less than any delay a person would notice.
constexpr uint64_t kFreeRun = 100'000'000;

// Real time in nanoseconds from a steady clock.
uint64_t real_now_ns();

// Where a clock reads real time: real_now_ns, or a test's own.
using RealSource = uint64_t (*)();

class RealClock {
public:
    // A free clock whose virtual time 0 is `real_start_ns`, reading real time from `source`.
    explicit RealClock(uint64_t real_start_ns, RealSource source = real_now_ns)
        : origin_(int64_t(real_start_ns)), source_(source) {}
    // A free clock whose virtual time 0 is now.
    static RealClock started_now(RealSource source = real_now_ns) { return RealClock(source(), source); }

    // Real time now: the one place the terminal front end reads it.
    uint64_t now() const { return source_(); }

    bool paced() const { return lead_ == 0; }
    // The virtual time that keeps exact step with real time `real_ns` (0 before the start).
    uint64_t virtual_at(uint64_t real_ns) const;
    // The real time the machine may reach virtual time `virtual_ns` at: in step when paced, up to
    // kFreeRun earlier when free.
    uint64_t real_at(uint64_t virtual_ns) const;

    // A visible moment of a machine at `machine_now`, shown at real time `real_ns` (after waiting for
    // real_at(machine_now)): from here on virtual time keeps step. A paced clock stays as it is.
    void pace(uint64_t machine_now, uint64_t real_ns);
    // Input ended a halt of a machine at `machine_now` at real time `real_ns`: the answer to it is
    // work nobody can see until it shows, so the clock runs free from here.
    void release(uint64_t machine_now, uint64_t real_ns);
    // A key or a mouse button reached a paced machine at `machine_now` at real time `real_ns`: a
    // person waits for the answer, so a machine that ran ahead of real time (up to kPacedLead, or to a
    // picture not due yet) is taken as in step from here, and what it draws next is due from now on.
    // A machine in step or behind stays as it is. (A mouse move does not do this: moving the mouse
    // over an animation must not shorten its pauses.)
    void answer(uint64_t machine_now, uint64_t real_ns);
    // Forgives the part of a paced machine's lag behind `real_ns` that exceeds kMaxLag.
    void forgive_lag(uint64_t machine_now, uint64_t real_ns);

private:
    int64_t origin_;        // the real time of virtual time 0 (can be negative after a release)
    uint64_t lead_ = kFreeRun;  // how far virtual time may run ahead of real time: 0 when paced
    RealSource source_;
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

// After the host slept through timer ticks nothing needed (the machine halted and tick-quiet), waking
// at real time `real_ns`: the virtual time up to which the ticks that fell due are delivered one by one
// before anything read from the terminal is.
uint64_t catch_up_to(const RealClock& clock, uint64_t machine_now, uint64_t real_ns);

}  // namespace host
