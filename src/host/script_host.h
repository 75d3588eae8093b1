// The host port of a headless run: delivers the key script to the machine one step at a time and
// passes what DOS prints to an output stream.
//
// A step is delivered at the next input point (a poll or a wait) at which the keyboard is empty: the
// BIOS buffer's head equals its tail and neither the keyboard controller nor the mouse hardware holds
// anything. `wait:N` holds the steps after it back until N timer ticks have passed. Once the script is
// spent, a wait with nothing left to deliver throws pc::InputExhausted. While a routine on the timer
// still has work for the next tick (Machine::tick_work_waiting: a resident program's pop-up pending
// until a safe moment) the program is not waiting for input: nothing is delivered and the run does
// not end, for at most kTimerWorkBound of virtual time. Polls go on doing nothing for
// kSpentPollGrace of virtual time (so pauses and effects finish), then end the run the same way: a
// program that animates while it waits for a key (a title screen) polls and never waits.
//
// A host program with event sources (the pty shell over a real child) makes the run wait in real time:
// no step is delivered, and the run does not end, until every source has been quiet for kSettleTime
// (the child's output drained and read, the child asleep waiting for input). A source that stays busy
// is given up on after kBusyBound, and one whose output the program leaves unread (it is in a pop-up)
// after it has been seen unread for kUnreadBound, so that a run never hangs on it.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "host/key_script.h"
#include "pc/machine.h"

namespace host {

// How long a program may go on polling for input after the script is spent.
constexpr uint64_t kSpentPollGrace = 3'000 * pc::kNanosPerMs;
// How long input points may go on with work left on the timer before a step is delivered all the same.
constexpr uint64_t kTimerWorkBound = 1'000 * pc::kNanosPerMs;
// Real-time bounds of the wait for event sources (host nanoseconds).
constexpr uint64_t kSettleTime = 15 * pc::kNanosPerMs;
constexpr uint64_t kUnreadBound = 200 * pc::kNanosPerMs;
constexpr uint64_t kBusyBound = 10'000 * pc::kNanosPerMs;

class ScriptHost : public pc::HostPort {
public:
    ScriptHost(std::vector<ScriptStep> steps, std::ostream& console) : steps_(std::move(steps)), console_(console) {}

    void input_point(pc::Machine& m, pc::InputPoint point) override;
    uint64_t wait_until(pc::Machine&, uint64_t deadline) override { return deadline; }
    // Code page 437 in, UTF-8 out; CR LF becomes "\n".
    void console_output(pc::Machine& m, uint8_t c) override;

    // Writes a CR still held back (waiting to see whether LF follows) and flushes the stream.
    void flush_console();

    // Every step has been delivered and no wait is pending.
    bool spent() const { return next_ == steps_.size() && !hold_until_; }
    // Nothing was printed, or the last thing printed ended a line.
    bool at_line_start() const { return at_line_start_; }
    size_t delivered() const { return next_; }

private:
    static bool keyboard_empty(pc::Machine& m);
    // Waits a little for the machine's event sources; true when they have all settled (or were given
    // up on), false when the program has something to take from them first.
    bool sources_settled(pc::Machine& m);

    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    std::optional<uint64_t> hold_until_;  // virtual time before which no step is delivered
    std::optional<uint64_t> timer_work_since_;  // virtual time of the first such input point in a row
    std::optional<uint64_t> spent_at_;    // virtual time of the first poll after the script was spent
    std::ostream& console_;
    bool pending_cr_ = false;
    bool at_line_start_ = true;
    uint64_t unsettled_since_ = 0;  // real time at which the sources were last found busy, or 0
    uint64_t quiet_since_ = 0;      // real time since which they have been quiet, or 0
    uint64_t unread_since_ = 0;     // real time since which a source's output has been left unread, or 0
    bool settled_ = false;          // they settled and nothing has come from them or gone to the PC since
};

}  // namespace host
