// LINUX.COM's run: the child started in a pseudo-terminal the size of the PC's text screen, then one
// loop until the child ends: its output through libvterm into video memory and the BIOS cursor, the
// PC's keys from int 16h to the child, a change of the PC's rows to the child's terminal size, and a
// wait on the machine's event sources (the terminal and the child's process descriptor) when there is
// nothing to do, so that output is seen the moment it comes and an idle shell costs nothing.
//
// The program keeps to what a DOS program may do: DOS for its memory, vectors and exit, the BIOS for
// keys, cursor and video mode, and video memory for the cells. It installs an int 23h routine that
// ignores Ctrl-Break: Ctrl-C and Ctrl-Break go to the child as its interrupt character instead.
#include "host/pty_shell.h"

#include <algorithm>
#include <map>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/pty_child.h"
#include "host/pty_context.h"
#include "host/pty_screen.h"
#include "host/request_server.h"
#include "pc/bda.h"
#include "pc/bios/bios.h"
#include "pc/cp437.h"
#include "pc/dos/dos.h"
#include "pc/dos/structures.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "pc/text_input.h"
#include "pc/mouse/functions.h"
#include "host/term_clock.h"
#include "wire/multiplex.h"
#include "wire/shell_context.h"

namespace host {

namespace {

constexpr uint16_t kImageParagraphs = 0x0040;  // what it keeps after the PSP: its routines and messages
constexpr uint16_t kBreakRoutine = 0x0000;     // offsets in its data segment (PSP + 10h)
constexpr uint16_t kKeyboardRoutine = 0x0004;  // its int 09h hook
constexpr uint16_t kReportRoutine = 0x0008;    // where the engine reports what became of a request
constexpr uint16_t kContextRoutine = 0x0002;   // its multiplex routine (wire/shell_context.h)
constexpr uint16_t kMessage = 0x0010, kMessageSize = 0x0300;
// Where a request's strings and block lie until the pop-up has read them.
constexpr uint16_t kRequestTopic = 0x0320, kRequestManual = 0x0348, kRequestBlock = 0x0390;
constexpr uint16_t kTailLength = 0x80, kTailText = 0x81;
constexpr size_t kReadChunk = 64 * 1024;  // output taken between two looks at the keyboard
constexpr const char* kDefaultShell = "/bin/sh";
constexpr const char* kTerminalType = "xterm-256color";
constexpr int kExitNoTerminal = 1;

using pc::kIntDos, pc::kIntIdle, pc::kIntKeyboard, pc::kIntMouse, pc::kIntMultiplex, pc::kIntVideo;
namespace mpx = wire::multiplex;
// How long a client whose request the engine took waits for the pop-up's report before it is told
// only that the request was taken (a pop-up already up drops requests made meanwhile).
constexpr uint64_t kReportWait = 2'000'000'000;
constexpr uint8_t kVideoSetShape = 0x01, kVideoSetCursor = 0x02, kVideoSetMode = 0x00;
constexpr uint8_t kKeyRead = 0x10, kKeyCheck = 0x11, kKeyShiftFlags = 0x02;
constexpr uint8_t kDosSetVector = 0x25, kDosGetVector = 0x35, kDosResize = 0x4A, kDosWrite = 0x40, kDosExit = 0x4C;
constexpr uint8_t kCtrlBreakVector = 0x23, kKeyboardVector = 0x09;

// The shift keys held when each key in the BIOS buffer was stored, by the key's place in the buffer:
// int 16h tells the shift state at the time of the read, and by then a Shift that went with the key
// (Shift-Up) may have been let go. Kept by LINUX.COM's int 09h hook, read as each key is taken.
struct KeyShifts {
    struct Stored {
        uint16_t key = 0;
        uint8_t flags = 0;
        uint64_t activation = 0;  // of the hook that saw it stored
    };
    std::map<uint16_t, Stored> at;  // buffer offset in 0040h
    uint64_t activations = 0;
    pc::FarAddress previous;       // int 09h as found
    bool active = true;            // false once LINUX.COM has ended: the hook only passes keys on
};
constexpr uint16_t kStderr = 2;
constexpr uint8_t kColourTextMode = 0x03;
constexpr uint16_t kHiddenCursor = 0x2000;

// The variables the child gets: the PC's host environment without what belongs to DOS or to the
// terminal orvex runs in, and TERM for libvterm.
std::vector<std::string> child_environment(const pc::MachineConfig& config, std::string& shell, std::string& path) {
    std::vector<std::string> env;
    shell.clear();
    path = "/usr/local/bin:/usr/bin:/bin";
    for (const auto& [name, value] : config.environment) {
        if (name == "COMSPEC" || name == "TERM" || name == "LINES" || name == "COLUMNS" || name == kSocketVariable ||
            name == "TERMCAP" || name == "COLORTERM")
            continue;
        if (name == "SHELL") shell = value;
        if (name == "PATH") path = value;
        env.push_back(name + "=" + value);
    }
    env.push_back(std::string("TERM=") + kTerminalType);
    if (shell.empty() || shell[0] != '/') shell = kDefaultShell;
    return env;
}

class PtyShell {
public:
    PtyShell(pc::Machine& m, uint16_t psp) : m_(m), psp_(psp), data_(uint16_t(psp + pc::dos::kPspParagraphs)) {}
    ~PtyShell() {
        answer_waiting(Answer{true, 0, 0, 0, "", ""});
        for (auto& s : sources_) m_.remove_event_source(s);
        unhook_context();
        m_.remove_routine({data_, kBreakRoutine});
        m_.remove_routine({data_, kReportRoutine});
        unhook_keyboard();
        if (text_) text_->close(m_);
    }

    int run();

private:
    pc::Cpu call(uint8_t vector, pc::Cpu c) {
        m_.interrupt(vector, c);
        return c;
    }
    static pc::Cpu ah(uint8_t fn) {
        pc::Cpu c;
        c.set_ah(fn);
        return c;
    }
    void print_error(const std::string& text);
    std::string command_tail();
    void take_memory_and_break();
    pc::FarAddress get_vector(uint8_t n);
    void set_vector(uint8_t n, pc::FarAddress routine);
    void feed(const std::string& out);
    void hook_keyboard();
    void unhook_keyboard();
    void hook_context();
    void unhook_context();
    void answer_context(pc::Cpu& cpu);
    void draw();
    void read_keys();
    void note_input_start(uint8_t ascii);
    void follow_rows();
    void forward_mouse();
    void wait_for_work(bool flushed);
    void serve_requests();
    Answer ask_engine(const Request& r, bool& reporting);
    Answer reported(uint16_t outcome) const;
    void answer_waiting(const Answer& a);
    void put_string(uint16_t offset, const std::string& text);

    pc::Machine& m_;
    uint16_t psp_, data_;
    std::optional<PtyChild> child_;
    std::unique_ptr<PtyScreen> screen_;
    std::vector<std::shared_ptr<pc::Machine::EventSource>> sources_;
    std::shared_ptr<pc::Machine::EventSource> terminal_, process_, requests_;
    std::optional<RequestServer> server_;
    std::shared_ptr<KeyShifts> shifts_;
    pc::TextInput* text_ = nullptr;  // the text beside the keyboard, for the child
    int cursor_row_ = -1, cursor_column_ = -1;
    std::optional<bool> cursor_shown_;
    uint16_t cursor_shape_ = 0x0607;
    bool mouse_present_ = false;
    unsigned mouse_buttons_ = 0;  // the buttons last reported to the child
    bool wheel_asked_ = false;    // the driver reports the wheel (function 11h)
    int waiting_client_ = -1;     // the client whose request's report is awaited
    uint64_t waiting_since_ = 0;
    Request reported_request_;
    InputStart input_start_;      // where the command line being typed began
    bool line_begun_ = false;     // a key of the current command line has gone to the child
    bool prompt_shown_ = false;   // the child wrote something since the last command line ended
    std::optional<pc::FarAddress> prev_multiplex_;
};

void PtyShell::print_error(const std::string& text) {
    std::string part = text.substr(0, kMessageSize);
    m_.memory().copy_in(pc::linear(data_, kMessage), part.data(), uint32_t(part.size()));
    pc::Cpu c = ah(kDosWrite);
    c.bx = kStderr;
    c.cx = uint16_t(part.size());
    c.ds = data_;
    c.dx = kMessage;
    call(kIntDos, c);
}

std::string PtyShell::command_tail() {
    const pc::Memory& mem = m_.memory();
    uint8_t length = std::min<uint8_t>(mem.read8(pc::linear(psp_, kTailLength)), 126);
    std::string tail;
    for (uint8_t i = 0; i < length; ++i) {
        uint8_t c = mem.read8(pc::linear(psp_, uint16_t(kTailText + i)));
        if (c == '\r') break;
        pc::cp437::append_utf8(tail, pc::cp437::to_unicode(c));
    }
    return tail;
}

// DOS 35h and 25h: the vector of interrupt n, and interrupt n to `routine`.
pc::FarAddress PtyShell::get_vector(uint8_t n) {
    pc::Cpu get = ah(kDosGetVector);
    get.set_al(n);
    get = call(kIntDos, get);
    return {get.es, get.bx};
}

void PtyShell::set_vector(uint8_t n, pc::FarAddress routine) {
    pc::Cpu set = ah(kDosSetVector);
    set.set_al(n);
    set.ds = routine.segment;
    set.dx = routine.offset;
    call(kIntDos, set);
}

void PtyShell::take_memory_and_break() {
    pc::Cpu resize = ah(kDosResize);
    resize.es = psp_;
    resize.bx = uint16_t(pc::dos::kPspParagraphs + kImageParagraphs);
    call(kIntDos, resize);
    m_.add_routine({data_, kBreakRoutine}, "LINUX.COM int 23h", [](pc::Machine&, pc::Cpu&) {});
    m_.add_routine({data_, kReportRoutine}, "LINUX.COM request report",
                   [this](pc::Machine&, pc::Cpu& c) { answer_waiting(reported(c.ax)); });
    set_vector(kCtrlBreakVector, {data_, kBreakRoutine});
}

// The multiplex function that tells a pop-up's look-up what the user is doing; every other
// function goes on down the chain untouched.
void PtyShell::hook_context() {
    prev_multiplex_ = get_vector(kIntMultiplex);
    m_.add_routine({data_, kContextRoutine}, "LINUX.COM multiplex", [this](pc::Machine& m, pc::Cpu& cpu) {
        if (cpu.ah() == wire::kShellContextFunction) {
            answer_context(cpu);
            return;
        }
        m.far_call(*prev_multiplex_, cpu);
    });
    set_vector(kIntMultiplex, {data_, kContextRoutine});
}

// Gives interrupt 2Fh back when it is still this program's (a program started later that hooked it
// after this one keeps its own).
void PtyShell::unhook_context() {
    if (!prev_multiplex_) return;
    if (get_vector(kIntMultiplex) == pc::FarAddress{data_, kContextRoutine}) {
        set_vector(kIntMultiplex, *prev_multiplex_);
        m_.remove_routine({data_, kContextRoutine});
    }
    prev_multiplex_.reset();
}

void PtyShell::answer_context(pc::Cpu& cpu) {
    switch (cpu.al()) {
    case wire::kShellContextPresence: cpu.ax = wire::kShellContextPresent; return;
    case wire::kShellContextRead: {
        if (!screen_ || !child_) break;
        const wire::ShellContextBlock block = shell_context(*screen_, *child_, input_start_);
        m_.memory().copy_in(pc::linear(cpu.es, cpu.di), &block, uint32_t(sizeof block));
        cpu.ax = wire::kShellContextFilled;
        return;
    }
    default: break;
    }
    cpu.ax = 0x0001;  // not a function of this program's
}

void PtyShell::put_string(uint16_t offset, const std::string& text) {
    m_.memory().write_string(pc::linear(data_, offset), text);
}

// The multiplex call a DOS program makes to ask the resident engine for a pop-up; the strings stay
// in this program's memory, where the pop-up reads them. Before a request, this program names its
// report routine (multiplex 06h), so that the pop-up tells it what became of the request; `reporting`
// says whether the engine took that (an engine that does not know 06h answers 0001h).
Answer PtyShell::ask_engine(const Request& r, bool& reporting) {
    reporting = false;
    pc::Cpu c;
    c.ds = data_;
    uint8_t function = mpx::kPresence;
    switch (r.kind) {
    case Request::Kind::check: function = mpx::kPresence; break;
    case Request::Kind::topic:
        put_string(kRequestTopic, r.topic);
        function = mpx::kTopicName;
        c.dx = kRequestTopic;
        break;
    case Request::Kind::number:
        function = mpx::kTopicNumber;
        c.dx = r.number;
        break;
    case Request::Kind::lookup: function = mpx::kLookup; break;
    case Request::Kind::resume: function = mpx::kResume; break;
    case Request::Kind::manual: {
        pc::Memory& mem = m_.memory();
        const uint32_t block = pc::linear(data_, kRequestBlock);
        put_string(kRequestManual, r.manual);
        mem.write_far(block + mpx::kBlockManual, {data_, kRequestManual});
        if (r.topic.empty()) {
            mem.write_far(block + mpx::kBlockTopic, {0, 0});
        } else {
            put_string(kRequestTopic, r.topic);
            mem.write_far(block + mpx::kBlockTopic, {data_, kRequestTopic});
        }
        mem.write16(block + mpx::kBlockTopicNumber, r.number);
        mem.write16(block + mpx::kBlockWindowMode, r.window);
        function = mpx::kBlock;
        c.dx = kRequestBlock;
        break;
    }
    }
    if (function != mpx::kPresence) {
        pc::Cpu report;
        report.set_ah(mpx::kFunction);
        report.set_al(mpx::kReportTo);
        report.ds = data_;
        report.dx = kReportRoutine;
        reporting = call(kIntMultiplex, report).ax == mpx::kTaken;
    }
    c.set_ah(mpx::kFunction);
    c.set_al(function);
    c = call(kIntMultiplex, c);
    Answer a;
    if (r.kind == Request::Kind::check) {
        a.answered = c.ax == mpx::kPresent;
        a.scan1 = c.bx;
        a.scan2 = c.cx;
        a.shift = c.dx;
    } else {
        a.answered = c.ax == mpx::kTaken;
    }
    if (!a.answered) reporting = false;
    return a;
}

// What the client is told for the outcome the pop-up reported.
Answer PtyShell::reported(uint16_t outcome) const {
    Answer a;
    a.answered = true;
    const Request& r = reported_request_;
    switch (outcome) {
    case mpx::kShown: break;
    case mpx::kNoManual:
        a.not_shown = "no manual is named \"" + r.manual + "\" (give its name as the Manual Selection Menu shows it, "
                      "or its file name)";
        break;
    case mpx::kNoTopic:
        a.not_shown = r.kind == Request::Kind::lookup ? std::string("the word under the cursor names no topic")
                                                      : "no topic \"" + r.topic + "\" in the manual's index";
        break;
    case mpx::kNotATopic:
        a.not_shown = "topic number " + std::to_string(r.number) + " is not a topic of the manual";
        break;
    default: a.not_shown = "the engine could not pop up (the screen, its memory or the manual's file)"; break;
    }
    return a;
}

void PtyShell::answer_waiting(const Answer& a) {
    if (waiting_client_ < 0) return;
    RequestServer::reply(waiting_client_, a);
    waiting_client_ = -1;
}

// Takes the requests that have arrived, one after another. A request the engine took is followed by
// DOS's idle call, as a program that waits for input makes it, so that the pop-up comes at once
// rather than at the next timer tick; its report answers the client (from inside the pop-up, while
// the page shows). A client whose report has not come is told that the request was taken.
void PtyShell::serve_requests() {
    if (waiting_client_ >= 0 && real_now_ns() >= waiting_since_ + kReportWait) answer_waiting(Answer{true, 0, 0, 0, "", ""});
    if (!requests_ || !requests_->ready) return;
    requests_->ready = false;
    while (std::optional<RequestServer::Pending> p = server_->next()) {
        answer_waiting(Answer{true, 0, 0, 0, "", ""});
        bool reporting = false;
        Answer a = ask_engine(p->request, reporting);
        if (!reporting) {
            RequestServer::reply(p->client, a);
            continue;
        }
        waiting_client_ = p->client;
        waiting_since_ = real_now_ns();
        reported_request_ = p->request;
        call(kIntIdle, pc::Cpu{});
    }
}

// The mouse as the driver reports it, for a child that asked for mouse reports: the position and
// buttons (int 33h 03h), and the presses counted since the last look (05h), so
// that a click that came and went between two looks still reaches the child. The driver's pointer
// stays hidden: the terminal shows its own, and cells the child redraws would otherwise carry the
// driver's inverted cell away. The wheel is asked of the driver (function 11h) while the child
// wants mouse reports, and given back (a reset) when it no longer does, so that the wheel scrolls
// with the arrow keys again.
void PtyShell::forward_mouse() {
    constexpr int kCellPixels = 8;
    constexpr unsigned kButtons = 3;
    if (!mouse_present_) return;
    if (!screen_->wants_mouse()) {
        if (wheel_asked_) {
            pc::Cpu reset;
            reset.ax = pc::mouse::kReset;
            call(kIntMouse, reset);
            wheel_asked_ = false;
        }
        return;
    }
    if (!wheel_asked_) {
        pc::Cpu wheel;
        wheel.ax = pc::mouse::kWheelApi;
        wheel_asked_ = call(kIntMouse, wheel).ax == pc::mouse::kWheelApiAnswer;
    }
    pc::Cpu state;
    state.ax = pc::mouse::kGetPosition;
    state = call(kIntMouse, state);
    const unsigned now = state.bx & 0x07u;
    const int row = state.dx / kCellPixels, column = state.cx / kCellPixels;
    for (unsigned button = 0; button < kButtons; ++button) {
        pc::Cpu presses;
        presses.ax = pc::mouse::kPressData;
        presses.bx = uint16_t(button);
        presses = call(kIntMouse, presses);
        const unsigned bit = 1u << button;
        // A press that was released again before this look: down, then up, where it happened.
        if (presses.bx && !(now & bit) && !(mouse_buttons_ & bit)) {
            screen_->mouse(presses.dx / kCellPixels, presses.cx / kCellPixels, mouse_buttons_ | bit);
            screen_->mouse(presses.dx / kCellPixels, presses.cx / kCellPixels, mouse_buttons_);
        }
    }
    screen_->mouse(row, column, now);
    mouse_buttons_ = now;
    if (wheel_asked_) screen_->wheel(int8_t(state.bx >> 8));
}

void PtyShell::follow_rows() {
    pc::bios::VideoState v = pc::bios::video_state(m_);
    if (!v.text || v.rows == screen_->rows()) return;
    screen_->resize(v.rows);
    child_->set_size(v.rows, kPtyColumns);
}

// The child's output to its screen; the rows it scrolled off the top go to the host (a terminal's
// scrollback) before the screen that follows reaches video memory.
void PtyShell::feed(const std::string& out) {
    screen_->feed(out);
    const std::vector<PcCell> rows = screen_->take_scrolled();
    if (rows.empty()) return;
    const pc::bios::VideoState v = pc::bios::video_state(m_);
    if (!v.text || v.columns != kPtyColumns) return;
    static_assert(sizeof(PcCell) == 2, "a cell is a character and an attribute, as in video memory");
    m_.host().scrolled_off(m_, reinterpret_cast<const uint8_t*>(rows.data()), int(rows.size() / kPtyColumns), kPtyColumns);
}

void PtyShell::draw() {
    pc::bios::VideoState v = pc::bios::video_state(m_);
    auto [first, last] = screen_->take_damage();
    if (!v.text || v.columns != kPtyColumns) return;
    last = std::min(last, v.rows);
    pc::Memory& mem = m_.memory();
    const uint32_t base = pc::linear(v.segment, v.page_offset);
    for (int r = first; r < last; ++r)
        for (int c = 0; c < kPtyColumns; ++c) {
            PcCell cell = screen_->cell(r, c);
            uint32_t at = base + uint32_t(r * kPtyColumns + c) * 2;
            mem.write8(at, cell.ch);
            mem.write8(at + 1, cell.attr);
        }
    int row = std::min(screen_->cursor_row(), v.rows - 1), column = screen_->cursor_column();
    if (row != v.cursor_row || column != v.cursor_column || row != cursor_row_ || column != cursor_column_) {
        pc::Cpu c = ah(kVideoSetCursor);
        c.set_bh(pc::BiosData::at(mem).active_page);
        c.set_dh(uint8_t(row));
        c.set_dl(uint8_t(column));
        call(kIntVideo, c);
        cursor_row_ = row;
        cursor_column_ = column;
    }
    if (cursor_shown_ != screen_->cursor_visible()) {
        cursor_shown_ = screen_->cursor_visible();
        pc::Cpu c = ah(kVideoSetShape);
        c.cx = *cursor_shown_ ? cursor_shape_ : kHiddenCursor;
        call(kIntVideo, c);
    }
}

// Hooks int 09h in front of what is there (the resident engine's trigger routine, the BIOS): after
// each keystroke the hook notes the shift state beside every key the keystroke stored.
void PtyShell::hook_keyboard() {
    shifts_ = std::make_shared<KeyShifts>();
    shifts_->previous = get_vector(kKeyboardVector);
    m_.add_routine({data_, kKeyboardRoutine}, "LINUX.COM int 09h", [shifts = shifts_](pc::Machine& m, pc::Cpu& cpu) {
        pc::BiosData& d = pc::BiosData::at(m.memory());
        // The scan code's own shift state is the one before it: a key's make code changes no shift
        // key, and the keystrokes after it (its break, Shift let go) arrive as interrupts nested in
        // this one once the routines below have acknowledged it. A key stored by a nested activation
        // is that one's to note.
        const uint16_t tail = d.kb_tail;
        const uint8_t flags = d.shift_flags;
        const uint64_t activation = ++shifts->activations;
        // Called as an interrupt is: interrupts off, the flag back as it was.
        const bool enabled = m.interrupts_enabled();
        m.cli();
        m.far_call(shifts->previous, cpu);
        if (enabled) m.sti();
        if (!shifts->active) return;
        for (uint16_t at = tail, n = 0; at != d.kb_tail && n < sizeof d.kb_buffer / 2; ++n) {
            auto [it, fresh] = shifts->at.try_emplace(at);
            if (fresh || it->second.activation < activation)
                it->second = {m.memory().read16(pc::kBdaSegment, at), flags, activation};
            at = uint16_t(at + 2);
            if (at >= d.kb_buffer_end || at < d.kb_buffer_start) at = d.kb_buffer_start;
        }
    });
    set_vector(kKeyboardVector, {data_, kKeyboardRoutine});
}

// Puts int 09h back when the hook is still the first on it; when a later program has hooked it over
// LINUX.COM's, the hook stays registered, passing keys on.
void PtyShell::unhook_keyboard() {
    if (!shifts_) return;
    shifts_->active = false;
    if (m_.vector(kKeyboardVector) != pc::FarAddress{data_, kKeyboardRoutine}) return;
    set_vector(kKeyboardVector, shifts_->previous);
    m_.remove_routine({data_, kKeyboardRoutine});
}

// The first key of a command line marks where the shell's input begins, when the shell printed
// something since the last line ended and now waits for input (a key typed ahead of the prompt is
// echoed after it, so its cell says nothing); Enter,
// Ctrl-C, Ctrl-D and Ctrl-L end the line (the shell prints a prompt again, or redraws it elsewhere).
void PtyShell::note_input_start(uint8_t ascii) {
    constexpr uint8_t kEnter = 0x0D, kCtrlC = 0x03, kCtrlD = 0x04, kCtrlL = 0x0C;
    if (ascii == kEnter || ascii == kCtrlC || ascii == kCtrlD || ascii == kCtrlL) {
        input_start_ = {};
        line_begun_ = false;
        prompt_shown_ = false;
        return;
    }
    if (line_begun_) return;
    line_begun_ = true;
    if (prompt_shown_ && child_->quiet()) input_start_ = {screen_->cursor_row(), screen_->cursor_column()};
}

void PtyShell::read_keys() {
    // A change of the screen's rows that came with the keys (a terminal front end applies it at the
    // program's next poll) reaches the child before they do.
    m_.idle();
    follow_rows();
    for (;;) {
        pc::Cpu check = call(kIntKeyboard, ah(kKeyCheck));
        if (check.zero()) break;
        const pc::BiosData& d = pc::BiosData::at(m_.memory());
        const uint16_t head = d.kb_head, stored = m_.memory().read16(pc::kBdaSegment, head);
        pc::Cpu key = call(kIntKeyboard, ah(kKeyRead));
        uint8_t flags = call(kIntKeyboard, ah(kKeyShiftFlags)).al();
        // The shift state that went with the key, where the hook saw it stored (a key put into the
        // buffer otherwise has only the state of now).
        if (auto it = shifts_->at.find(head); it != shifts_->at.end() && it->second.key == stored) {
            flags = it->second.flags;
            shifts_->at.erase(it);
        }
        note_input_start(uint8_t(key.ax & 0xFF));
        screen_->key(PcKey{key.ax, flags}, child_->interrupt_char());
    }
    // Text from beside the keyboard comes after the keys read before it; keys after it wait for it.
    if (text_)
        while (std::optional<pc::TextInput::Item> item = text_->take()) screen_->text(item->bytes, item->paste);
}

int PtyShell::run() {
    take_memory_and_break();
    hook_context();
    std::string shell, path;
    std::vector<std::string> env = child_environment(m_.config(), shell, path);
    std::vector<std::string> argv = shell_argv(shell, command_tail(), path);

    pc::bios::VideoState v = pc::bios::video_state(m_);
    if (!v.text || v.columns != kPtyColumns) {
        pc::Cpu mode = ah(kVideoSetMode);
        mode.set_al(kColourTextMode);
        call(kIntVideo, mode);
        v = pc::bios::video_state(m_);
    }
    cursor_shape_ = v.cursor_visible ? v.cursor_shape : uint16_t(0x0607);
    pc::Cpu reset;
    reset.ax = pc::mouse::kReset;
    mouse_present_ = call(kIntMouse, reset).ax == pc::mouse::kResetAnswer;

    std::string error;
    server_ = RequestServer::open(error);
    if (server_) env.push_back(std::string(kSocketVariable) + "=" + server_->path());
    else print_error("LINUX.COM: no request socket, orvex --request cannot reach this engine: " + error + "\r\n");
    v = pc::bios::video_state(m_);  // the child's screen starts where that message left the cursor
    child_ = PtyChild::start(argv, env, m_.config().host_cwd, v.rows, kPtyColumns, error);
    if (!child_) {
        print_error("LINUX.COM: " + error + "\r\n");
        return kExitNoTerminal;
    }
    screen_ = std::make_unique<PtyScreen>(v.rows, [this](std::string_view bytes) { child_->write(bytes); });
    std::vector<PcCell> found(size_t(v.rows) * kPtyColumns);
    const uint32_t base = pc::linear(v.segment, v.page_offset);
    for (size_t i = 0; i < found.size(); ++i)
        found[i] = {m_.memory().read8(base + uint32_t(i) * 2), m_.memory().read8(base + uint32_t(i) * 2 + 1)};
    screen_->preload(found.data(), v.rows, v.cursor_row, v.cursor_column);
    hook_keyboard();
    text_ = m_.find<pc::TextInput>();
    if (text_) text_->open(m_);

    PtyChild* child = &*child_;
    terminal_ = m_.add_event_source(child->terminal_fd(), [child] { return child->quiet(); });
    sources_.push_back(terminal_);
    if (child->process_fd() >= 0) {
        process_ = m_.add_event_source(child->process_fd(), [] { return true; });
        sources_.push_back(process_);
    }

    if (server_) {
        requests_ = m_.add_event_source(server_->fd(), [] { return true; });
        sources_.push_back(requests_);
    }

    bool terminal_open = true, busy = true;
    for (;;) {
        serve_requests();
        follow_rows();
        // The terminal is read when it has something (the host marks it ready) or when the last read
        // filled a whole chunk; an idle shell costs no read at a timer tick.
        if (terminal_open && (terminal_->ready || busy)) {
            busy = false;
            bool closed = false;
            std::string out = child->read_output(kReadChunk, closed);
            if (!out.empty()) {
                prompt_shown_ = true;
                feed(out);
                busy = out.size() >= kReadChunk;
            }
            if (closed) {
                terminal_open = false;
                m_.remove_event_source(terminal_);
            }
            // Taken, even when more waits (busy): a source left marked ready is one the program has
            // stopped reading (it is in a pop-up), and a headless run counts it so after a while.
            terminal_->ready = false;
        }
        draw();
        std::optional<int> code;
        if (!process_ || process_->ready || !terminal_open) code = child->exited();
        if (code) {
            bool closed = false;
            for (std::string out; terminal_open && !(out = child->read_output(kReadChunk, closed)).empty();) feed(out);
            draw();
            if (!screen_->cursor_visible()) {
                pc::Cpu c = ah(kVideoSetShape);
                c.cx = cursor_shape_;
                call(kIntVideo, c);
            }
            return *code & 0xFF;
        }
        if (process_) process_->ready = false;
        read_keys();
        forward_mouse();
        const bool flushed = child->flush();  // what the child does not take now is tried again at the next wake
        if (!busy) wait_for_work(flushed);
    }
}

// Halts until something needs this program: a source ready, a key, rows changed, a client waiting
// for its report, a child that asked for the mouse, or input the child has not taken yet. A timer
// tick alone is not, so that while the shell waits at its prompt the host can sleep on its inputs
// and deliver the ticks late (the kernel's and the BIOS's timer routines are tick-quiet then).
void PtyShell::wait_for_work(bool flushed) {
    for (;;) {
        m_.halt_for_events();
        if (!flushed || waiting_client_ >= 0 || (mouse_present_ && screen_->wants_mouse())) return;
        for (const auto& source : sources_)
            if (source->ready) return;
        const pc::bios::VideoState v = pc::bios::video_state(m_);
        if (v.text && v.rows != screen_->rows()) return;
        if (!call(kIntKeyboard, ah(kKeyCheck)).zero()) return;
    }
}

void pty_shell_entry(pc::Machine& m, pc::Cpu& cpu) {
    int code = 0;
    {
        PtyShell shell(m, cpu.ds);
        code = shell.run();
    }
    pc::Cpu exit;
    exit.set_ah(kDosExit);
    exit.set_al(uint8_t(code));
    m.interrupt(kIntDos, exit);
}

}  // namespace

void register_pty_shell(pc::Machine& m) { pc::dos::register_program(m, kPtyShellName, pty_shell_entry, kImageParagraphs); }

}  // namespace host
