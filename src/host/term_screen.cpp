// The PC's screen in the terminal (term_screen.h): the terminal's modes around the Painter's bytes.
//
// The mouse reporting modes are the terminal's own DECSET 1000/1003/1006 strings (terminfo has none
// for motion and SGR reports), the cursor's shape the extended "Ss"/"Se" capabilities. Every
// operation collects its bytes and sends them with one write(), so a frame reaches the terminal whole.
#include "host/term_screen.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace host {

namespace {

constexpr int kMinLines = 24;
constexpr int kScreenColumnsShown = 80;
// With the mouse modes goes bracketed paste (2004): a paste then comes whole, as text, not as keys.
constexpr const char* kMouseOn = "\033[?1000h\033[?1003h\033[?1006h\033[?2004h";
constexpr const char* kMouseOff = "\033[?2004l\033[?1006l\033[?1003l\033[?1000l";
constexpr int kBlinkingBlock = 1, kBlinkingUnderline = 3;
constexpr int kWriteWaitMs = 1000;  // a terminal that takes nothing for this long is given up on
// Bulk output is written while the terminal takes it at once, in pieces it has room for, and the rest
// queued, so that the shell's next output is read while the terminal draws; past this much queued,
// the front end waits for the terminal.
constexpr size_t kWritePiece = 4096;
constexpr size_t kMaxQueued = 256 * 1024;

bool utf8_locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

std::unique_ptr<TerminalScreen> TerminalScreen::open(bool mono_adapter, std::string& error) {
    std::unique_ptr<TerminalScreen> s(new TerminalScreen());
    if (!load_term_caps(nullptr, STDOUT_FILENO, s->caps_, error)) return nullptr;
    const TermCaps& caps = s->caps_;
    s->open_ = true;
    s->alternate_ = !caps.smcup.empty() && !caps.rmcup.empty();
    s->display_.mono_adapter = mono_adapter;
    s->display_.can_blink = !caps.blink.empty();
    if (caps.colours >= 256) s->display_.depth = ColourDepth::vga256;
    else if (caps.colours >= 16) s->display_.depth = ColourDepth::sixteen;
    else if (caps.colours >= 8) s->display_.depth = ColourDepth::eight;
    else s->display_.depth = ColourDepth::none;
    s->painter_ = std::make_unique<Painter>(caps, s->display_, make_glyphs(utf8_locale(), caps.acsc));

    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        s->lines_ = ws.ws_row;
        s->columns_ = ws.ws_col;
    } else if (caps.lines > 0 && caps.cols > 0) {
        s->lines_ = caps.lines;
        s->columns_ = caps.cols;
    }
    s->painter_->resize(s->lines_, s->columns_);
    if (!s->alternate_) {
        // Without an alternate screen the picture replaces the terminal's contents: push them into
        // the scrollback first so that nothing is lost.
        s->out_.append(size_t(s->lines_), '\n');
    }
    s->take_input_modes();
    s->out_ += caps.smcup;
    s->out_ += kMouseOn;
    s->send();
    s->emergency_reset_ = std::string(kMouseOff) + (s->alternate_ ? caps.rmcup : "") + caps.sgr0 +
                          caps.cnorm + caps.cursor_style_reset + caps.keypad_off;
    return s;
}

TerminalScreen::~TerminalScreen() {
    if (open_) leave_to_terminal();
}

// What the picture needs of the terminal's input modes beside what the key reader set: no signal,
// flow-control or break characters, no translation of carriage returns, nothing echoed. The host puts
// the modes found at the start back on every way out (terminal.cpp).
void TerminalScreen::take_input_modes() {
    termios t{};
    if (tcgetattr(STDIN_FILENO, &t) != 0) return;
    t.c_lflag &= tcflag_t(~(ICANON | ISIG | IEXTEN | ECHO | ECHONL));
    t.c_iflag &= tcflag_t(~(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
}

// Writes `bytes` from `done` on; with `wait` false only while the terminal says it takes more at
// once, in pieces it has room for. Returns how far it got.
size_t TerminalScreen::write_out(const std::string& bytes, size_t done, bool wait) {
    while (done < bytes.size()) {
        if (!wait) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            if (poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLOUT)) break;
        }
        const size_t piece = wait ? bytes.size() - done : std::min(bytes.size() - done, kWritePiece);
        ssize_t n = write(STDOUT_FILENO, bytes.data() + done, piece);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Another process made the terminal non-blocking: wait until it takes more.
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            if (poll(&p, 1, kWriteWaitMs) > 0) continue;
            return bytes.size();
        }
        if (n <= 0) return bytes.size();  // the terminal is gone: nothing to show the picture on
        done += size_t(n);
    }
    return done;
}

void TerminalScreen::send() {
    // Text the host wrote through stdio goes first, then what is queued.
    std::fflush(stdout);
    flush();
    write_out(out_, 0, true);
    out_.clear();
}

void TerminalScreen::send_soon() {
    std::fflush(stdout);
    queued_.erase(0, queued_done_);
    queued_done_ = 0;
    queued_ += out_;
    out_.clear();
    queued_done_ = write_out(queued_, 0, false);
    if (queued_.size() - queued_done_ > kMaxQueued) flush();
}

void TerminalScreen::flush() {
    if (queued_done_ < queued_.size()) write_out(queued_, queued_done_, true);
    queued_.clear();
    queued_done_ = 0;
}

int TerminalScreen::lines() const { return lines_; }
int TerminalScreen::columns() const { return columns_; }

void TerminalScreen::resize(int lines, int columns) {
    lines_ = std::max(1, lines);
    columns_ = std::max(1, columns);
    painter_->resize(lines_, columns_);
}

std::vector<std::string> wrap_words(const std::string& text, int width) {
    std::vector<std::string> lines;
    const size_t limit = size_t(std::max(1, width));
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        // A word longer than the width is cut into pieces that fit.
        while (word.size() > limit) {
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            lines.push_back(word.substr(0, limit));
            word.erase(0, limit);
        }
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > limit) lines.push_back(std::exchange(line, {}));
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void TerminalScreen::show_too_small(int rows) {
    const std::string first = "Orvex needs a terminal of at least " + std::to_string(kScreenColumnsShown) + " x " +
                              std::to_string(std::max(kMinLines, rows)) + ".";
    const std::string second =
        "This one is " + std::to_string(columns_) + " x " + std::to_string(lines_) + ": please make it larger.";
    // Each sentence is wrapped at blanks to the width (less the last column, where a terminal may wrap
    // by itself), so that no line is cut in the middle of a word while a wider one would fit.
    std::vector<std::string> lines = wrap_words(first, columns_ - 1);
    for (std::string& l : wrap_words(second, columns_ - 1)) lines.push_back(std::move(l));
    painter_->forget();
    painter_->reset_pen(out_);
    out_ += caps_.clear;
    out_ += caps_.civis;
    int top = std::max(0, (lines_ - int(lines.size())) / 2);
    for (const std::string& text : lines) {
        if (top >= lines_) break;
        painter_->move_to(top++, std::max(0, (columns_ - int(text.size())) / 2), out_);
        out_ += text;
        painter_->forget();  // its cursor is wherever the text ended
    }
    send();
    too_small_ = true;
}

void TerminalScreen::render(const Frame& frame) {
    shown_rows_ = frame.rows;
    if (columns_ < std::max(kScreenColumnsShown, frame.columns) || lines_ < std::max(kMinLines, frame.rows)) {
        show_too_small(frame.rows);
        return;
    }
    too_small_ = false;
    painter_->paint(frame, true, out_);
    const int style = frame.cursor_block ? kBlinkingBlock : kBlinkingUnderline;
    if (!caps_.cursor_style.empty() && style != shown_cursor_style_) {
        out_ += expand(caps_.cursor_style, style);
        shown_cursor_style_ = style;
    }
    send_soon();
}

void TerminalScreen::sound_bell() {
    out_ += !caps_.bel.empty() ? caps_.bel : caps_.flash;
    send();
}

void TerminalScreen::push_history(const Frame& frame, const uint8_t* rows, int count) {
    if (!open_ || suspended_ || too_small_ || count <= 0) return;
    if (columns_ < frame.columns || lines_ < frame.rows) return;
    if (alternate_) {
        painter_->reset_pen(out_);
        out_ += caps_.rmcup;
        painter_->forget();
        painter_->move_to(lines_ - 1, 0, out_);
        const std::string& down = !caps_.ind.empty() ? caps_.ind : std::string("\n");
        for (int i = 0; i < lines_; ++i) out_ += down;
        alternate_ = false;
        emergency_reset_ = std::string(kMouseOff) + caps_.sgr0 + caps_.cnorm + caps_.cursor_style_reset + caps_.keypad_off;
    }
    painter_->keep_history();
    painter_->push_history(frame, rows, count, out_);
    send_soon();
}

void TerminalScreen::suspend() {
    if (!open_ || suspended_) return;
    suspended_ = true;
    painter_->reset_pen(out_);
    out_ += caps_.cnorm;
    if (alternate_) out_ += caps_.rmcup;
    else painter_->move_to(lines_ - 1, 0, out_);
    out_ += kMouseOff;
    if (shown_cursor_style_ >= 0) out_ += caps_.cursor_style_reset;
    send();
    painter_->forget();
}

void TerminalScreen::resume() {
    if (!open_ || !suspended_) return;
    suspended_ = false;
    take_input_modes();
    if (alternate_) out_ += caps_.smcup;
    out_ += kMouseOn;
    send();
    shown_cursor_style_ = -1;
    painter_->forget();
}

void TerminalScreen::end(bool keep_normal_screen) {
    if (!open_) return;
    open_ = false;
    painter_->reset_pen(out_);
    out_ += caps_.cnorm;
    if (alternate_ && !keep_normal_screen) out_ += caps_.rmcup;
    out_ += kMouseOff;
    if (shown_cursor_style_ >= 0) out_ += caps_.cursor_style_reset;
    send();
}

void TerminalScreen::leave_to_terminal() {
    if (!suspended_) {
        end(false);
        return;
    }
    // Suspended: the terminal's own modes are in force already.
    open_ = false;
}

void TerminalScreen::leave_with_picture(const Frame& frame) {
    if (!open_) return;
    if (alternate_) {
        out_ += caps_.rmcup;
        // The terminal's own screen goes into its scrollback; the picture takes its place.
        painter_->forget();
        painter_->move_to(lines_ - 1, 0, out_);
        const std::string& down = !caps_.ind.empty() ? caps_.ind : std::string("\n");
        for (int i = 0; i < lines_; ++i) out_ += down;
    }
    painter_->forget();
    if (columns_ >= std::max(kScreenColumnsShown, frame.columns) && lines_ >= frame.rows) {
        painter_->paint(frame, false, out_);
    } else {
        painter_->reset_pen(out_);
        out_ += caps_.clear;
    }
    const int row = std::clamp(frame.cursor_row, 0, std::max(0, lines_ - 1));
    const int column = std::clamp(frame.cursor_column, 0, std::max(0, columns_ - 1));
    painter_->move_to(row, column, out_);
    end(true);
}

}  // namespace host
