// The terminal front end: `orvex` without --headless. The machine runs with an interactive clock and
// this file is its host port: it sleeps on the terminal's input so that virtual time keeps step with
// real time, turns keys and mouse reports into PC hardware events, and shows the PC's screen.
//
// A run has two phases. At first the program's DOS output is ordinary text in the terminal (a banner,
// an error, the stand-in command interpreter). Once video memory holds anything but that output, the
// screen is taken over: curses shows video memory on the alternate screen from then on. At the end,
// a screen that is back to what the program found gives the terminal back as it was; any other
// screen stays on the terminal with the shell's cursor at the PC's (docs/terminal.md).
//
// Blank cells of the boot screen are marked with character 00h instead of 20h: both show as blanks,
// but a program that clears the screen writes 20h, so that "cleared" and "put back" can be told apart.
#include "host/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <termkey.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/boot.h"
#include "host/headless.h"
#include "host/pc_keys.h"
#include "host/requests.h"
#include "host/term_clock.h"
#include "host/term_console.h"
#include "host/term_keys.h"
#include "host/term_screen.h"
#include "pc/bda.h"
#include "pc/bios/bios.h"
#include "pc/bios/video.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace host {

namespace {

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
constexpr int kEscapeWaitMs = 25;
constexpr int kMinRows = 25, kMaxRows = 50;
constexpr int kMdaCharHeight = 14, kCgaCharHeight = 8;
constexpr char kLineFeed = '\n', kCarriageReturn = '\r';

// --- signals: handlers only set flags and wake the poll through a pipe
volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_suspend = 0;    // SIGTSTP: give the terminal back, then stop
volatile sig_atomic_t g_continued = 0;  // SIGCONT: the terminal's modes may be the shell's again
int g_wake_pipe[2] = {-1, -1};
termios g_saved_termios;
bool g_have_termios = false;
// What a fatal signal writes to the terminal before the process dies (no curses in a handler).
char g_emergency[512];
volatile size_t g_emergency_length = 0;

void wake() {
    if (g_wake_pipe[1] >= 0) {
        char c = 0;
        [[maybe_unused]] ssize_t n = write(g_wake_pipe[1], &c, 1);
    }
}

void on_stop_signal(int sig) {
    g_stop_signal = sig;
    wake();
}

void on_resize_signal(int) {
    g_resized = 1;
    wake();
}

void on_job_signal(int sig) {
    if (sig == SIGTSTP) g_suspend = 1;
    else g_continued = 1;
    wake();
}

void on_fatal_signal(int sig) {
    remove_socket_after_signal();
    size_t n = g_emergency_length;
    if (n) [[maybe_unused]] ssize_t w = write(STDOUT_FILENO, g_emergency, n);
    if (g_have_termios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_termios);
    signal(sig, SIG_DFL);
    raise(sig);
}

void set_emergency(const std::string& s) {
    g_emergency_length = 0;
    size_t n = std::min(s.size(), sizeof g_emergency);
    std::memcpy(g_emergency, s.data(), n);
    g_emergency_length = n;
}

// Every signal whose default action ends the process is caught, so that the terminal is given back
// first (SIGKILL cannot be). Those that ask a program to end end the run at the next pass through the
// front end; those that report a crash restore the terminal in their handler.
constexpr std::array kStopSignals = {
    SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
    SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr std::array kJobSignals = {SIGTSTP, SIGCONT};
constexpr int kSignalSlots = 65;
struct sigaction g_previous[kSignalSlots];

// The stop signals above and the real-time signals (whose numbers are known only at run time).
std::vector<int> stop_signals() {
    std::vector<int> v(kStopSignals.begin(), kStopSignals.end());
    for (int s = SIGRTMIN; s <= SIGRTMAX && s < kSignalSlots; ++s) v.push_back(s);
    return v;
}

void install(int signal, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigaction(signal, &sa, &g_previous[signal]);
    // A signal the parent had ignored (nohup) stays ignored.
    if (g_previous[signal].sa_handler == SIG_IGN) sigaction(signal, &g_previous[signal], nullptr);
}

void install_signal_handlers() {
    for (int s : stop_signals()) install(s, on_stop_signal, 0);
    install(SIGWINCH, on_resize_signal, SA_RESTART);
    for (int s : kJobSignals) install(s, on_job_signal, SA_RESTART);
    for (int s : kFatalSignals) install(s, on_fatal_signal, SA_RESETHAND);
}

void restore_signal_handlers() {
    for (int s : stop_signals()) sigaction(s, &g_previous[s], nullptr);
    for (int s : kFatalSignals) sigaction(s, &g_previous[s], nullptr);
    for (int s : kJobSignals) sigaction(s, &g_previous[s], nullptr);
    sigaction(SIGWINCH, &g_previous[SIGWINCH], nullptr);
}

// Stops the process as SIGTSTP's default action would; returns once it is continued.
void stop_process() {
    struct sigaction dfl {}, own {};
    sigemptyset(&dfl.sa_mask);
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &dfl, &own);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &own, nullptr);
}

// A signal that ends the run: unwinds out of the program to run_terminal.
struct TerminalStop {
    int signal;
};

bool terminal_size(int& lines, int& columns) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    lines = ws.ws_row;
    columns = ws.ws_col;
    return true;
}

class TerminalHost : public pc::HostPort {
public:
    TerminalHost(pc::Machine& m, bool follow_rows) : m_(m), follow_rows_(follow_rows), clock_(real_now_ns()) {}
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
    void handle_key(const TermKeyKey& key);
    void feed_keys();
    void answer_input();
    void handle_resize();
    void apply_resize();
    void mark_blank_cells();
    void reset_model();

    pc::Machine& m_;
    bool follow_rows_;
    RealClock clock_;
    TermKey* tk_ = nullptr;
    KeyContext key_context_;
    std::unique_ptr<TerminalScreen> screen_;
    ConsoleModel model_;
    ConsoleText text_;
    std::string pending_text_;  // ordinary text not yet written
    std::string later_text_;    // console output after the take-over, for a terminal given back

    std::deque<std::vector<uint8_t>> pending_keys_;
    MouseTracker mouse_;
    unsigned reported_buttons_ = 0;  // the buttons of the last mouse report to the machine
    bool delivered_ = false;  // an event went to the machine during this wait
    bool polled_ = false;     // the program reached an input point since the last wait
    uint64_t last_poll_at_ = 0;   // virtual time of the program's latest input point
    uint64_t last_finished_ = 0;  // virtual time of the last paced wait that found the program polling
    bool bell_rung_ = false;  // the bell sounded since the clock last ran free
    bool catching_up_ = false;  // after an idle sleep: ticks up to catch_up_to_ come before input
    uint64_t catch_up_to_ = 0;
    CsiFilter csi_filter_;
    uint64_t escape_since_ = 0;  // termkey holds a lone Esc since then (real time), or 0

    uint64_t last_render_ = 0, last_input_ = 0;  // real time
    uint64_t last_takeover_check_ = 0;            // virtual time
    bool resize_pending_ = true;                  // the row count may differ from the terminal's
    std::vector<uint8_t> last_cells_;
    Frame last_frame_;
    bool have_last_frame_ = false;
    int wanted_rows_ = 0;
    size_t typeahead_ = 0;  // bytes typed before the terminal was taken, still to be read
};

// DOS text is written as the teletype moves: a line feed goes down without returning.
void output_as_teletype() {
    termios t{};
    if (tcgetattr(STDOUT_FILENO, &t) == 0) {
        t.c_oflag &= tcflag_t(~ONLCR);
        tcsetattr(STDOUT_FILENO, TCSADRAIN, &t);
    }
}

bool TerminalHost::open_input(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "the terminal front end needs a terminal on standard input and output (use --headless "
                "to run without one)";
        return false;
    }
    if (!g_have_termios && tcgetattr(STDIN_FILENO, &g_saved_termios) == 0) g_have_termios = true;
    key_context_.interrupt_char = g_have_termios ? g_saved_termios.c_cc[VINTR] : 0x03;
    if (key_context_.interrupt_char == _POSIX_VDISABLE) key_context_.interrupt_char = 0;

    tk_ = termkey_new(STDIN_FILENO, TERMKEY_FLAG_CTRLC | TERMKEY_FLAG_EINTR | TERMKEY_FLAG_NOSTART);
    if (!tk_) {
        error = "cannot read the terminal's keys (is TERM set?)";
        return false;
    }
    hide_mouse_prefix(tk_);
    if (!termkey_start(tk_)) {
        termkey_destroy(tk_);
        tk_ = nullptr;
        error = "cannot start reading the terminal's keys";
        return false;
    }
    termkey_set_waittime(tk_, kEscapeWaitMs);
    termkey_set_canonflags(tk_, termkey_get_canonflags(tk_) | TERMKEY_CANON_DELBS);
    output_as_teletype();
    // What was typed before the terminal was ours waits in its queue, cooked: Enter became a line feed.
    int queued = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &queued) == 0 && queued > 0) typeahead_ = size_t(queued);
    int lines = 0, columns = 0;
    if (terminal_size(lines, columns)) wanted_rows_ = std::clamp(lines, kMinRows, kMaxRows);
    return true;
}

void TerminalHost::close() {
    if (tk_) {
        termkey_destroy(tk_);
        tk_ = nullptr;
    }
    if (g_have_termios) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_termios);
}

// The terminal as the shell had it: the picture's modes off (mouse reporting, alternate screen,
// cursor style; curses' own), keypad mode off (termkey_stop) and the termios found at the start.
void TerminalHost::give_back_modes() {
    flush_text();
    if (screen_) screen_->suspend();
    if (tk_) termkey_stop(tk_);
    if (g_have_termios) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_termios);
    std::fflush(stdout);
}

// Every mode of the run again, and the picture drawn whole: what give_back_modes undid, or what a
// shell put back while the process was stopped by a signal it could not catch (SIGSTOP).
void TerminalHost::take_modes() {
    if (tk_) termkey_start(tk_);
    output_as_teletype();
    if (screen_) {
        screen_->resume();
        have_last_frame_ = false;
        maybe_render(real_now_ns(), true);
    }
    g_resized = 1;  // the terminal may have changed size while the process was stopped
}

// SIGTSTP is handled as full-screen programs handle it: the terminal is given back whole, the process
// stops, and once continued the modes are taken again and the picture redrawn. A SIGCONT without a
// SIGTSTP of ours followed a SIGSTOP: the modes are taken again all the same.
void TerminalHost::job_control() {
    if (g_suspend) {
        g_suspend = 0;
        give_back_modes();
        stop_process();
        g_continued = 0;
        take_modes();
        return;
    }
    g_continued = 0;
    give_back_modes();
    take_modes();
}

Frame TerminalHost::frame() {
    static const std::vector<uint8_t> kBlankScreen(size_t(kMaxRows) * kScreenColumns * 2, 0);
    pc::bios::VideoState v = pc::bios::video_state(m_);
    Frame f;
    f.rows = std::clamp(v.rows, 1, kMaxRows);
    f.columns = std::clamp(v.columns, 1, kScreenColumns);
    f.cells = v.text ? m_.memory().data(pc::linear(v.segment, v.page_offset)) : kBlankScreen.data();
    f.cursor_row = v.cursor_row;
    f.cursor_column = v.cursor_column;
    f.border = v.border;
    int start = (v.cursor_shape >> 8) & 0x1F, end = v.cursor_shape & 0x1F;
    int height = pc::BiosData::at(m_.memory()).char_height;
    if (v.adapter == pc::Adapter::mda) height = kMdaCharHeight;
    else if (v.adapter == pc::Adapter::cga || height <= 0) height = kCgaCharHeight;
    bool ega_or_vga = v.adapter == pc::Adapter::ega || v.adapter == pc::Adapter::vga;
    // An EGA or VGA shows no cursor when its start line lies below its end line.
    f.cursor_shown = v.cursor_visible && v.text && !(ega_or_vga && start > end);
    f.cursor_block = (end - start + 1) * 2 >= height;
    return f;
}

void TerminalHost::mark_blank_cells() {
    if (!pc::bios::video_state(m_).text) return;
    Frame f = frame();
    auto* cells = const_cast<uint8_t*>(f.cells);
    for (size_t i = 0; i < size_t(f.rows) * kScreenColumns; ++i)
        if (cells[2 * i] == ' ') cells[2 * i] = 0;
}

void TerminalHost::reset_model() {
    Frame f = frame();
    model_.reset(f.cells, f.rows, f.cursor_row, f.cursor_column);
}

void TerminalHost::start() {
    mark_blank_cells();
    reset_model();
    last_input_ = last_render_ = real_now_ns();
}

void TerminalHost::console_output(pc::Machine&, uint8_t ch) {
    model_.put(ch);
    text_.put(ch, screen_ ? later_text_ : pending_text_);
    if (pending_text_.size() >= 4096) flush_text();
}

void TerminalHost::bell(pc::Machine&) {
    bell_rung_ = true;
    if (screen_) screen_->sound_bell();
    else pending_text_ += '\a';
}

void TerminalHost::flush_text() {
    if (pending_text_.empty()) return;
    std::fwrite(pending_text_.data(), 1, pending_text_.size(), stdout);
    std::fflush(stdout);
    pending_text_.clear();
}

void TerminalHost::take_over() {
    flush_text();
    std::string error;
    bool mono = pc::bios::video_state(m_).adapter == pc::Adapter::mda;
    screen_ = TerminalScreen::open(mono, error);
    if (!screen_) throw std::runtime_error(error);
    set_emergency(screen_->emergency_reset());
    have_last_frame_ = false;
    maybe_render(real_now_ns(), true);
}

void TerminalHost::check_takeover() {
    Frame f = frame();
    if (!model_.matches(f.cells, f.rows, f.cursor_row, f.cursor_column)) take_over();
}

// Whether the picture differs from the one last shown (false before the take-over).
bool TerminalHost::picture_changed() {
    if (!screen_) return false;
    Frame f = frame();
    size_t bytes = size_t(f.rows) * size_t(f.columns) * 2;
    bool same = have_last_frame_ && f.rows == last_frame_.rows && f.columns == last_frame_.columns &&
                f.cursor_row == last_frame_.cursor_row &&
                f.cursor_column == last_frame_.cursor_column &&
                f.cursor_shown == last_frame_.cursor_shown && f.cursor_block == last_frame_.cursor_block &&
                f.border == last_frame_.border && last_cells_.size() == bytes &&
                std::memcmp(last_cells_.data(), f.cells, bytes) == 0;
    return !same;
}

void TerminalHost::maybe_render(uint64_t real, bool force) {
    if (!screen_) return;
    if (!force && real - last_render_ < kFrameInterval) return;
    if (!picture_changed()) return;
    Frame f = frame();
    size_t bytes = size_t(f.rows) * size_t(f.columns) * 2;
    screen_->render(f);
    last_cells_.assign(f.cells, f.cells + bytes);
    last_frame_ = f;
    have_last_frame_ = true;
    last_render_ = real;
}

void TerminalHost::handle_key(const TermKeyKey& key) {
    if (key.type == TERMKEY_TYPE_MOUSE) {
        TermKeyMouseEvent event;
        int button = 0, line = 0, col = 0;
        if (termkey_interpret_mouse(tk_, &key, &event, &button, &line, &col) != TERMKEY_RES_KEY) return;
        if (!screen_) return;  // no picture, no pointer to aim
        MouseAction action = mouse_.event(event, button, line, col, frame().rows);
        if (action.report) {
            if (action.report->buttons != reported_buttons_) answer_input();
            reported_buttons_ = action.report->buttons;
            m_.mouse_report(action.report->x, action.report->y, action.report->buttons);
            delivered_ = true;
        }
        if (action.key) {
            if (auto seq = key_sequence(*action.key)) pending_keys_.push_back(*seq);
        }
        return;
    }
    std::vector<uint8_t> codes = pc_scan_codes(key, key_context_);
    if (codes.empty()) return;
    if (is_ctrl_break(codes)) {
        // The BIOS empties its buffer at Ctrl-Break: keys typed before it are dropped here too.
        pending_keys_.clear();
        answer_input();
        for (uint8_t c : codes) m_.key_scancode(c);
        delivered_ = true;
        return;
    }
    pending_keys_.push_back(std::move(codes));
}

// Reads what the terminal sent and hands it to libtermkey through the CSI filter. The end of the
// terminal's input (the terminal went away) ends the run as a hang-up does.
void TerminalHost::read_terminal() {
    char buf[4096];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n == 0) throw TerminalStop{SIGHUP};
    if (n < 0) return;  // EINTR or EAGAIN: poll again
    // In the typeahead a line feed is the Enter key that the terminal's cooked mode turned into one.
    for (ssize_t i = 0; i < n && typeahead_ > 0; ++i, --typeahead_)
        if (buf[i] == kLineFeed) buf[i] = kCarriageReturn;
    const std::string bytes = csi_filter_.feed(buf, size_t(n));
    if (!bytes.empty()) termkey_push_bytes(tk_, bytes.data(), bytes.size());
}

void TerminalHost::read_keys() {
    if (!tk_) return;
    for (;;) {
        // Filled each time: libtermkey 0.22 leaves fields unset on some malformed sequences, and
        // such keys are dropped.
        TermKeyKey key;
        fill_unset_key(key);
        TermKeyResult r = termkey_getkey(tk_, &key);
        if (r == TERMKEY_RES_KEY) {
            escape_since_ = 0;
            if (key_is_sound(key)) handle_key(key);
            continue;
        }
        if (r == TERMKEY_RES_AGAIN || (r == TERMKEY_RES_NONE && csi_filter_.holding())) {
            uint64_t now = real_now_ns();
            if (!escape_since_) escape_since_ = now;
            if (now - escape_since_ >= uint64_t(kEscapeWaitMs) * pc::kNanosPerMs) {
                escape_since_ = 0;
                const std::string held = csi_filter_.flush();
                if (!held.empty()) termkey_push_bytes(tk_, held.data(), held.size());
                fill_unset_key(key);
                if (termkey_getkey_force(tk_, &key) == TERMKEY_RES_KEY && key_is_sound(key)) handle_key(key);
                continue;
            }
        }
        break;
    }
    feed_keys();
}

void TerminalHost::feed_keys() {
    if (pending_keys_.empty() || !m_.keyboard_idle()) return;
    pc::BiosData& bda = pc::BiosData::at(m_.memory());
    int size = bda.kb_buffer_end - bda.kb_buffer_start;
    if (size <= 0) size = int(sizeof bda.kb_buffer);
    int used = ((bda.kb_tail - bda.kb_head) % size + size) % size;
    if (used + 2 >= size) return;  // full: the program has not read what it was given
    answer_input();
    for (uint8_t c : pending_keys_.front()) m_.key_scancode(c);
    pending_keys_.pop_front();
    delivered_ = true;
}

// A key or a button goes to the machine: its answer is due now, however far ahead it ran.
void TerminalHost::answer_input() { clock_.answer(m_.now(), real_now_ns()); }

void TerminalHost::handle_resize() {
    g_resized = 0;
    int lines = 0, columns = 0;
    if (!terminal_size(lines, columns)) return;
    wanted_rows_ = std::clamp(lines, kMinRows, kMaxRows);
    resize_pending_ = true;
    if (screen_) {
        screen_->resize(lines, columns);
        have_last_frame_ = false;
        maybe_render(real_now_ns(), true);
    }
}

// The new row count comes in the way loading a font of another height does on an EGA or VGA: the
// text in video memory stays where it was, rows that come into view are blank, and the cursor, its
// shape and the border are kept. A program cannot tell that the terminal changed, so clearing its
// screen (as a mode set would) would leave it showing only what it draws afterwards.
void TerminalHost::apply_resize() {
    resize_pending_ = false;
    if (!follow_rows_ || wanted_rows_ == 0) return;
    pc::bios::VideoState v = pc::bios::video_state(m_);
    if (!v.text || v.rows == wanted_rows_ || (v.adapter != pc::Adapter::ega && v.adapter != pc::Adapter::vga))
        return;
    size_t row_bytes = size_t(v.columns) * 2;
    const uint8_t* shown = m_.memory().data(pc::linear(v.segment, v.page_offset));
    std::vector<uint8_t> kept(shown, shown + size_t(v.rows) * row_bytes);
    uint8_t mode = pc::BiosData::at(m_.memory()).video_mode;

    pc::bios::set_text_rows(m_, wanted_rows_);
    pc::bios::VideoState now = pc::bios::video_state(m_);
    // Rows that come into view are marked as the boot screen's are, so that a program which puts its
    // saved screen back is still told from one that cleared the larger screen.
    mark_blank_cells();
    uint8_t* cells = m_.memory().data(pc::linear(now.segment, now.page_offset));
    if (now.mode == mode && now.columns == v.columns)
        std::memcpy(cells, kept.data(), size_t(std::min(v.rows, now.rows)) * row_bytes);
    pc::bios::set_cursor_shape(m_, v.cursor_shape);
    pc::bios::set_cursor_position(m_, 0, uint8_t(std::min<int>(v.cursor_row, now.rows - 1)), v.cursor_column);
    pc::bios::set_border(m_, v.border);
    if (!screen_) {
        reset_model();
    } else {
        have_last_frame_ = false;
        maybe_render(real_now_ns(), true);
    }
}

// Drains the wake pipe and the terminal without waiting.
void TerminalHost::pump_input() {
    last_input_ = real_now_ns();
    delivered_ = false;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
    if (poll(fds, 2, 0) > 0) {
        if (fds[1].revents & POLLIN) {
            char buf[64];
            while (read(g_wake_pipe[0], buf, sizeof buf) > 0) {}
        }
        if ((fds[0].revents & POLLIN) && tk_) read_terminal();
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
    uint64_t now = real_now_ns();
    uint64_t until = until_real;
    if (escape_since_) until = std::min(until, escape_since_ + uint64_t(kEscapeWaitMs) * pc::kNanosPerMs);
    uint64_t wait = until > now ? until - now : 0;
    timespec ts{time_t(wait / 1'000'000'000u), long(wait % 1'000'000'000u)};
    // The machine's event sources (the pty shell's child) are watched too, so that their output is
    // taken the moment it comes; a ready one is left alone until the program has read it.
    std::vector<pollfd> fds = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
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
    if (n > 0 && (fds[1].revents & POLLIN)) {
        char buf[64];
        while (read(g_wake_pipe[0], buf, sizeof buf) > 0) {}
    }
    if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN))
        throw TerminalStop{SIGHUP};
    if (g_resized) handle_resize();
    return n > 0 ? fds[0].revents : 0;
}

// Reads what the terminal has (`ready` from poll_terminal) and hands what is due to the machine.
void TerminalHost::take_input(int ready) {
    if ((ready & POLLIN) && tk_) read_terminal();
    last_input_ = real_now_ns();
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
    maybe_render(real_now_ns(), true);
    flush_text();
    std::fflush(stdout);
    int ready = poll_terminal(real_now_ns() + kIdleWake);
    check_stop();
    uint64_t real = real_now_ns();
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
    uint64_t real = real_now_ns();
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
            if (sleep_on_input(plan.sleep_until_real)) return woken_at(clock_, m.now(), deadline, real_now_ns());
            return real_now_ns() >= plan.sleep_until_real ? plan.result : m.now();
        }
        // The first visible moment: shown as soon as the free lead allows, and paced from here on.
        WaitPlan plan = plan_wait(clock_, m.now(), m.now(), real);
        while (plan.sleep && real < plan.sleep_until_real) {
            sleep_on_input(plan.sleep_until_real);
            check_stop();
            real = real_now_ns();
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
                    real = real_now_ns();
                    due = clock_.real_at(m.now());  // a key or a button makes it due at once
                }
            }
            maybe_render(real, false);
        }
    }
    for (;;) {
        if (m.tick_quiet() && pending_keys_.empty() && !escape_since_ && !csi_filter_.holding())
            return idle_sleep(m, deadline);
        WaitPlan plan = plan_wait(clock_, m.now(), deadline, real);
        if (!plan.sleep) return plan.result;
        if (finished && plan.sleep_until_real - real >= kLongSleep) maybe_render(real, true);
        flush_text();
        bool woke = sleep_on_input(plan.sleep_until_real);
        check_stop();
        real = real_now_ns();
        if (woke) {
            uint64_t at = woken_at(clock_, m.now(), deadline, real);
            if (m.halted()) clock_.release(at, real);
            return at;
        }
        if (real >= plan.sleep_until_real) return plan.result;
    }
}

void TerminalHost::finish(bool cut_short) {
    flush_text();
    Frame f = frame();
    bool untouched = model_.matches(f.cells, f.rows, f.cursor_row, f.cursor_column);
    if (!screen_) {
        if (untouched) return;  // only ordinary text: it is on the terminal already
        take_over();
    }
    if (untouched && screen_->has_alternate_screen()) {
        screen_->leave_to_terminal();
        std::fwrite(later_text_.data(), 1, later_text_.size(), stdout);
    } else if (cut_short) {
        f.cursor_row = f.rows - 1;
        f.cursor_column = 0;
        screen_->leave_with_picture(f);
        std::fputs("\r\n", stdout);  // output post-processing is still off: CR LF by hand
    } else {
        screen_->leave_with_picture(f);
    }
    std::fflush(stdout);
    screen_.reset();
    set_emergency("");
}

}  // namespace

int run_terminal(const HostOptions& options) { return run_terminal(options, register_programs); }

// Keys typed from now until the terminal is taken are not echoed over what the shell showed: echo
// goes off first of all, before the machine is even made. The modes found are kept for every way out.
void hold_typeahead() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_saved_termios) != 0) return;
    g_have_termios = true;
    termios t = g_saved_termios;
    t.c_lflag &= tcflag_t(~(ECHO | ECHONL));
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

int run_terminal(const HostOptions& options, const ProgramSetup& setup) {
    hold_typeahead();
    std::setlocale(LC_ALL, "");
    bool follow_rows = !options.rows_given && (options.machine.adapter == pc::Adapter::ega ||
                                               options.machine.adapter == pc::Adapter::vga);
    HostOptions run = options;
    int lines = 0, columns = 0;
    if (follow_rows && terminal_size(lines, columns)) run.machine.rows = std::clamp(lines, kMinRows, kMaxRows);

    std::unique_ptr<pc::Machine> m = make_machine(run, pc::ClockMode::interactive);
    TerminalHost host(*m, follow_rows);
    std::string error;
    if (!host.open_input(error)) {
        std::cerr << "orvex: " << error << "\n";
        return kExitHostOptionError;
    }
    if (pipe(g_wake_pipe) != 0) {
        std::cerr << "orvex: pipe: " << std::strerror(errno) << "\n";
        return kExitMachineFault;
    }
    for (int fd : g_wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    install_signal_handlers();
    m->set_host(&host);

    int status = 0;
    int stop_signal = 0;
    std::string fault;
    try {
        boot_machine(*m);
        if (setup) setup(*m);
        host.start();
        status = pc::dos::run_session(*m, run.program, run.tail);
    } catch (const TerminalStop& s) {
        stop_signal = s.signal;
    } catch (const pc::MachineFault& f) {
        fault = f.what();
        status = kExitMachineFault;
    } catch (const std::exception& e) {
        fault = e.what();
        status = kExitMachineFault;
    }
    try {
        host.finish(stop_signal != 0 || !fault.empty());
    } catch (const std::exception& e) {
        if (fault.empty()) fault = e.what();
    }
    host.close();
    m->set_host(nullptr);
    restore_signal_handlers();
    for (int& fd : g_wake_pipe) {
        close(fd);
        fd = -1;
    }
    if (!fault.empty()) std::cerr << "orvex: " << fault << "\n";
    if (stop_signal) {
        // The run ends as the signal would have ended it.
        std::fflush(nullptr);
        signal(stop_signal, SIG_DFL);
        raise(stop_signal);
    }
    return status;
}

}  // namespace host
