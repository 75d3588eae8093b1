// The terminal front end's waits (term_host.h): what the machine's input points and waits do in a
// terminal. The machine's virtual time keeps step with real time only where a person could notice
// (term_clock.h); here it is decided when that is, when to sleep on the terminal's input and for how
// long, when a picture is shown, and when the keys read go to the machine's keyboard.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/pc_keys.h"
#include "host/term_host.h"
#include "pc/cp437.h"
#include "pc/mouse/driver.h"

namespace host {

void TerminalHost::handle_event(const TermEvent& event) {
    if (event.kind == TermEvent::Kind::mouse) {
        if (!screen_) return;  // no picture, no pointer to aim
        MouseAction action = mouse_.event(event.mouse, event.button, event.line, event.column, frame().rows);
        if (action.report) {
            if (action.report->buttons != reported_buttons_) answer_input();
            reported_buttons_ = action.report->buttons;
            m_.mouse_report(action.report->x, action.report->y, action.report->buttons);
            delivered_ = true;
        }
        if (action.key) {
            // The wheel: wheel steps to a program that asked the driver for them (LINUX.COM for a
            // child that wants mouse reports), else the arrow keys it scrolls with.
            if (pc::mouse::wheel_reports(m_)) {
                const int column = std::clamp(event.column - 1, 0, 79), row = std::clamp(event.line - 1, 0, frame().rows - 1);
                m_.mouse_report(column * kPixelsPerCell, row * kPixelsPerCell, mouse_.buttons(), *action.key == "Up" ? -1 : 1);
                delivered_ = true;
            } else if (auto seq = key_sequence(*action.key)) {
                pending_keys_.push_keys(*seq);
            }
        }
        return;
    }
    if (event.kind == TermEvent::Kind::text) {
        pending_keys_.push_text(event.text, event.paste);
        return;
    }
    std::vector<uint8_t> codes = pc_scan_codes(event.key, key_context_);
    if (codes.empty()) {
        // A character the PC keyboard cannot type is text: it goes beside the keyboard, byte for byte.
        const TermKeyKey& k = event.key;
        if (k.type == TERMKEY_TYPE_UNICODE && !(k.modifiers & ~TERMKEY_KEYMOD_SHIFT) && k.code.codepoint >= 0x80 &&
            !keyboard_types(char32_t(k.code.codepoint))) {
            std::string utf8;
            pc::cp437::append_utf8(utf8, char32_t(k.code.codepoint));
            pending_keys_.push_text(std::move(utf8), false);
        }
        return;
    }
    if (is_ctrl_break(codes)) {
        // The BIOS empties its buffer at Ctrl-Break: keys typed before it are dropped here too.
        pending_keys_.clear();
        answer_input();
        for (uint8_t c : codes) m_.key_scancode(c);
        delivered_ = true;
        return;
    }
    pending_keys_.push_keys(std::move(codes));
}

// Reads what the terminal sent into the input decoder. The end of the terminal's input (the terminal
// went away) ends the run as a hang-up does.
void TerminalHost::read_terminal() {
    char buf[4096];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n == 0) throw TerminalStop{SIGHUP};
    if (n < 0) return;  // EINTR or EAGAIN: poll again
    input_->feed(buf, size_t(n));
}

void TerminalHost::read_keys() {
    if (!input_) return;
    input_->decode(clock_.now());
    feed_keys();
}

void TerminalHost::feed_keys() {
    if (pending_keys_.empty() || !pending_keys_.feed(m_)) return;
    answer_input();
    delivered_ = true;
}

// A key or a button goes to the machine: its answer is due now, however far ahead it ran.
void TerminalHost::answer_input() { clock_.answer(m_.now(), clock_.now()); }

// Drains the wake pipe and the terminal without waiting.
void TerminalHost::pump_input() {
    last_input_ = clock_.now();
    delivered_ = false;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_fd(), POLLIN, 0}};
    if (poll(fds, 2, 0) > 0) {
        if (fds[1].revents & POLLIN) drain_wake_pipe();
        if ((fds[0].revents & POLLIN) && input_) read_terminal();
    }
    if (g_resized) handle_resize();
    read_keys();
}

// Sleeps until `until_real` or until the terminal, a resize or a signal wakes it. True when an event
// went to the machine.
bool TerminalHost::sleep_on_input(uint64_t until_real) {
    take_input(poll_terminal(until_real));
    return delivered_;
}

// Sleeps until `until_real`, a held Esc's wait or until the terminal, a resize or a signal wakes it,
// without reading the terminal. Returns the terminal's poll events (0 when it has nothing).
int TerminalHost::poll_terminal(uint64_t until_real) {
    if (screen_) screen_->flush();  // the picture is whole on the terminal before any sleep
    uint64_t now = clock_.now();
    uint64_t until = until_real;
    if (input_)
        if (auto ends = input_->wait_ends()) until = std::min(until, *ends);
    uint64_t wait = until > now ? until - now : 0;
    timespec ts{time_t(wait / 1'000'000'000u), long(wait % 1'000'000'000u)};
    // The machine's event sources (the pty shell's child) are watched too, so that their output is
    // taken the moment it comes; a ready one is left alone until the program has read it.
    std::vector<pollfd> fds = {{STDIN_FILENO, POLLIN, 0}, {wake_fd(), POLLIN, 0}};
    std::vector<pc::Machine::EventSource*> watched;
    for (const auto& source : m_.event_sources())
        if (!source->ready && source->fd >= 0) {
            fds.push_back({source->fd, POLLIN, 0});
            watched.push_back(source.get());
        }
    delivered_ = false;
    int n = ppoll(fds.data(), fds.size(), &ts, nullptr);
    if (n < 0 && errno != EINTR) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    for (size_t i = 0; n > 0 && i < watched.size(); ++i)
        if (fds[2 + i].revents) {
            watched[i]->ready = true;
            delivered_ = true;
        }
    if (n > 0 && (fds[1].revents & POLLIN)) drain_wake_pipe();
    if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN))
        throw TerminalStop{SIGHUP};
    if (g_resized) handle_resize();
    return n > 0 ? fds[0].revents : 0;
}

// Reads what the terminal has (`ready` from poll_terminal) and hands what is due to the machine.
void TerminalHost::take_input(int ready) {
    if ((ready & POLLIN) && input_) read_terminal();
    last_input_ = clock_.now();
    read_keys();
}

// A moment a person could notice: the machine halts (it waits; keys are timed against what is on the
// screen), or it reached an input point with something new to show (a changed picture, console text,
// the bell). A program that draws without looking for input is in the middle of its work.
bool TerminalHost::visible_moment(pc::Machine& m) {
    bool polled = polled_;
    polled_ = false;
    if (m.halted()) return true;
    return polled && (bell_rung_ || !pending_text_.empty() || picture_changed());
}

// The machine is halted and needs none of its ticks: sleeps until the terminal has input, a signal
// comes, or kIdleWake has passed. The ticks that fell due meanwhile are then delivered one by one at
// their own virtual times (the machine asks for each in turn) before the terminal is read, so that the
// tick count, the time of day and every tick routine come out as if the host had woken for each.
uint64_t TerminalHost::idle_sleep(pc::Machine& m, uint64_t deadline) {
    maybe_render(clock_.now(), true);
    flush_text();
    std::fflush(stdout);
    int ready = poll_terminal(clock_.now() + kIdleWake);
    check_stop();
    uint64_t real = clock_.now();
    uint64_t upto = catch_up_to(clock_, m.now(), real);
    if (upto >= deadline) {
        catching_up_ = true;
        catch_up_to_ = upto;
        return deadline;
    }
    take_input(ready);
    if (delivered_) clock_.release(upto, real);
    return upto;
}

void TerminalHost::input_point(pc::Machine& m, pc::InputPoint kind) {
    // Called at every poll of a busy program (a delay loop polls about 125,000 times a second): one
    // test of what is nearly always clear, the work out of line. The terminal itself is read in
    // wait_until, which a running machine reaches every millisecond.
    if (g_suspend | g_continued | g_stop_signal | resize_pending_ | !screen_ | !pending_keys_.empty() |
        !pending_text_.empty()) [[unlikely]] {
        input_point_work(m, kind);
        return;
    }
    polled_ = true;
    last_poll_at_ = m.now();
}

void TerminalHost::input_point_work(pc::Machine& m, pc::InputPoint kind) {
    check_stop();
    polled_ = true;
    last_poll_at_ = m.now();
    if (resize_pending_) apply_resize();
    // A program that waits has finished what it was drawing; one that polls is looked at now and then.
    if (!screen_ && (kind == pc::InputPoint::halt || m.now() - last_takeover_check_ >= kTakeoverInterval)) {
        last_takeover_check_ = m.now();
        check_takeover();
    }
    if (!pending_keys_.empty()) feed_keys();
    if (!pending_text_.empty()) flush_text();
}

uint64_t TerminalHost::wait_until(pc::Machine& m, uint64_t deadline) {
    check_stop();
    if (catching_up_) {
        if (deadline <= catch_up_to_) return deadline;
        // Caught up: the terminal is read at once, at the virtual time the sleep ended.
        catching_up_ = false;
        last_input_ = 0;
        return std::max(m.now(), catch_up_to_);
    }
    uint64_t real = clock_.now();
    clock_.forgive_lag(m.now(), real);
    if (real - last_input_ >= kInputInterval) {
        pump_input();
        if (delivered_ && m.halted()) {
            // Input that ends a halt is served at once; the answer to it runs free until it shows.
            clock_.release(m.now(), real);
            return m.now();
        }
    }
    bool finished = true;  // the program has finished drawing what the screen shows
    if (!clock_.paced()) {
        if (!visible_moment(m)) {
            // Free: nothing to show yet. Only a machine that ran kFreeRun ahead sleeps.
            WaitPlan plan = plan_wait(clock_, m.now(), deadline, real);
            if (!plan.sleep) return plan.result;
            if (sleep_on_input(plan.sleep_until_real)) return woken_at(clock_, m.now(), deadline, clock_.now());
            return clock_.now() >= plan.sleep_until_real ? plan.result : m.now();
        }
        // The first visible moment: shown as soon as the free lead allows, and paced from here on.
        WaitPlan plan = plan_wait(clock_, m.now(), m.now(), real);
        while (plan.sleep && real < plan.sleep_until_real) {
            sleep_on_input(plan.sleep_until_real);
            check_stop();
            real = clock_.now();
        }
        clock_.pace(m.now(), real);
        bell_rung_ = false;
        maybe_render(real, true);
    } else {
        // A paced machine may be ahead of real time: what it drew waits for its own time. As at the
        // first visible moment, a picture is taken while the program looks for input (it polls now, or
        // halts): it has finished drawing it, and a half-drawn one is not shown. A program that draws
        // for longer without looking for input has its picture shown as it stands.
        const bool polling = m.halted() || m.now() - last_poll_at_ <= kPollingNow;
        polled_ = false;
        if (polling) last_finished_ = m.now();
        finished = polling || m.now() - last_finished_ >= kUnfinishedDrawing;
        // A finished picture not shown yet holds the machine to its own time: it does not run ahead
        // past it, however soon the rate of pictures lets the next one out.
        if (finished) {
            uint64_t due = clock_.real_at(m.now());
            if (real < due && (!pending_text_.empty() || picture_changed())) {
                while (real < due) {
                    sleep_on_input(due);
                    check_stop();
                    real = clock_.now();
                    due = clock_.real_at(m.now());  // a key or a button makes it due at once
                }
            }
            maybe_render(real, false);
        }
    }
    for (;;) {
        if (m.tick_quiet() && pending_keys_.empty() && !(input_ && input_->waiting()))
            return idle_sleep(m, deadline);
        WaitPlan plan = plan_wait(clock_, m.now(), deadline, real);
        if (!plan.sleep) return plan.result;
        if (finished && plan.sleep_until_real - real >= kLongSleep) maybe_render(real, true);
        flush_text();
        bool woke = sleep_on_input(plan.sleep_until_real);
        check_stop();
        real = clock_.now();
        if (woke) {
            uint64_t at = woken_at(clock_, m.now(), deadline, real);
            if (m.halted()) clock_.release(at, real);
            return at;
        }
        if (real >= plan.sleep_until_real) return plan.result;
    }
}


}  // namespace host
