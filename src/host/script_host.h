// The host port of a headless run: delivers the key script to the machine one step at a time and
// passes what DOS prints to an output stream.
//
// A step is delivered at the next input point (a poll or a wait) at which the keyboard is empty: the
// BIOS buffer's head equals its tail and neither the keyboard controller nor the mouse hardware holds
// anything. `wait:N` holds the steps after it back until N timer ticks have passed. Once the script is
// spent, a wait with nothing left to deliver throws pc::InputExhausted. Polls go on doing nothing for
// kSpentPollGrace of virtual time (so pauses and effects finish), then end the run the same way: a
// program that animates while it waits for a key (a title screen) polls and never waits.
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

    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    std::optional<uint64_t> hold_until_;  // virtual time before which no step is delivered
    std::optional<uint64_t> spent_at_;    // virtual time of the first poll after the script was spent
    std::ostream& console_;
    bool pending_cr_ = false;
    bool at_line_start_ = true;
};

}  // namespace host
