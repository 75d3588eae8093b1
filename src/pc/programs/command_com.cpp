// COMMAND.COM, the stand-in command interpreter: a DOS program that shows the prompt ("C:\WORK>"),
// reads lines through int 21h 0Ah, runs the internal commands EXIT, ECHO, CD/CHDIR, DIR, TYPE, SET,
// VER, CLS, REM and drive changes, and starts any other name through load-and-execute with the rest
// of the line as the command tail. "COMMAND /C line" runs one line and ends.
//
// It uses nothing but DOS and BIOS calls, as the real interpreter does, so what it does is what any
// program on this DOS could do. Ctrl-C at the prompt cancels the line; while a program runs it ends
// that program. Its critical-error handler asks "Abort, Retry, Ignore, Fail?" as COMMAND.COM does.
#include "pc/programs/command_com.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "pc/bda.h"
#include "pc/dos/dos.h"
#include "pc/dos/errors.h"
#include "pc/dos/structures.h"
#include "pc/interrupts.h"
#include "pc/machine.h"

namespace pc::programs {

namespace {

// A paragraph is 16 bytes, so these 0x100 paragraphs give 4096 bytes after the PSP. The last
// buffer, kReadBuffer, ends at 0x0800 + 0x0400 = 0x0C00, inside that; a buffer added further up
// must stay below 0x1000.
constexpr uint16_t kImageParagraphs = 0x0100;  // what it keeps of its block: PSP, code and buffers
// These are offsets in the data segment, and each buffer's size is the gap to the next one. The
// line buffer needs kMaxLine + 2 = 130 of its 256 bytes, and kPath has 0x80 bytes, which is why
// paths are cut to 127 characters plus a NUL.
constexpr uint16_t kInputBuffer = 0x0000, kOutput = 0x0100, kOutputSize = 0x0400, kPath = 0x0500;
constexpr uint16_t kExecBlock = 0x0580, kTail = 0x0600, kFcb1 = 0x0680, kFcb2 = 0x06A0, kDta = 0x0700;
constexpr uint16_t kCwd = 0x0780, kReadBuffer = 0x0800, kReadSize = 0x0400;
constexpr size_t kWideColumn = 16, kWideColumns = 5;  // DIR /W
constexpr uint16_t kBreakRoutine = 0x0100, kCriticalRoutine = 0x0110;  // offsets in its PSP segment
constexpr uint8_t kMaxLine = 128;
constexpr uint32_t kEnvironmentBytes = 1024;  // the least room SET has, as COMMAND.COM /E:1024 gives
constexpr uint32_t kEnvironmentSpare = 256;   // room beyond the variables inherited, for SET
constexpr uint32_t kEnvironmentMost = 32 * 1024 - 16;  // DOS's limit for an environment
constexpr uint16_t kStdout = 1;

// Int 21h functions, by AH.
constexpr uint8_t kDosPutChar = 0x02, kDosInputNoEcho = 0x07, kDosReadLine = 0x0A, kDosSelectDrive = 0x0E;
constexpr uint8_t kDosCurrentDrive = 0x19, kDosSetDta = 0x1A, kDosSetVector = 0x25, kDosVersion = 0x30;
constexpr uint8_t kDosFreeSpace = 0x36, kDosChangeDirectory = 0x3B, kDosOpen = 0x3D, kDosClose = 0x3E;
constexpr uint8_t kDosRead = 0x3F, kDosWrite = 0x40, kDosCurrentDirectory = 0x47, kDosAllocate = 0x48;
constexpr uint8_t kDosFree = 0x49, kDosResize = 0x4A, kDosExec = 0x4B, kDosExit = 0x4C, kDosExitCode = 0x4D;
constexpr uint8_t kDosFindFirst = 0x4E, kDosFindNext = 0x4F;
// Int 10h functions, by AH, and the attribute CLS clears to.
constexpr uint8_t kVideoSetCursor = 0x02, kVideoScrollUp = 0x06;
constexpr uint8_t kAttrNormal = 0x07;
// Int 24h: AH flags and the error code DI holds for a drive that is not ready.
constexpr uint8_t kCriticalWriting = 0x01, kCriticalAllowFail = 0x08, kCriticalAllowRetry = 0x10;
constexpr uint8_t kCriticalAllowIgnore = 0x20, kCriticalCharacterDevice = 0x80;
constexpr unsigned kCriticalNotReady = 2;

// Ctrl-C at the prompt: the line is dropped and a new prompt shown.
struct CancelLine {};

// Shared by the Shell and the int 23h routine: the shell sets child_running around each
// load-and-execute call, and the routine reads it to decide whether Ctrl-C ends a program or drops
// the line.
struct State {
    bool child_running = false;
    bool echo = true;
};

// The interpreter proper. Text passed to or from DOS goes through the fixed buffers in data_,
// since DOS sees only the virtual machine's memory; each buffer is reused by the next command that
// needs it.
class Shell {
public:
    Shell(Machine& m, uint16_t psp, std::shared_ptr<State> state)
        : m_(m), psp_(psp), data_(uint16_t(psp + dos::kPspParagraphs)), state_(std::move(state)) {}

    int run(const std::string& tail);

private:
    // Works on a copy of the registers and returns them as the interrupt left them, so a caller
    // that wants the carry flag or a result must use the returned Cpu, not the one it passed.
    Cpu dos(Cpu c) {
        m_.interrupt(kIntDos, c);
        return c;
    }
    void print(const std::string& text);
    std::string read_line();
    char current_drive() { return char('A' + dos(ah(kDosCurrentDrive)).al()); }
    std::string current_directory(char drive);
    std::string prompt() { return std::string(1, current_drive()) + ":" + current_directory(current_drive()) + ">"; }
    static Cpu ah(uint8_t fn) {
        Cpu c;
        c.set_ah(fn);
        return c;
    }
    // Applies no length limit of its own; callers that write to kPath cut the string first, so
    // that it does not run into kExecBlock.
    void put_string(uint16_t off, const std::string& s) { m_.memory().write_string(linear(data_, off), s); }

    // Runs one command line; returns false for EXIT.
    bool execute(const std::string& line);
    void echo(const std::string& args);
    void change_directory(const std::string& args);
    void directory(const std::string& args);
    void type(const std::string& args);
    void set(const std::string& args);
    void clear_screen();
    bool change_drive(char letter);
    bool run_program(const std::string& name, const std::string& tail);

    Machine& m_;
    uint16_t psp_, data_;
    std::shared_ptr<State> state_;
    // Exit code of the last program that ran. Only the /C form of run() hands it on; leaving the
    // prompt with EXIT gives 0.
    int last_code_ = 0;
};

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Characters that end the command word. With '/' among them "DIR/W" splits into DIR and "/W",
// while '.', '\' and ':' are left out so that a program's path stays in one piece.
bool is_separator(char c) { return c == ' ' || c == '\t' || c == ';' || c == ',' || c == '=' || c == '/'; }

// Sends the text to standard output in pieces that fit kOutput: 2500 bytes go as 1024, 1024 and
// 452. Empty text makes no call at all, which matters because a DOS write of zero bytes truncates
// a file at its current position.
void Shell::print(const std::string& text) {
    for (size_t i = 0; i < text.size(); i += kOutputSize) {
        std::string part = text.substr(i, kOutputSize);
        m_.memory().copy_in(linear(data_, kOutput), part.data(), uint32_t(part.size()));
        Cpu c = ah(kDosWrite);
        c.bx = kStdout;
        c.cx = uint16_t(part.size());
        c.ds = data_;
        c.dx = kOutput;
        dos(c);
    }
}

// Function 0Ah takes the buffer's capacity in byte 0, puts the count typed (without the carriage
// return) in byte 1 and the text from byte 2. The capacity includes the return, so a line holds at
// most 127 characters. Ctrl-C leaves through the CancelLine exception instead of returning.
std::string Shell::read_line() {
    m_.memory().write8(linear(data_, kInputBuffer), kMaxLine);
    Cpu c = ah(kDosReadLine);
    c.ds = data_;
    c.dx = kInputBuffer;
    dos(c);
    uint8_t n = m_.memory().read8(linear(data_, kInputBuffer + 1));
    std::string line(n, ' ');
    m_.memory().copy_out(linear(data_, kInputBuffer + 2), line.data(), n);
    print("\r\n");
    return line;
}

// DOS numbers drives from 1 = A here, with 0 for the current one, and gives the path without its
// leading backslash, so "WORK" becomes "\WORK" and the root's empty string becomes "\". A drive
// that fails is shown as its root.
std::string Shell::current_directory(char drive) {
    Cpu c = ah(kDosCurrentDirectory);
    c.set_dl(uint8_t(drive - 'A' + 1));
    c.ds = data_;
    c.si = kCwd;
    c = dos(c);
    if (c.carry()) return "\\";
    return "\\" + m_.memory().read_string(linear(data_, kCwd), 64);
}

// Runs one command for /C, or else prompts until EXIT. upper() keeps every character's position,
// so the offset of "/C" found in the uppercase copy also fits the text as typed: "/c echo Hi"
// passes " echo Hi" to execute(), which drops the leading blank.
int Shell::run(const std::string& tail) {
    std::string t = trim(tail);
    std::string u = upper(t);
    size_t slash_c = u.find("/C");
    if (slash_c != std::string::npos) {
        execute(t.substr(slash_c + 2));
        return last_code_;
    }
    bool blank_before_prompt = false;
    for (;;) {
        try {
            if (blank_before_prompt) print("\r\n");
            // Cleared before the line is read, so an empty line brings the next prompt straight
            // below, while a command or a cancelled line is followed by a blank one.
            blank_before_prompt = false;
            if (state_->echo) print(prompt());
            std::string line = read_line();
            if (trim(line).empty()) continue;
            if (!execute(line)) return 0;
            blank_before_prompt = true;
        } catch (const CancelLine&) {
            // The int 23h routine throws from inside a DOS call, and the exception unwinds
            // whatever command was going on; the loop then simply starts over with a new prompt.
            blank_before_prompt = true;
        }
    }
}

// Splits the line into a command word, uppercased for comparison, and the rest, left as typed and
// still starting with its separator: "dir/w" gives "DIR" and "/w". Names that match no internal
// command go to run_program().
bool Shell::execute(const std::string& raw) {
    std::string line = raw;
    size_t start = line.find_first_not_of(" \t;,=");
    if (start == std::string::npos) return true;
    line = line.substr(start);
    size_t end = 0;
    while (end < line.size() && !is_separator(line[end])) ++end;
    std::string word = upper(line.substr(0, end));
    std::string rest = line.substr(end);

    // Internal commands may be followed directly by '.', '\' or ':' ("CD..", "CD\", "ECHO.").
    for (const char* name : {"CHDIR", "CD", "ECHO"}) {
        // Here the punctuation is part of the word, so the rest is taken again from the line right
        // after the name: "cd..\bin" has the word "CD..\BIN", which becomes "CD" with the rest
        // "..\bin".
        size_t n = std::strlen(name);
        if (word.size() > n && word.compare(0, n, name) == 0 && std::strchr(".\\:", word[n])) {
            rest = line.substr(n);
            word = name;
            break;
        }
    }

    if (word == "EXIT") return false;
    if (word == "REM") return true;
    if (word == "ECHO") {
        echo(rest);
    } else if (word == "CD" || word == "CHDIR") {
        change_directory(rest);
    } else if (word == "DIR") {
        directory(rest);
    } else if (word == "TYPE") {
        type(rest);
    } else if (word == "SET") {
        set(rest);
    } else if (word == "VER") {
        Cpu v = dos(ah(kDosVersion));
        char b[64];
        std::snprintf(b, sizeof b, "\r\nMS-DOS Version %u.%02u\r\n", v.al(), v.ah());
        print(b);
    } else if (word == "CLS") {
        clear_screen();
    } else if (word.size() == 2 && word[1] == ':' && trim(rest).empty()) {
        // Reached only for a letter and colon with nothing behind them; "D: X" goes on to
        // run_program() instead.
        if (!change_drive(word[0])) print("Invalid drive specification\r\n");
    } else if (!run_program(word, rest)) {
        print("Bad command or file name\r\n");
    }
    return true;
}

void Shell::echo(const std::string& args) {
    std::string text = args.empty() ? args : args.substr(1);  // the separator after ECHO is not echoed
    std::string word = upper(trim(text));
    // Nothing or only blanks after ECHO asks for the state, but "ECHO." passes "." here, whose
    // text after the separator is empty, and falls through to print a blank line.
    if (args.empty() || (word.empty() && args[0] != '.' && args[0] != ':')) {
        print(state_->echo ? "ECHO is on\r\n" : "ECHO is off\r\n");
    } else if (word == "OFF") {
        state_->echo = false;
    } else if (word == "ON") {
        state_->echo = true;
    } else {
        print(text + "\r\n");
    }
}

// Without a path, or with only a drive such as "D:", it shows that drive's current directory;
// anything else is passed to DOS to change to. The drive letter is uppercased first because its
// number is computed from 'A'.
void Shell::change_directory(const std::string& args) {
    std::string path = trim(args);
    if (path.empty() || (path.size() == 2 && path[1] == ':')) {
        char drive = path.empty() ? current_drive() : char(std::toupper(static_cast<unsigned char>(path[0])));
        Cpu c = ah(kDosCurrentDirectory);
        c.set_dl(uint8_t(drive - 'A' + 1));
        c.ds = data_;
        c.si = kCwd;
        c = dos(c);
        if (c.carry()) {
            print("Invalid drive specification\r\n");
            return;
        }
        print(std::string(1, drive) + ":\\" + m_.memory().read_string(linear(data_, kCwd), 64) + "\r\n");
        return;
    }
    put_string(kPath, path.substr(0, 127));
    Cpu c = ah(kDosChangeDirectory);
    c.ds = data_;
    c.dx = kPath;
    if (dos(c).carry()) print("Invalid directory\r\n");
}

bool Shell::change_drive(char letter) {
    uint8_t want = uint8_t(std::toupper(static_cast<unsigned char>(letter)) - 'A');
    Cpu c = ah(kDosSelectDrive);
    c.set_dl(want);
    dos(c);
    // The select call reports no error for a drive that does not exist, so success is judged by
    // asking which drive is current now. For 'd' the wanted number is 3, and any other answer
    // means the change was refused.
    return uint8_t(current_drive() - 'A') == want;
}

// Works out the drive and the search pattern, tries whether a plain name is a directory, then
// prints the heading, one entry per find call and the totals.
void Shell::directory(const std::string& args) {
    std::string arg = trim(args);
    // Options after the name: /W lists the names only, five to a line; /P (pausing) is not kept.
    bool wide = false;
    for (size_t at = arg.find('/'); at != std::string::npos; at = arg.find('/', at + 1))
        if (at + 1 < arg.size() && std::toupper(static_cast<unsigned char>(arg[at + 1])) == 'W') wide = true;
    size_t option = arg.find('/');
    if (option != std::string::npos) arg = trim(arg.substr(0, option));
    char drive = arg.size() >= 2 && arg[1] == ':' ? char(std::toupper(static_cast<unsigned char>(arg[0]))) : current_drive();
    std::string pattern = arg;
    // A bare drive or a trailing backslash names a place, not files, so all its files are meant:
    // "B:" becomes "B:*.*" and "\WORK\" becomes "\WORK\*.*".
    if (pattern.empty() || pattern.back() == '\\' || pattern.back() == ':') pattern += "*.*";

    // Find calls leave their results, and the state that find-next continues from, in the DTA. It
    // is moved to a buffer of its own because a program's default DTA is the command-tail area of
    // its PSP.
    Cpu d = ah(kDosSetDta);
    d.ds = data_;
    d.dx = kDta;
    dos(d);
    auto find = [&](bool first, const std::string& p) {
        Cpu c = ah(first ? kDosFindFirst : kDosFindNext);
        if (first) {
            put_string(kPath, p.substr(0, 127));
            // Asking for the directory attribute adds directories to the ordinary files found;
            // hidden and system entries stay out.
            c.cx = dos::kAttrDirectory;
            c.ds = data_;
            c.dx = kPath;
        }
        return !dos(c).carry();
    };
    // A name that is a directory lists that directory.
    if (pattern.find_first_of("*?") == std::string::npos && find(true, pattern) &&
        (m_.memory().read8(linear(data_, kDta + offsetof(dos::Dta, attr))) & dos::kAttrDirectory))
        pattern += "\\*.*";

    std::string shown = pattern.substr(0, pattern.rfind('\\') == std::string::npos ? 0 : pattern.rfind('\\'));
    std::string where = std::string(1, drive) + ":" + current_directory(drive);
    if (!shown.empty()) where = shown.size() >= 2 && shown[1] == ':' ? upper(shown) : where + (where.back() == '\\' ? "" : "\\") + upper(shown);
    // A pattern such as "D:\*.*" leaves just "D:" before its last backslash, so the root's
    // backslash is added for the heading.
    if (where.size() == 2) where += "\\";
    print("\r\n Volume in drive " + std::string(1, drive) + " has no label\r\n Directory of " + where + "\r\n\r\n");

    unsigned files = 0;
    uint64_t bytes = 0;
    std::string wide_line;  // DIR /W: the names of the line being filled
    // Searches from the start again, since the directory test above may have used the DTA. Nothing
    // in the loop may write to kDta, or find-next would lose its place; print() uses kOutput only.
    for (bool ok = find(true, pattern); ok; ok = find(false, "")) {
        uint32_t at = linear(data_, kDta);
        const auto& found = dos::Dta::at(m_.memory(), {data_, kDta});
        uint8_t attr = found.attr;
        uint16_t time = found.time, date = found.date;
        uint32_t size = found.size;
        std::string name = m_.memory().read_string(at + offsetof(dos::Dta, name), sizeof found.name);
        std::string base = name, ext;
        // The name is split at its dot for the two columns, but "." and ".." are directory names
        // in themselves and stay whole.
        if (name != "." && name != ".." && name.find('.') != std::string::npos) {
            base = name.substr(0, name.find('.'));
            ext = name.substr(name.find('.') + 1);
        }
        ++files;
        // Directories count as entries in the file total but add nothing to the bytes.
        if (!(attr & dos::kAttrDirectory)) bytes += size;
        if (wide) {
            // NAME.EXT, a directory in brackets, each in a column of 16.
            std::string entry = base + (ext.empty() ? "" : "." + ext);
            if (attr & dos::kAttrDirectory) entry = "[" + entry + "]";
            // Pads the line to the start of this entry's column. The count already includes the
            // entry, hence files - 1: the seventh one has (7 - 1) % 5 = 1 and starts at position
            // 16, while the first of a row gets width 0.
            wide_line.resize(kWideColumn * ((files - 1) % kWideColumns), ' ');  // entries are at most 14 wide
            wide_line += entry;
            if (files % kWideColumns == 0) {
                print(wide_line + "\r\n");
                wide_line.clear();
            }
            continue;
        }
        // DOS packs the time as 5 bits of hour, 6 of minute and 5 of two-second units, which are
        // not shown. 0x6D40 gives hour 13 and minute 42, printed as " 1:42p"; hours 0 and 12 both
        // show as 12, with 'a' and 'p'.
        int hour = time >> 11, minute = (time >> 5) & 0x3F;
        char line[80];
        // The date holds 7 bits of years since 1980, 4 of month and 5 of day. A year field of 23
        // (2003) gives (23 + 80) % 100 = 3, printed "03".
        std::snprintf(line, sizeof line, "%-8s %-3s %9s %02u-%02u-%02u  %2d:%02d%c\r\n", base.c_str(), ext.c_str(),
                      (attr & dos::kAttrDirectory) ? "<DIR>    " : std::to_string(size).c_str(), (date >> 5) & 0x0F, date & 0x1F,
                      ((date >> 9) + 80) % 100, hour % 12 == 0 ? 12 : hour % 12, minute, hour < 12 ? 'a' : 'p');
        print(line);
    }
    // Prints a last row of fewer than five names; a full row was printed and cleared in the loop.
    if (!wide_line.empty()) print(wide_line + "\r\n");
    if (files == 0) {
        print("File not found\r\n");
        return;
    }
    Cpu f = ah(kDosFreeSpace);
    f.set_dl(uint8_t(drive - 'A' + 1));
    f = dos(f);
    // AX holds sectors per cluster, or FFFFh for an invalid drive, BX the free clusters and CX the
    // bytes per sector. Widening the first factor keeps the product whole: 128 * 60000 * 512 =
    // 3,932,160,000 is more than a signed 32-bit int holds.
    uint64_t free_bytes = f.ax == 0xFFFF ? 0 : uint64_t(f.ax) * f.bx * f.cx;
    char summary[96];
    std::snprintf(summary, sizeof summary, "%9u file(s) %10llu bytes\r\n%29llu bytes free\r\n", files,
                  static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(free_bytes));
    print(summary);
}

// Copies the file to standard output in blocks of kReadSize, until DOS reports an error or zero
// bytes, or the text contains Ctrl-Z.
void Shell::type(const std::string& args) {
    std::string path = trim(args);
    if (path.empty()) {
        print("Required parameter missing\r\n");
        return;
    }
    put_string(kPath, path.substr(0, 127));
    Cpu o = ah(kDosOpen);
    o.ds = data_;
    o.dx = kPath;
    o = dos(o);
    if (o.carry()) {
        const char* why = o.ax == dos::error::path_not_found ? "Path not found"
                        : o.ax == dos::error::access_denied  ? "Access denied"
                        : o.ax == dos::error::fail_on_int24  ? "Fail on INT 24" : "File not found";
        print(std::string(why) + " - " + upper(path) + "\r\n");
        return;
    }
    uint16_t handle = o.ax;
    for (;;) {
        Cpu r = ah(kDosRead);
        r.bx = handle;
        r.cx = kReadSize;
        r.ds = data_;
        r.dx = kReadBuffer;
        r = dos(r);
        if (r.carry() || r.ax == 0) break;
        std::string chunk(r.ax, ' ');
        m_.memory().copy_out(linear(data_, kReadBuffer), chunk.data(), r.ax);
        // Ctrl-Z (1Ah) marks the end of a DOS text file. Without one, find() gives npos and
        // substr() prints the whole block; with one, only what stands before it is printed and the
        // reading stops.
        size_t eof = chunk.find('\x1A');
        print(chunk.substr(0, eof));
        if (eof != std::string::npos) break;
    }
    Cpu c = ah(kDosClose);
    c.bx = handle;
    dos(c);
}

// The size in bytes of the environment block at `env`, from its memory control block.
uint32_t environment_size(Memory& mem, uint16_t env) {
    // `env` must be the first paragraph of a DOS memory block, since its control block is the
    // paragraph before it. The size there is in paragraphs: 64 means 1024 bytes.
    return std::min<uint32_t>(uint32_t(dos::Mcb::at(mem, uint16_t(env - 1)).size) * 16, kEnvironmentMost);
}

// The variables of the environment block at `env`, in order, none reaching past the block.
std::vector<std::string> read_environment(Memory& mem, uint16_t env) {
    std::vector<std::string> out;
    const uint32_t size = environment_size(mem, env);
    uint32_t off = 0;
    while (off < size) {
        std::string entry = mem.read_string(linear(env, uint16_t(off)), size - off);
        // An empty string ends the list. An entry whose NUL would fall outside the block is
        // dropped, as it was cut off by the read limit and not ended by the environment itself.
        if (entry.empty() || off + entry.size() >= size) break;
        out.push_back(entry);
        off += uint32_t(entry.size() + 1);
    }
    return out;
}

// Lists the variables, or rebuilds the whole list and writes it back over the same block. Programs
// started later get the change, because run_program() lets them inherit this environment.
void Shell::set(const std::string& args) {
    Memory& mem = m_.memory();
    uint16_t env = mem.read16(linear(psp_, offsetof(dos::Psp, environment)));
    std::vector<std::string> vars = read_environment(mem, env);
    std::string arg = trim(args);
    if (arg.empty()) {
        for (const auto& v : vars) print(v + "\r\n");
        return;
    }
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
        print("Syntax error\r\n");
        return;
    }
    // Blanks around the name are dropped, but those right after '=' belong to the value: "a = b"
    // sets A to " b".
    std::string name = upper(trim(arg.substr(0, eq))), value = arg.substr(eq + 1);
    std::vector<std::string> next;
    // Copies all variables but the one being set. The '=' is part of the comparison, so setting
    // PATH leaves a variable named PATHX alone.
    for (const auto& v : vars)
        if (v.compare(0, name.size() + 1, name + "=") != 0) next.push_back(v);
    // The new value goes to the end of the list, and an empty one ("SET NAME=") just leaves the
    // variable out.
    if (!value.empty()) next.push_back(name + "=" + value);
    // Starts at 1 for the zero byte that ends the list; "A=1" and "B=22" then need 1 + 4 + 5 = 10
    // bytes. The check comes before the first write, so a list that does not fit leaves the
    // environment as it was.
    size_t bytes = 1;
    for (const auto& v : next) bytes += v.size() + 1;
    if (bytes > environment_size(mem, env)) {
        print("Out of environment space\r\n");
        return;
    }
    uint32_t at = linear(env, 0);
    for (const auto& v : next) {
        mem.write_string(at, v);
        at += uint32_t(v.size() + 1);
    }
    mem.write8(at, 0);
}

void Shell::clear_screen() {
    // The BIOS data area holds the number of the last row, not the count of rows; where it is 0,
    // the 25-row screen is assumed, with 24 as its last row.
    uint8_t rows = BiosData::at(m_.memory()).video_rows;
    if (rows == 0) rows = 24;
    Cpu s;
    s.set_ah(kVideoScrollUp);
    s.set_bh(kAttrNormal);
    s.cx = 0;
    // DH is the bottom row and DL the right column of the window, so 25 rows give 184Fh.
    s.dx = uint16_t((rows << 8) | 79);
    m_.interrupt(kIntVideo, s);
    Cpu p;
    p.set_ah(kVideoSetCursor);
    p.bx = 0;
    p.dx = 0;
    m_.interrupt(kIntVideo, p);
}

// The name parsed into an FCB image, as COMMAND.COM fills the two FCBs of a program's PSP.
void fill_fcb(Memory& mem, uint32_t at, const std::string& arg) {
    // Byte 0 is the drive (0 for the default), 1 to 8 the name and 9 to 11 the extension, both
    // padded with blanks, followed by four zero bytes. "b:readme.txt" gives 2, "README  " and
    // "TXT". An empty argument or a switch leaves the name blank.
    mem.write8(at, 0);
    for (int i = 1; i < 12; ++i) mem.write8(at + uint32_t(i), ' ');
    for (int i = 12; i < 16; ++i) mem.write8(at + uint32_t(i), 0);
    std::string a = upper(arg);
    if (a.empty() || a[0] == '/') return;
    if (a.size() >= 2 && a[1] == ':') {
        mem.write8(at, uint8_t(a[0] - 'A' + 1));
        a = a.substr(2);
    }
    size_t dot = a.find('.');
    std::string base = a.substr(0, dot), ext = dot == std::string::npos ? "" : a.substr(dot + 1);
    for (size_t i = 0; i < base.size() && i < 8; ++i) mem.write8(at + 1 + uint32_t(i), uint8_t(base[i]));
    for (size_t i = 0; i < ext.size() && i < 3; ++i) mem.write8(at + 9 + uint32_t(i), uint8_t(ext[i]));
}

// Starts the program through DOS, trying each candidate name in turn. Returns false only when none
// could be started, so that the caller reports a bad command; a program that does not fit in
// memory gets its message here and counts as handled.
bool Shell::run_program(const std::string& name, const std::string& tail) {
    std::string base = name;
    // A name with a drive or a backslash is used as given, and any other is looked for in the
    // current directory only.
    bool has_path = name.find_first_of("\\:") != std::string::npos;
    std::string dir = has_path ? "" : std::string(1, current_drive()) + ":" + current_directory(current_drive());
    if (!dir.empty() && dir.back() != '\\') dir += "\\";
    // Only the last part of the path decides whether there is an extension, so the dots in
    // "..\PROG" do not count and both PROG.COM and PROG.EXE are tried, in that order.
    std::string file = base.substr(base.find_last_of("\\:") == std::string::npos ? 0 : base.find_last_of("\\:") + 1);
    std::vector<std::string> candidates;
    if (file.find('.') != std::string::npos)
        candidates.push_back(dir + base);
    else
        candidates = {dir + base + ".COM", dir + base + ".EXE"};

    Memory& mem = m_.memory();
    // The tail area of a PSP has 128 bytes: the length, up to 126 characters and a carriage
    // return. The length does not count the return.
    std::string t = tail.substr(0, 126);
    mem.write8(linear(data_, kTail), uint8_t(t.size()));
    mem.copy_in(linear(data_, kTail + 1), t.data(), uint32_t(t.size()));
    mem.write8(linear(data_, uint16_t(kTail + 1 + t.size())), 0x0D);
    std::string args = trim(t);
    // The first two blank-separated arguments fill the two FCBs: "A.TXT B.TXT /X" gives A.TXT and
    // B.TXT, and a missing one gives a blank FCB.
    std::string first = args.substr(0, args.find(' ')), second;
    if (first.size() < args.size()) second = trim(args.substr(first.size())).substr(0, trim(args.substr(first.size())).find(' '));
    fill_fcb(mem, linear(data_, kFcb1), first);
    fill_fcb(mem, linear(data_, kFcb2), second);
    // The first word of the parameter block is the environment segment, where 0 lets the program
    // inherit a copy of the shell's. The far pointers to the tail and the two FCBs follow at
    // offsets 2, 6 and 10.
    mem.write16(linear(data_, kExecBlock), 0);
    mem.write_far(linear(data_, kExecBlock + 2), {data_, kTail});
    mem.write_far(linear(data_, kExecBlock + 6), {data_, kFcb1});
    mem.write_far(linear(data_, kExecBlock + 10), {data_, kFcb2});

    for (const auto& path : candidates) {
        put_string(kPath, path.substr(0, 127));
        Cpu c = ah(kDosExec);
        c.ds = data_;
        c.dx = kPath;
        c.es = data_;
        c.bx = kExecBlock;
        state_->child_running = true;
        try {
            c = dos(c);
        } catch (...) {
            // The flag must be cleared on this way out too; left set, a later Ctrl-C at the prompt
            // would be taken as meant for a running program and not cancel the line.
            state_->child_running = false;
            throw;
        }
        state_->child_running = false;
        if (!c.carry()) {
            // Asked for at once, because DOS hands out a program's exit code only one time.
            last_code_ = dos(ah(kDosExitCode)).al();
            return true;
        }
        if (c.ax == dos::error::insufficient_memory) {
            print("Program too big to fit in memory\r\n");
            return true;
        }
    }
    return false;
}

// The critical-error prompt: "Not ready reading drive C" and the choices DOS allows.
void critical_error(Machine& m, Cpu& cpu) {
    // Indexed by the error code in the low byte of DI; codes past the end of the table read as
    // "General failure".
    static constexpr const char* kErrors[] = {
        "Write protect error", "Unknown unit error", "Not ready error", "Unknown command error",
        "Data error (CRC)", "Bad request structure length", "Seek error", "Unknown media type",
        "Sector not found", "Printer out of paper error", "Write fault error", "Read fault error",
        "General failure",
    };
    uint8_t flags = cpu.ah();
    unsigned code = cpu.di & 0xFF;
    std::string message = code < std::size(kErrors) ? kErrors[code] : "General failure";
    if (code == kCriticalNotReady) message = "Not ready";
    bool writing = flags & kCriticalWriting;
    std::string where;
    if (flags & kCriticalCharacterDevice) {
        // For a character device BP:SI points at its driver's header, where the name is 8 bytes
        // padded with blanks and without a NUL.
        std::string device(reinterpret_cast<const char*>(m.memory().data(linear(cpu.bp, uint16_t(cpu.si + offsetof(dos::DeviceHeader, name))))), 8);
        where = "device " + trim(device);
    } else {
        where = std::string("drive ") + char('A' + cpu.al());
    }
    bool dos3 = m.config().dos_major >= 3;
    // From DOS 3 on, bits in AH say which answers are allowed. Below that they are not consulted:
    // Retry and Ignore are offered and Fail is not.
    bool ignore = !dos3 || (flags & kCriticalAllowIgnore), retry = !dos3 || (flags & kCriticalAllowRetry),
         fail = dos3 && (flags & kCriticalAllowFail);
    std::string choices = "Abort";
    if (retry) choices += ", Retry";
    if (ignore) choices += ", Ignore";
    if (fail) choices += ", Fail";
    std::string text = "\r\n" + message + (writing ? " writing " : " reading ") + where + "\r\n" + choices + "?";
    // Writes character by character with function 02h, because inside a critical-error handler DOS
    // allows the simple console functions but not a write to a handle, as Shell::print() does.
    auto put = [&](const std::string& s) {
        for (char ch : s) {
            Cpu c;
            c.set_ah(kDosPutChar);
            c.set_dl(uint8_t(ch));
            m.interrupt(kIntDos, c);
        }
    };
    put(text);
    for (;;) {
        Cpu k;
        k.set_ah(kDosInputNoEcho);
        m.interrupt(kIntDos, k);
        char typed = char(k.al()), answer = char(std::toupper(k.al()));
        // DOS takes 0 for ignore, 1 for retry, 2 for abort and 3 for fail. A key for a choice not
        // offered gives -1 and is read again with nothing shown, as the input is not echoed; an
        // accepted key is printed below.
        int result = answer == 'A' ? 2 : answer == 'R' && retry ? 1 : answer == 'I' && ignore ? 0 : answer == 'F' && fail ? 3 : -1;
        if (result < 0) continue;
        put(std::string(1, typed) + "\r\n");
        cpu.set_al(uint8_t(result));
        return;
    }
}

// Gives the interpreter an environment block with room for SET, as COMMAND.COM keeps one of its
// own: a new block with the variables of the one DOS made (which is freed), of kEnvironmentBytes or,
// when they need more, of their size and kEnvironmentSpare, so that none of them is lost.
void own_environment(Machine& m, uint16_t psp) {
    Memory& mem = m.memory();
    uint16_t old = mem.read16(linear(psp, offsetof(dos::Psp, environment)));
    const std::vector<std::string> vars = read_environment(mem, old);
    // Starts at 2 for the two zero bytes that close the block.
    uint32_t needed = 2;
    for (const auto& v : vars) needed += uint32_t(v.size() + 1);
    // Variables needing 300 bytes get the minimum of 1024, since 300 + 256 is less; 900 bytes get
    // 1156, which the allocation rounds up to 73 paragraphs.
    const uint32_t bytes = std::min(std::max(kEnvironmentBytes, needed + kEnvironmentSpare), kEnvironmentMost);
    Cpu a;
    a.set_ah(kDosAllocate);
    a.bx = uint16_t((bytes + 15) / 16);
    m.interrupt(kIntDos, a);
    // Without memory for a new block, the shell goes on with the environment DOS made, and SET
    // works within its size.
    if (a.carry()) return;
    uint32_t at = linear(a.ax, 0);
    // Each variable with its NUL, then the two zero bytes that end the block, all inside it: a byte
    // past it is the next block's header.
    for (const auto& v : vars) {
        if (at + v.size() + 3 > linear(a.ax, 0) + bytes) break;
        mem.write_string(at, v);
        at += uint32_t(v.size() + 1);
    }
    mem.write8(at, 0);
    mem.write8(at + 1, 0);
    // The PSP is switched to the new block before the old one is freed, so it does not point at
    // released memory.
    mem.write16(linear(psp, offsetof(dos::Psp, environment)), a.ax);
    Cpu f;
    f.set_ah(kDosFree);
    f.es = old;
    m.interrupt(kIntDos, f);
}

// Sets the program up in an order that matters: memory is given back, the environment is replaced,
// the Ctrl-C and critical-error routines are installed, and only then does the shell run. Its
// result becomes the exit code.
void command_com(Machine& m, Cpu& cpu) {
    uint16_t psp = cpu.ds;
    Memory& mem = m.memory();
    // Keep only what it needs, so that programs it starts get the rest.
    Cpu r;
    r.set_ah(kDosResize);
    r.es = psp;
    r.bx = uint16_t(dos::kPspParagraphs + kImageParagraphs);
    // DOS may give a program all free memory at its start, so this has to come before
    // own_environment(), whose allocation could otherwise find nothing left.
    m.interrupt(kIntDos, r);
    own_environment(m, psp);

    auto state = std::make_shared<State>();
    FarAddress brk{psp, kBreakRoutine}, crit{psp, kCriticalRoutine};
    m.add_routine(brk, "COMMAND.COM int 23h", [state](Machine&, Cpu& c) {
        if (state->child_running) {
            // Carry set on return from int 23h tells DOS to end the running program. With none
            // running, the exception leaves the DOS call and ends up in Shell::run().
            c.set_carry(true);  // end the program that runs
            return;
        }
        throw CancelLine{};
    });
    m.add_routine(crit, "COMMAND.COM int 24h", critical_error);
    // Removes both routines however this function is left, by return or by an exception passing
    // through.
    struct Routines {
        Machine& m;
        FarAddress a, b;
        ~Routines() {
            m.remove_routine(a);
            m.remove_routine(b);
        }
    } routines{m, brk, crit};
    for (auto [vector, at] : {std::pair<uint8_t, FarAddress>{kIntBreak, brk}, {kIntCritical, crit}}) {
        Cpu v;
        v.set_ah(kDosSetVector);
        v.set_al(vector);
        v.ds = at.segment;
        v.dx = at.offset;
        m.interrupt(kIntDos, v);
    }

    uint8_t length = mem.read8(linear(psp, offsetof(dos::Psp, tail_length)));
    std::string tail(length, ' ');
    mem.copy_out(linear(psp, offsetof(dos::Psp, tail)), tail.data(), length);
    Shell shell(m, psp, state);
    int code = shell.run(tail);
    Cpu e;
    e.set_ah(kDosExit);
    e.set_al(uint8_t(code));
    m.interrupt(kIntDos, e);
}

}  // namespace

// Gives DOS the entry routine and the image size, the same kImageParagraphs that command_com()
// keeps when it shrinks its block.
void register_command_com(Machine& m) { dos::register_program(m, "COMMAND.COM", command_com, kImageParagraphs); }

}  // namespace pc::programs
