// Delivery of the key script at the program's input points, and the console stream of a headless run.
#include "host/script_host.h"

#include <string>

#include "pc/bda.h"
#include "pc/cp437.h"

namespace host {

bool ScriptHost::keyboard_empty(pc::Machine& m) {
    const pc::BiosData& bda = pc::BiosData::at(m.memory());
    return bda.kb_head == bda.kb_tail && m.keyboard_idle() && m.mouse_idle();
}

void ScriptHost::input_point(pc::Machine& m, pc::InputPoint point) {
    if (!keyboard_empty(m)) return;
    if (hold_until_) {
        if (m.now() < *hold_until_) return;
        hold_until_.reset();
    }
    while (next_ < steps_.size()) {
        const ScriptStep& step = steps_[next_++];
        switch (step.kind) {
        case ScriptStep::Kind::keys:
            for (uint8_t code : step.scancodes) m.key_scancode(code);
            return;
        case ScriptStep::Kind::mouse:
            m.mouse_report(step.x, step.y, step.buttons);
            return;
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
