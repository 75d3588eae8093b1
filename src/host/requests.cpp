// The request protocol (one tab-separated line each way), the user's socket directory, the server
// LINUX.COM listens with and the `orvex --request` client.
#include "host/requests.h"

#include "host/term_clock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

namespace host {

namespace {

constexpr int kAnswerWaitMs = 5000;  // how long the client waits for the engine's answer
// Both the mode mkdir asks for and the exact permission bits socket_directory demands afterwards,
// so a change here makes it refuse directories made with the old value.
constexpr mode_t kPrivateDirectory = 0700;
constexpr uint16_t kLastWindowMode = 2;

// The key names the engine uses for scan codes 0 to 88, for the answer to a check.
constexpr const char* kKeyNames =
    "(none) Esc 1 2 3 4 5 6 7 8 9 0 - + Backspace Tab Q W E R T Y U I O P [ ] Enter Ctrl "
    "A S D F G H J K L : \" ~ LeftShift | Z X C V B N M < > ? RightShift PrtSc Alt spacebar CapsLock "
    "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 NumLock ScrollLock Home upAro PgUp grey- leftAro npad5 rightAro grey+ "
    "End downAro PgDn Ins Del SysReq none none F11 F12 ";
// kLastScan is the index of the last word in kKeyNames and has to grow with it. kNoKeyScan lies
// outside the table, and key_name turns it into entry 0, "(none)".
constexpr uint16_t kNoKeyScan = 99, kLastScan = 88;

// These words are both what the user types after --request and the first field on the wire, so
// renaming one changes the command line and the protocol together.
const char* kind_name(Request::Kind k) {
    switch (k) {
    case Request::Kind::topic: return "topic";
    case Request::Kind::number: return "number";
    case Request::Kind::lookup: return "lookup";
    case Request::Kind::resume: return "resume";
    case Request::Kind::manual: return "manual";
    case Request::Kind::check: return "check";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "check";
}

// Compares against kind_name, so the spelling lives in one place. A new kind must also join this
// list, or neither the command line nor decode_request will accept it.
std::optional<Request::Kind> kind_of(const std::string& s) {
    for (auto k : {Request::Kind::topic, Request::Kind::number, Request::Kind::lookup, Request::Kind::resume,
                   Request::Kind::manual, Request::Kind::check})
        if (s == kind_name(k)) return k;
    return std::nullopt;
}

// Decimal digits only: from_chars takes no leading blank or plus sign, and the end check refuses
// "12x". An overflowing value fails through `ec`. `out` changes only on success, so a default such
// as kWindowUnchanged survives a refusal. Callers pass limits of at most 0xFFFF, which keeps the
// cast from cutting anything off.
bool parse_number(const std::string& s, unsigned long limit, uint16_t& out) {
    unsigned long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > limit) return false;
    out = uint16_t(v);
    return true;
}

// A topic name: printable ASCII (blanks inside allowed), 1 to `limit` characters.
bool valid_topic(const std::string& s, size_t limit) {
    // The limit differs by caller: 31 for a topic request, 32 for a topic inside a manual request.
    // Refusing control characters also keeps tabs and newlines out of a name, which would
    // otherwise split the encoded line.
    if (s.empty() || s.size() > limit || s.front() == ' ' || s.back() == ' ') return false;
    for (char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// A manual: its name as the Manual Selection Menu shows it (blanks inside allowed) or its database's
// file name, never a path (no drive, no directory, no "..").
bool valid_manual(const std::string& s) {
    if (s.empty() || s.size() > kMaxManualName || s.find("..") != std::string::npos || s.front() == ' ' ||
        s.back() == ' ')
        return false;
    // Bytes from 0x80 up are refused whether char is signed (they are negative) or unsigned (they
    // exceed 0x7E).
    for (char c : s)
        if (c < 0x20 || c > 0x7E || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

// The one gate both sides pass: the client through parse_request_arguments, the engine through
// decode_request, since a line on the socket need not come from this client. A refusal uses the
// comma operator to set `error` and return nothing in one statement.
std::optional<Request> checked(const Request& r, std::string& error) {
    // A line carries nothing its kind does not use: what the engine would pass over unread is refused.
    const bool names_topic = r.kind == Request::Kind::topic || r.kind == Request::Kind::manual;
    const bool names_number = r.kind == Request::Kind::number || r.kind == Request::Kind::manual;
    // Unused means still at its default: empty text, number 0, window kWindowUnchanged. A lookup
    // carrying number 5 is refused, while one carrying number 0 cannot be told from an unset field
    // and passes.
    if ((!names_topic && !r.topic.empty()) || (r.kind != Request::Kind::manual && !r.manual.empty()) ||
        (!names_number && r.number != 0) || (r.kind != Request::Kind::manual && r.window != kWindowUnchanged))
        return error = std::string("a ") + kind_name(r.kind) + " request with fields it does not use", std::nullopt;
    switch (r.kind) {
    case Request::Kind::topic:
        if (!valid_topic(r.topic, kMaxTopicName))
            return error = "a topic name has 1 to 31 printable characters", std::nullopt;
        break;
    case Request::Kind::manual:
        if (!valid_manual(r.manual))
            return error = "a manual is named as the Manual Selection Menu shows it, or by its file name (1 to 64 characters, no path)", std::nullopt;
        // An empty topic is valid here, because the manual request then goes by its number.
        if (!r.topic.empty() && !valid_topic(r.topic, kMaxBlockTopic))
            return error = "a topic name in a manual request has 1 to 32 printable characters", std::nullopt;
        if (r.window > kLastWindowMode && r.window != kWindowUnchanged)
            return error = "the window is 0 (full screen), 1 (upper half) or 2 (lower half)", std::nullopt;
        break;
    default: break;
    }
    return r;
}

// Empty fields are kept, so positions stay fixed: "lookup", two empty fields, "0" and "65535" come
// back as five entries. The result has at least one entry even for an empty line, which lets
// decode_answer look at f[0] unchecked.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

// Reads one line of at most kMaxRequest bytes within `wait_ms` in all; nothing on a timeout, an error
// or a line too long.
std::optional<std::string> read_line(int fd, int wait_ms) {
    std::string line;
    char buf[kMaxRequest + 1];
    // One deadline for the whole line, so a peer sending a byte at a time cannot stretch the wait
    // by restarting it with each read.
    const uint64_t deadline = real_now_ns() + uint64_t(wait_ms) * 1'000'000u;
    while (line.size() <= kMaxRequest) {
        const uint64_t now = real_now_ns();
        if (now >= deadline) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        // Rounded up to whole milliseconds: with 300,000 ns left, plain division would give 0 and
        // poll would return at once, before the deadline.
        int ready = poll(&p, 1, int((deadline - now + 999'999) / 1'000'000));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // A peer that closes before its newline yields nothing; a partial line is not handed on.
        if (n <= 0) return std::nullopt;
        line.append(buf, size_t(n));
        size_t nl = line.find('\n');
        if (nl != std::string::npos) {
            // One read can bring the line past the limit together with its newline, so the length
            // is tested here as well as in the loop condition. Exactly kMaxRequest characters
            // before the newline still pass, and bytes after it are dropped.
            if (nl > kMaxRequest) return std::nullopt;
            return line.substr(0, nl);
        }
    }
    return std::nullopt;
}

void send_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL makes a closed peer show up as an error return; a plain write would raise
        // SIGPIPE, which ends the process by default.
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // The failure is not reported: run_request goes on to read_line, which finds either an
        // answer already sent or nothing.
        if (n <= 0) return;
        done += size_t(n);
    }
}

std::string key_name(uint16_t scan) {
    if (scan == kNoKeyScan) scan = 0;
    if (scan > kLastScan) return "?";
    std::istringstream names(kKeyNames);
    std::string name;
    // Reads words up to and including entry `scan`, so scan 35 takes 36 words and ends on "H".
    // This works only while no name in the table contains a blank.
    for (uint16_t i = 0; i <= scan; ++i) names >> name;
    return name;
}

}  // namespace

bool fill_address(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because the copy below includes the terminating
    // zero.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int connect_to_socket(const std::string& path) {
    sockaddr_un addr;
    if (!fill_address(path, addr)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // close may overwrite errno, and run_request prints the reason connect failed.
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

std::optional<Request> parse_request_arguments(const std::string& kind, const std::vector<std::string>& args,
                                               std::string& error) {
    std::optional<Request::Kind> k = kind_of(kind);
    if (!k) return error = "--request " + kind + ": choose topic, number, lookup, resume, manual or check", std::nullopt;
    Request r;
    r.kind = *k;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string name = a, value;
        bool has_value = false;
        // Only a double dash marks an option. A word such as "-5" counts as the request's word and
        // then fails parse_number for a number request.
        if (a.rfind("--", 0) == 0) {
            if (size_t eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                // Kept apart from `value` so that "--topic=" counts as a given, empty value and
                // does not swallow the next argument.
                has_value = true;
            }
            if (name != "--topic" && name != "--window") return error = "unknown request option " + name, std::nullopt;
            if (r.kind != Request::Kind::manual) return error = name + " belongs to --request manual", std::nullopt;
            if (!has_value) {
                if (i + 1 >= args.size()) return error = name + " needs a value", std::nullopt;
                value = args[++i];
            }
            // With the limit at kLastWindowMode, 65535 cannot be typed; kWindowUnchanged is had
            // only by leaving the option out.
            if (name == "--topic") r.topic = value;
            else if (!parse_number(value, kLastWindowMode, r.window))
                return error = "--window " + value + ": the window is 0, 1 or 2", std::nullopt;
            continue;
        }
        words.push_back(a);
    }
    bool needs_word = r.kind == Request::Kind::topic || r.kind == Request::Kind::number || r.kind == Request::Kind::manual;
    if (words.size() != (needs_word ? 1u : 0u))
        return error = std::string("--request ") + kind + (needs_word ? " takes one name or number" : " takes no argument"),
               std::nullopt;
    if (r.kind == Request::Kind::topic) r.topic = words[0];
    if (r.kind == Request::Kind::manual) r.manual = words[0];
    if (r.kind == Request::Kind::number && !parse_number(words[0], 0x7FFF, r.number))
        return error = "--request number " + words[0] + ": a topic number from 0 to 32767", std::nullopt;
    return checked(r, error);
}

// Every kind writes all five fields, used or not, because decode_request accepts no other count. A
// topic request for "open" gives "topic", "open", an empty manual, "0" and "65535".
std::string encode_request(const Request& r) {
    return std::string(kind_name(r.kind)) + "\t" + r.topic + "\t" + r.manual + "\t" + std::to_string(r.number) + "\t" +
           std::to_string(r.window) + "\n";
}

std::optional<Request> decode_request(const std::string& line, std::string& error) {
    std::vector<std::string> f = split_tabs(line);
    if (f.size() != 5) return error = "malformed request", std::nullopt;
    std::optional<Request::Kind> k = kind_of(f[0]);
    if (!k) return error = "unknown request", std::nullopt;
    Request r;
    r.kind = *k;
    r.topic = f[1];
    r.manual = f[2];
    // The window may be as high as kWindowUnchanged here, since that is how an omitted window
    // travels; checked then refuses 3 to 65534.
    if (!parse_number(f[3], 0x7FFF, r.number) || !parse_number(f[4], kWindowUnchanged, r.window))
        return error = "malformed request", std::nullopt;
    return checked(r, error);
}

// The order decides which outcome wins: a refusal hides a failure to show, and both hide
// `answered`. Scan codes 35 and 38 with shift 8 travel as "ok", "35", "38", "8".
std::string encode_answer(const Answer& a) {
    if (!a.error.empty()) return "error\t" + a.error + "\n";
    if (!a.not_shown.empty()) return "fail\t" + a.not_shown + "\n";
    if (!a.answered) return "none\n";
    return "ok\t" + std::to_string(a.scan1) + "\t" + std::to_string(a.scan2) + "\t" + std::to_string(a.shift) + "\n";
}

Answer decode_answer(const std::string& line) {
    Answer a;
    std::vector<std::string> f = split_tabs(line);
    if (f[0] == "ok" && f.size() == 4) {
        a.answered = parse_number(f[1], 0xFFFF, a.scan1) && parse_number(f[2], 0xFFFF, a.scan2) &&
                     parse_number(f[3], 0xFFFF, a.shift);
    } else if (f[0] == "error" && f.size() == 2) {
        a.error = f[1];
    } else if (f[0] == "fail" && f.size() == 2 && !f[1].empty()) {
        a.not_shown = f[1];
    } else if (f[0] != "none") {
        // Also reached by a known word with the wrong number of fields, such as "ok" with only two
        // numbers.
        a.error = "the engine's answer could not be read";
    }
    return a;
}

std::string trigger_names(uint16_t scan1, uint16_t scan2, uint16_t shift) {
    static const char* const kPrefixes[] = {"Shift(Rt)-", "Shift(Lft)-", "Ctrl-", "Alt-"};
    std::string prefix;
    // Bits 0 to 3 pick the prefixes in table order and higher bits are ignored. Shift 8 has only
    // bit 3 set, so scan codes 35 and 38 give "Alt-H or Alt-L".
    for (int bit = 0; bit < 4; ++bit)
        if (shift & (1u << bit)) prefix += kPrefixes[bit];
    // Only the low byte is the scan code looked up: 0x0123 is named as 0x23, "H".
    return prefix + key_name(uint8_t(scan1)) + " or " + prefix + key_name(uint8_t(scan2));
}

std::optional<std::string> socket_directory(std::string& error) {
    std::string dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative or empty XDG_RUNTIME_DIR counts as unset, so the directory never depends on the
    // current one.
    const bool shared_tmp = !(runtime && runtime[0] == '/');
    if (!shared_tmp) dir = std::string(runtime) + "/orvex";
    else dir = "/tmp/orvex-" + std::to_string(getuid());
    // A directory that already exists is the usual case on later runs. EEXIST says nothing about
    // what has the name, hence the checks below.
    if (mkdir(dir.c_str(), kPrivateDirectory) != 0 && errno != EEXIST) {
        error = dir + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // In the shared /tmp another user can make the name first; it is never used then, and the
    // message says how to get a directory of one's own.
    const std::string remedy = shared_tmp ? "; set XDG_RUNTIME_DIR to a directory of your own" : "";
    struct stat st {};
    // lstat looks at the name itself; stat would follow a symbolic link and report the owner and
    // mode of its target.
    if (lstat(dir.c_str(), &st) != 0) {
        error = dir + ": " + std::strerror(errno) + remedy;
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = dir + " is " + (S_ISLNK(st.st_mode) ? "a symbolic link" : S_ISREG(st.st_mode) ? "a file" : "no directory") +
                ", not a directory of this user's own" + remedy;
        return std::nullopt;
    }
    if (st.st_uid != getuid()) {
        error = dir + " belongs to another user (uid " + std::to_string(st.st_uid) + ")" + remedy;
        return std::nullopt;
    }
    // An exact match, so both wider and narrower modes are refused. The mode is reported and not
    // repaired.
    if ((st.st_mode & 0777) != kPrivateDirectory) {
        error = dir + " is not a directory of this user's own with mode 0700" + remedy;
        return std::nullopt;
    }
    return dir;
}

std::optional<std::string> client_socket_path(std::string& error) {
    const char* given = std::getenv("ORVEX_SOCKET");
    // The given path is used as it stands, without making or examining a directory. It is the way
    // to reach an engine listening on its own "socket.PID". An empty value counts as unset.
    if (given && given[0]) return std::string(given);
    std::optional<std::string> dir = socket_directory(error);
    if (!dir) return std::nullopt;
    return *dir + "/" + kSocketFileName;
}

int run_request(const std::string& kind, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    // Checked before any connection, so a bad request exits with 2 even when no engine is running.
    std::optional<Request> request = parse_request_arguments(kind, args, error);
    if (!request) {
        err << "orvex: " << error << "\n";
        return 2;
    }
    std::optional<std::string> path = client_socket_path(error);
    if (!path) {
        err << "orvex: " << error << "\n";
        return 1;
    }
    int fd = connect_to_socket(*path);
    if (fd < 0) {
        err << "orvex: no engine is running (" << *path << ": " << std::strerror(errno) << ")\n";
        return 1;
    }
    send_all(fd, encode_request(*request));
    std::optional<std::string> line = read_line(fd, kAnswerWaitMs);
    close(fd);
    if (!line) {
        err << "orvex: the engine did not answer\n";
        return 1;
    }
    Answer a = decode_answer(*line);
    // Tested in the same order encode_answer writes them. An unreadable answer also arrives as
    // `error`, so it too exits with 2.
    if (!a.error.empty()) {
        err << "orvex: " << a.error << "\n";
        return 2;
    }
    if (!a.not_shown.empty()) {
        err << "orvex: " << a.not_shown << "\n";
        return 1;
    }
    if (!a.answered) {
        err << "orvex: no engine is resident in that PC\n";
        return 1;
    }
    // Only a check has something to print; the other kinds succeed silently, with the exit status
    // as their report.
    if (request->kind == Request::Kind::check) out << trigger_names(a.scan1, a.scan2, a.shift) << "\n";
    return 0;
}

}  // namespace host
