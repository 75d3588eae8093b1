// The terminal front end: `orvex` without --headless. The machine runs with an interactive clock and
// TerminalHost (term_host.h) is its host port: it sleeps on the terminal's input so that virtual time keeps step with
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

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/boot.h"
#include "host/headless.h"
#include "host/term_host.h"
#include "pc/bda.h"
#include "pc/bios/bios.h"
#include "pc/bios/video.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace host {

namespace {
constexpr int kMdaCharHeight = 14, kCgaCharHeight = 8;
// DOS text is written as the teletype moves: a line feed goes down without returning.
void output_as_teletype() {
    termios t{};
    if (tcgetattr(STDOUT_FILENO, &t) == 0) {
        t.c_oflag &= tcflag_t(~ONLCR);
        tcsetattr(STDOUT_FILENO, TCSADRAIN, &t);
    }
}

}  // namespace

bool terminal_size(int& lines, int& columns) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    lines = ws.ws_row;
    columns = ws.ws_col;
    return true;
}

bool TerminalHost::open_input(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "the terminal front end needs a terminal on standard input and output (use --headless "
                "to run without one)";
        return false;
    }
    const termios* saved = save_termios() ? saved_termios() : nullptr;
    key_context_.interrupt_char = saved ? saved->c_cc[VINTR] : 0x03;
    if (key_context_.interrupt_char == _POSIX_VDISABLE) key_context_.interrupt_char = 0;

    input_ = TermInput::open_terminal(STDIN_FILENO, [this](const TermEvent& e) { handle_event(e); }, error);
    if (!input_) return false;
    output_as_teletype();
    // What was typed before the terminal was ours waits in its queue, cooked: Enter became a line feed.
    int queued = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &queued) == 0 && queued > 0) input_->set_typeahead(size_t(queued));
    int lines = 0, columns = 0;
    if (terminal_size(lines, columns)) wanted_rows_ = std::clamp(lines, kMinRows, kMaxRows);
    return true;
}

void TerminalHost::close() {
    input_.reset();
    restore_termios(TCSADRAIN);
}

// The terminal as the shell had it: the picture's modes off (mouse reporting, alternate screen,
// cursor style; curses' own), keypad mode off (termkey_stop) and the termios found at the start.
void TerminalHost::give_back_modes() {
    flush_text();
    if (screen_) screen_->suspend();
    if (input_) input_->stop();
    restore_termios(TCSADRAIN);
    std::fflush(stdout);
}

// Every mode of the run again, and the picture drawn whole: what give_back_modes undid, or what a
// shell put back while the process was stopped by a signal it could not catch (SIGSTOP).
void TerminalHost::take_modes() {
    if (input_) input_->start();
    output_as_teletype();
    if (screen_) {
        screen_->resume();
        have_last_frame_ = false;
        maybe_render(clock_.now(), true);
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
    last_input_ = last_render_ = clock_.now();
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

// Rows the shell's output scrolled away go into the terminal's scrollback, as they would with the
// shell straight in the terminal; the picture that follows is drawn after them.
void TerminalHost::scrolled_off(pc::Machine&, const uint8_t* cells, int rows, int columns) {
    if (!screen_) take_over();
    const Frame f = frame();
    if (columns != f.columns) return;
    screen_->push_history(f, cells, rows);
    set_emergency(screen_->emergency_reset());
    have_last_frame_ = false;
}

void TerminalHost::flush_text() {
    if (pending_text_.empty()) return;
    if (screen_) screen_->flush();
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
    maybe_render(clock_.now(), true);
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

void TerminalHost::handle_resize() {
    g_resized = 0;
    int lines = 0, columns = 0;
    if (!terminal_size(lines, columns)) return;
    wanted_rows_ = std::clamp(lines, kMinRows, kMaxRows);
    resize_pending_ = true;
    if (screen_) {
        screen_->resize(lines, columns);
        have_last_frame_ = false;
        maybe_render(clock_.now(), true);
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
        maybe_render(clock_.now(), true);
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

int run_terminal(const HostOptions& options) { return run_terminal(options, register_programs); }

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
    if (!open_wake_pipe(error)) {
        std::cerr << "orvex: " << error << "\n";
        return kExitMachineFault;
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
    close_wake_pipe();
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
