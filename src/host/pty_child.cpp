// forkpty and what goes with it: the child's signals reset before exec, the terminal non-blocking
// and close-on-exec, a process descriptor that becomes readable when the child ends, a slave
// descriptor kept to see what input waits unread, and the session's processes read from /proc to
// tell whether the child has gone quiet.
#include "host/pty_child.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace host {

namespace {

constexpr int kExecFailed = 127;
constexpr int kSignalBase = 128;
constexpr int kReapAttempts = 50;
constexpr useconds_t kReapPause = 2'000;
constexpr int kSyscallArguments = 6;              // what /proc/PID/syscall shows after the number
constexpr unsigned long kMaxWaitDescriptors = 65'536;  // of a poll or select looked into

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool executable_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> split_path(const std::string& path) {
    std::vector<std::string> dirs;
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':'))
        if (!dir.empty()) dirs.push_back(dir);
    return dirs;
}

void set_flags(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

struct ProcessInfo {
    char state = 0;
    long pgrp = 0, session = 0;
};

// The state letter, process group and session of /proc/PID/stat; false when the process is gone.
bool process_info(const char* pid, ProcessInfo& info) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    std::ifstream f(path);
    std::string line;
    if (!std::getline(f, line)) return false;
    size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(line.substr(close + 1));
    long ppid = 0;
    rest >> info.state >> ppid >> info.pgrp >> info.session;
    return bool(rest);
}

bool asleep(char state) { return state == 'S' || state == 'T' || state == 't' || state == 'Z' || state == 'I'; }

// Descriptor `fd` of process `pid` is the terminal `tty`.
bool is_terminal(const char* pid, unsigned long fd, const std::string& tty) {
    char link[64], target[256];
    std::snprintf(link, sizeof link, "/proc/%s/fd/%lu", pid, fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 && std::string(target, size_t(n)) == tty;
}

// Copies `size` bytes at `address` of process `pid`; false when its memory cannot be read (it may
// not be traced by this process).
bool read_memory(const char* pid, unsigned long address, void* out, size_t size) {
    iovec local{out, size}, remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(pid_t(std::atol(pid)), &local, 1, &remote, 1, 0) == ssize_t(size);
}

// A sleeping poll or ppoll of `count` entries at `address` waits for the terminal to be readable.
bool polls_terminal(const char* pid, unsigned long address, unsigned long count, const std::string& tty) {
    if (count > kMaxWaitDescriptors) count = kMaxWaitDescriptors;
    std::vector<pollfd> fds(count);
    if (count && !read_memory(pid, address, fds.data(), count * sizeof(pollfd))) return true;
    return std::any_of(fds.begin(), fds.end(), [&](const pollfd& p) {
        return p.fd >= 0 && (p.events & POLLIN) && is_terminal(pid, static_cast<unsigned long>(p.fd), tty);
    });
}

// A sleeping select or pselect6 over `count` descriptors with its read set at `address` (0: none)
// waits for the terminal.
bool selects_terminal(const char* pid, unsigned long count, unsigned long address, const std::string& tty) {
    constexpr unsigned long kWordBits = 8 * sizeof(unsigned long);
    if (!address) return false;
    if (count > kMaxWaitDescriptors) count = kMaxWaitDescriptors;
    std::vector<unsigned long> set((count + kWordBits - 1) / kWordBits);
    if (!set.empty() && !read_memory(pid, address, set.data(), set.size() * sizeof(unsigned long))) return true;
    for (unsigned long fd = 0; fd < count; ++fd)
        if (((set[fd / kWordBits] >> (fd % kWordBits)) & 1) && is_terminal(pid, fd, tty)) return true;
    return false;
}

// A sleeping epoll_wait on the epoll instance `epfd` waits for the terminal to be readable: its
// interest list (/proc/PID/fdinfo/EPFD, one "tfd: N events: HEX" line per descriptor) holds the
// terminal with EPOLLIN. libuv and libevent programs (nvim, tmux's client) wait this way.
bool epolls_terminal(const char* pid, unsigned long epfd, const std::string& tty) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/fdinfo/%lu", pid, epfd);
    std::ifstream f(path);
    if (!f) return true;  // the list cannot be seen: sleeping has to be enough
    for (std::string line; std::getline(f, line);) {
        if (line.rfind("tfd:", 0) != 0) continue;
        std::istringstream in(line.substr(4));
        unsigned long fd = 0, events = 0;
        std::string label;
        if (!(in >> fd >> label >> std::hex >> events) || label != "events:") continue;
        if ((events & POLLIN) && is_terminal(pid, fd, tty)) return true;
    }
    return false;
}

// The process sleeps in a read of the terminal `tty`, or waits for it to become readable with select,
// poll or epoll (as line editors and full-screen programs do). A wait on other descriptors only (a
// socket, a pipe) is no wait for input from the terminal.
bool waits_on_terminal(const char* pid, const std::string& tty) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/syscall", pid);
    std::ifstream f(path);
    // Without the system-call view of /proc (some sandboxes) sleeping has to be enough.
    if (!f) return true;
    long number = -1;
    unsigned long args[kSyscallArguments] = {};
    if (!(f >> number)) return false;
    for (unsigned long& a : args)
        if (!(f >> std::hex >> a)) return false;
    switch (number) {
#ifdef SYS_select
    case SYS_select:
#endif
    case SYS_pselect6:
        return selects_terminal(pid, args[0], args[1], tty);
#ifdef SYS_poll
    case SYS_poll:
#endif
    case SYS_ppoll:
        return polls_terminal(pid, args[0], args[1], tty);
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
#ifdef SYS_epoll_pwait2
    case SYS_epoll_pwait2:
#endif
    case SYS_epoll_pwait:
        return epolls_terminal(pid, args[0], tty);
    case SYS_read:
        return is_terminal(pid, args[0], tty);
    default:
        return false;
    }
}

// Descriptor `fd` has something to read. Polling a terminal first hands the line discipline what was
// written to the other side and still waits in its buffer, where FIONREAD would not count it yet.
bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

}  // namespace

std::string resolve_command_word(const std::string& word, const std::string& path) {
    if (word.empty() || word.find('/') != std::string::npos) return word;
    const std::string wanted = lower(word);
    for (const std::string& dir : split_path(path)) {
        if (executable_file(dir + "/" + word)) return word;
        DIR* d = opendir(dir.c_str());
        if (!d) continue;
        std::string found;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (lower(name) == wanted && executable_file(dir + "/" + name) && (found.empty() || name < found))
                found = name;
        }
        closedir(d);
        if (!found.empty()) return found;
    }
    // Not a program on PATH: a word DOS upper-cased is taken as the shell's own command (EXIT, CD).
    if (std::none_of(word.begin(), word.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); }))
        return wanted;
    return word;
}

std::vector<std::string> shell_argv(const std::string& shell, const std::string& tail, const std::string& path) {
    size_t start = tail.find_first_not_of(' ');
    if (start == std::string::npos) return {shell};
    std::string text = tail.substr(start);
    if (text.size() < 2 || text[0] != '/' || (text[1] != 'c' && text[1] != 'C') ||
        (text.size() > 2 && text[2] != ' '))
        return {shell};
    std::string command = text.size() > 3 ? text.substr(3) : std::string();
    size_t word_start = command.find_first_not_of(' ');
    if (word_start == std::string::npos) return {shell};
    size_t word_end = command.find(' ', word_start);
    if (word_end == std::string::npos) word_end = command.size();
    std::string word = command.substr(word_start, word_end - word_start);
    command = command.substr(0, word_start) + resolve_command_word(word, path) + command.substr(word_end);
    return {shell, "-c", command};
}

std::optional<PtyChild> PtyChild::start(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& environment, const std::string& cwd,
                                        int rows, int columns, std::string& error) {
    if (argv.empty()) {
        error = "no program to run";
        return std::nullopt;
    }
    std::string program = argv[0];
    if (program.find('/') == std::string::npos) {
        std::string path = "/usr/local/bin:/usr/bin:/bin";
        for (const std::string& e : environment)
            if (e.rfind("PATH=", 0) == 0) path = e.substr(5);
        for (const std::string& dir : split_path(path))
            if (executable_file(dir + "/" + program)) {
                program = dir + "/" + program;
                break;
            }
    }
    std::vector<char*> args, env;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    winsize ws{};
    ws.ws_row = uint16_t(rows);
    ws.ws_col = uint16_t(columns);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (pid == 0) {
        // The child: signals as a freshly started program expects them, then the program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
            // A directory that went away: the program starts where orvex runs, as a shell would.
        }
        execve(program.c_str(), args.data(), env.data());
        _exit(kExecFailed);
    }
    PtyChild child;
    child.pid_ = pid;
    child.master_ = master;
    set_flags(master);
    child.pidfd_ = int(syscall(SYS_pidfd_open, pid, 0));
    if (child.pidfd_ >= 0) fcntl(child.pidfd_, F_SETFD, FD_CLOEXEC);
    if (const char* name = ptsname(master)) {
        child.slave_name_ = name;
        child.slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    }
    return child;
}

PtyChild& PtyChild::operator=(PtyChild&& other) noexcept {
    if (this == &other) return *this;
    release();
    pid_ = std::exchange(other.pid_, -1);
    master_ = std::exchange(other.master_, -1);
    slave_ = std::exchange(other.slave_, -1);
    pidfd_ = std::exchange(other.pidfd_, -1);
    queue_ = std::move(other.queue_);
    slave_name_ = std::move(other.slave_name_);
    status_ = other.status_;
    return *this;
}

PtyChild::~PtyChild() { release(); }

void PtyChild::release() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);  // the session's foreground group gets SIGHUP
    slave_ = master_ = -1;
    if (pid_ > 0 && !status_) {
        int st = 0;
        bool reaped = false;
        for (int i = 0; i < kReapAttempts && !reaped; ++i) {
            if (waitpid(pid_, &st, WNOHANG) == pid_) reaped = true;
            else if (i == 0) kill(-pid_, SIGHUP);
            else usleep(kReapPause);
        }
        if (!reaped) {
            kill(-pid_, SIGKILL);
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
        }
    }
    if (pidfd_ >= 0) close(pidfd_);
    pidfd_ = -1;
    pid_ = -1;
}

std::string PtyChild::read_output(size_t limit, bool& closed) {
    closed = false;
    std::string out;
    char buf[16384];
    while (out.size() < limit) {
        ssize_t n = ::read(master_, buf, std::min(sizeof buf, limit - out.size()));
        if (n > 0) {
            out.append(buf, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (n < 0 && errno == EIO)) closed = out.empty();
        break;
    }
    return out;
}

void PtyChild::write(std::string_view bytes) {
    queue_.append(bytes);
    flush();
}

bool PtyChild::flush() {
    while (!queue_.empty() && master_ >= 0) {
        ssize_t n = ::write(master_, queue_.data(), queue_.size());
        if (n > 0) {
            queue_.erase(0, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) queue_.clear();  // the child is gone
        break;
    }
    return queue_.empty();
}

void PtyChild::set_size(int rows, int columns) {
    winsize ws{};
    ws.ws_row = uint16_t(rows);
    ws.ws_col = uint16_t(columns);
    ioctl(master_, TIOCSWINSZ, &ws);
}

uint8_t PtyChild::interrupt_char() const {
    termios t{};
    if (tcgetattr(master_, &t) != 0) return 0x03;
    return t.c_cc[VINTR] == _POSIX_VDISABLE ? 0 : uint8_t(t.c_cc[VINTR]);
}

std::optional<int> PtyChild::exited() {
    if (status_ || pid_ <= 0) return status_;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) != pid_) return std::nullopt;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? kSignalBase + WTERMSIG(st) : 1;
    return status_;
}

bool PtyChild::quiet() const {
    if (readable(master_) || !queue_.empty()) return false;
    if (slave_ >= 0 && readable(slave_)) return false;
    const pid_t foreground = tcgetpgrp(master_);
    DIR* d = opendir("/proc");
    if (!d) return true;
    bool all_asleep = true, reading = false;
    while (dirent* e = readdir(d)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        ProcessInfo info;
        if (!process_info(e->d_name, info) || info.session != pid_) continue;
        if (!asleep(info.state)) {
            all_asleep = false;
            break;
        }
        if (info.pgrp == foreground && !reading) reading = waits_on_terminal(e->d_name, slave_name_);
    }
    closedir(d);
    return all_asleep && reading;
}

}  // namespace host
