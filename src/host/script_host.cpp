// Delivery of the key script at the program's input points, and the console stream of a headless run.
#include "host/script_host.h"

#include <poll.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/bda.h"
#include "host/term_clock.h"
#include "pc/cp437.h"
#include "pc/text_input.h"
#include "host/pc_keys.h"

namespace host {

bool ScriptHost::keyboard_empty(pc::Machine& m) {
    const pc::BiosData& bda = pc::BiosData::at(m.memory());
    return bda.kb_head == bda.kb_tail && m.keyboard_idle() && m.mouse_idle();
}

bool ScriptHost::sources_settled(pc::Machine& m) {
    const auto& sources = m.event_sources();
    if (sources.empty()) return true;
    // Sources the program has not taken output from are left out: it is elsewhere (in a pop-up), and
    // they wait for it. The others are watched for output without waiting.
    std::vector<pollfd> fds;
    std::vector<pc::Machine::EventSource*> watched;
    for (const auto& s : sources)
        if (!s->ready) {
            fds.push_back({s->fd, POLLIN, 0});
            watched.push_back(s.get());
        }
    auto output_came = [&](int wait_ms) {
        if (fds.empty() || poll(fds.data(), fds.size(), wait_ms) <= 0) return false;
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents) watched[i]->ready = true;
        return true;
    };
    // Once settled, the sources stay settled until one has output again or a step has been delivered.
    if (settled_ && !output_came(0)) return true;
    settled_ = false;

    uint64_t now = real_now_ns();
    if (!unsettled_since_) unsettled_since_ = now;
    bool unread = watched.size() < sources.size();
    if (unread) {
        // Counted from the first look that found the output unread, not from the last settling: a
        // program that has just been woken by output (a source marked ready at its poll) takes it
        // before its next wait, however long its source was busy before.
        quiet_since_ = 0;
        if (!unread_since_) unread_since_ = now;
        if (now - unread_since_ < kUnreadBound) return false;
    } else {
        unread_since_ = 0;
        if (output_came(int(kSettleTime / pc::kNanosPerMs))) {
            quiet_since_ = 0;
            return false;
        }
        now = real_now_ns();
        bool quiet = std::all_of(sources.begin(), sources.end(), [](const auto& s) { return !s->quiet || s->quiet(); });
        if (!quiet) {
            quiet_since_ = 0;
            if (now - unsettled_since_ < kBusyBound) return false;
        } else {
            if (!quiet_since_) quiet_since_ = now;
            if (now - quiet_since_ < kSettleTime) return false;
        }
    }
    unsettled_since_ = 0;
    quiet_since_ = 0;
    unread_since_ = 0;
    settled_ = true;
    return true;
}

void ScriptHost::input_point(pc::Machine& m, pc::InputPoint point) {
    if (!keyboard_empty(m)) return;
    if (!sources_settled(m)) return;
    // While a routine on the timer has work for the next tick (a resident program's pop-up waiting
    // for a safe moment, such as DOS's next idle call) the program is not waiting for input: that
    // work comes first, then the step.
    if (m.tick_work_waiting()) {
        if (!timer_work_since_) timer_work_since_ = m.now();
        if (m.now() - *timer_work_since_ < kTimerWorkBound) return;
    } else {
        timer_work_since_.reset();
    }
    if (hold_until_) {
        if (m.now() < *hold_until_) return;
        hold_until_.reset();
    }
    while (next_ < steps_.size()) {
        const ScriptStep& step = steps_[next_++];
        switch (step.kind) {
        case ScriptStep::Kind::keys:
            for (uint8_t code : step.scancodes) m.key_scancode(code);
            settled_ = false;
            return;
        case ScriptStep::Kind::mouse:
            m.mouse_report(step.x, step.y, step.buttons);
            settled_ = false;
            return;
        case ScriptStep::Kind::text: {
            pc::TextInput* channel = m.find<pc::TextInput>();
            if (channel && channel->accepting(m)) {
                channel->push({step.text, step.paste});
                settled_ = false;
                return;
            }
            // Nothing takes text now: it is typed on the keyboard, key by key, in its place.
            std::vector<ScriptStep> keys;
            for (std::vector<uint8_t>& codes : text_as_keys(step.text)) {
                ScriptStep k;
                k.scancodes = std::move(codes);
                k.token = step.token;
                keys.push_back(std::move(k));
            }
            steps_.insert(steps_.begin() + long(next_), keys.begin(), keys.end());
            continue;
        }
        case ScriptStep::Kind::wait:
            if (step.ticks == 0) continue;
            hold_until_ = m.now() + uint64_t(step.ticks) * pc::kTickPeriod;
            return;
        }
    }
    if (point == pc::InputPoint::halt) throw pc::InputExhausted{};
    if (!spent_at_) spent_at_ = m.now();
    if (m.now() - *spent_at_ >= kSpentPollGrace) throw pc::InputExhausted{};
}

void ScriptHost::console_output(pc::Machine&, uint8_t c) {
    constexpr uint8_t kCr = 0x0D, kLf = 0x0A;
    if (pending_cr_) {
        pending_cr_ = false;
        if (c == kLf) {
            console_ << '\n';
            at_line_start_ = true;
            return;
        }
        console_ << '\r';
    }
    if (c == kCr) {
        pending_cr_ = true;
        return;
    }
    at_line_start_ = c == kLf;
    if (c < 0x80) {
        console_ << char(c);
        return;
    }
    std::string glyph;
    pc::cp437::append_utf8(glyph, pc::cp437::to_unicode(c));
    console_ << glyph;
}

void ScriptHost::flush_console() {
    if (pending_cr_) {
        console_ << '\r';
        at_line_start_ = false;
    }
    pending_cr_ = false;
    console_.flush();
}

}  // namespace host
