// The terminal front end's host port, shared by the files that implement it: terminal.cpp (opening,
// the picture, resizes, job control and the run), term_loop.cpp (the machine's waits and input
// points: when to sleep on the terminal, when to show a picture, feeding keys). Signals are
// term_signals.cpp's, decoding the terminal's bytes term_input.cpp's.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/input_queue.h"
#include "host/term_clock.h"
#include "host/term_console.h"
#include "host/term_input.h"
#include "host/term_keys.h"
#include "host/term_screen.h"
#include "host/term_signals.h"
#include "pc/machine.h"

namespace host {

constexpr uint64_t kFrameInterval = 16'000'000;   // at most ~60 pictures a second
constexpr uint64_t kLongSleep = 20'000'000;       // a sleep this long is preceded by a picture
// A paced program that draws this long (virtual time) without reaching an input point has its picture
// shown unfinished.
constexpr uint64_t kUnfinishedDrawing = 100'000'000;
// A program whose latest input point lies no further back than this (ten platform accesses) is polling
// now, not drawing: a poll loop comes round well within it, and the calls between a last poll and the
// first write of a picture (an interrupt costs five accesses) usually take longer.
constexpr uint64_t kPollingNow = 20'000;
constexpr uint64_t kInputInterval = 10'000'000;   // how often a busy machine looks at the terminal
constexpr uint64_t kTakeoverInterval = 10'000'000;  // virtual time between looks at a polling program's screen
constexpr uint64_t kIdleWake = 1'000'000'000;     // a machine with no need of its ticks is caught up this often
constexpr int kMinRows = 24, kMaxRows = 50;

// A signal that ends the run: unwinds out of the program to run_terminal.
struct TerminalStop {
    int signal;
};

// The terminal's size from standard output; false when it has none.
bool terminal_size(int& lines, int& columns);

class TerminalHost : public pc::HostPort {
public:
    TerminalHost(pc::Machine& m, bool follow_rows) : m_(m), follow_rows_(follow_rows), clock_(RealClock::started_now()) {}
    ~TerminalHost() override { close(); }

    // Opens the keyboard side; false with `error` set when standard input is no terminal.
    bool open_input(std::string& error);
    // After boot: the screen as the program will find it.
    void start();
    // The run is over: the terminal as the PC left it. `cut_short` when a signal or a machine fault
    // ended the run before the program did: a picture then stays with the shell's cursor on the line
    // below it, since the program never placed its cursor for the prompt.
    void finish(bool cut_short);
    // Gives the keyboard back: termkey stopped, the terminal's modes as they were at the start.
    void close();

    void input_point(pc::Machine&, pc::InputPoint kind) override;
    uint64_t wait_until(pc::Machine&, uint64_t deadline) override;
    void console_output(pc::Machine&, uint8_t ch) override;
    void bell(pc::Machine&) override;
    void scrolled_off(pc::Machine&, const uint8_t* cells, int rows, int columns) override;

private:
    Frame frame();
    void check_stop() {
        if (g_suspend || g_continued) job_control();
        if (g_stop_signal) throw TerminalStop{g_stop_signal};
    }
    void job_control();
    void give_back_modes();
    void take_modes();
    void take_over();
    void check_takeover();
    void maybe_render(uint64_t real, bool force);
    void flush_text();
    void pump_input();
    bool sleep_on_input(uint64_t until_real);
    int poll_terminal(uint64_t until_real);
    void take_input(int ready);
    bool picture_changed();
    [[gnu::noinline]] void input_point_work(pc::Machine& m, pc::InputPoint kind);
    bool visible_moment(pc::Machine& m);
    uint64_t idle_sleep(pc::Machine& m, uint64_t deadline);
    void read_terminal();
    void read_keys();
    void handle_event(const TermEvent& event);
    void feed_keys();
    void answer_input();
    void handle_resize();
    void apply_resize();
    void mark_blank_cells();
    void reset_model();

    pc::Machine& m_;
    bool follow_rows_;
    RealClock clock_;
    std::unique_ptr<TermInput> input_;  // the terminal's keys and mouse reports, once open_input succeeded
    KeyContext key_context_;
    std::unique_ptr<TerminalScreen> screen_;
    ConsoleModel model_;
    ConsoleText text_;
    std::string pending_text_;  // ordinary text not yet written
    std::string later_text_;    // console output after the take-over, for a terminal given back

    InputQueue pending_keys_;  // keys and text read, not yet taken by the machine
    MouseTracker mouse_;
    unsigned reported_buttons_ = 0;  // the buttons of the last mouse report to the machine
    bool delivered_ = false;  // an event went to the machine during this wait
    bool polled_ = false;     // the program reached an input point since the last wait
    uint64_t last_poll_at_ = 0;   // virtual time of the program's latest input point
    uint64_t last_finished_ = 0;  // virtual time of the last paced wait that found the program polling
    bool bell_rung_ = false;  // the bell sounded since the clock last ran free
    bool catching_up_ = false;  // after an idle sleep: ticks up to catch_up_to_ come before input
    uint64_t catch_up_to_ = 0;

    uint64_t last_render_ = 0, last_input_ = 0;  // real time
    uint64_t last_takeover_check_ = 0;            // virtual time
    bool resize_pending_ = true;                  // the row count may differ from the terminal's
    std::vector<uint8_t> last_cells_;
    Frame last_frame_;
    bool have_last_frame_ = false;
    int wanted_rows_ = 0;
};

}  // namespace host
