// Signals of the terminal front end (term_signals.h).
#include "host/term_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "host/requests.h"

namespace host {

// Turns signals into flags and a wake-up byte that the front end's poll sees, and keeps what is
// needed to give the terminal back. A stop, resize or job-control signal sets its flag first and
// then writes to the pipe, so the woken loop finds the reason already there. Crash signals take
// another path: their handler itself writes the stored reset bytes and puts back the saved modes.
// Callers open the pipe before installing the handlers, and restore the handlers before closing
// it.
volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_suspend = 0;
volatile sig_atomic_t g_continued = 0;

namespace {

int g_wake_pipe[2] = {-1, -1};
termios g_saved_termios;
bool g_have_termios = false;
// What a fatal signal writes to the terminal before the process dies (no renderer in a handler).
char g_emergency[512];
volatile size_t g_emergency_length = 0;

void wake() {
    if (g_wake_pipe[1] >= 0) {
        // The byte's value means nothing. When the pipe is full the write fails at once, which
        // does no harm: the bytes already waiting wake the poll.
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
    // TCSAFLUSH also drops unread input, so keys meant for the program don't reach the shell.
    if (g_have_termios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_termios);
    signal(sig, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one stays pending and ends the
    // process, by the default action, when the handler returns.
    raise(sig);
}

// Those that ask a program to end end the run at the next pass through the front end; those that
// report a crash restore the terminal in their handler.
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
// The arrays are indexed by signal number: 65 slots hold 0 to 64.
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
    // The old action is known only after the new one is set, so an ignored signal is put back in a
    // second step. Its slot still holds SIG_IGN, which keeps the later restore right.
    if (g_previous[signal].sa_handler == SIG_IGN) sigaction(signal, &g_previous[signal], nullptr);
}

}  // namespace

bool open_wake_pipe(std::string& error) {
    if (pipe(g_wake_pipe) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    for (int fd : g_wake_pipe) {
        // Non-blocking at both ends: a handler can't hang on a full pipe, and draining ends when
        // the pipe is empty.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

void close_wake_pipe() {
    for (int& fd : g_wake_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int wake_fd() { return g_wake_pipe[0]; }

void drain_wake_pipe() {
    char buf[64];
    while (read(g_wake_pipe[0], buf, sizeof buf) > 0) {}
}

void install_signal_handlers() {
    // Without SA_RESTART, a stop signal makes a blocking call return with EINTR instead of
    // resuming.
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

void stop_process() {
    struct sigaction dfl {}, own {};
    sigemptyset(&dfl.sa_mask);
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &dfl, &own);
    // With the default action in place the process stops here; the handler goes back once it
    // continues.
    raise(SIGTSTP);
    sigaction(SIGTSTP, &own, nullptr);
}

void set_emergency(const std::string& s) {
    // The length is zero during the copy and set last. Text over 512 bytes is cut there; an empty
    // string leaves 0, and the crash handler then writes nothing.
    g_emergency_length = 0;
    size_t n = std::min(s.size(), sizeof g_emergency);
    std::memcpy(g_emergency, s.data(), n);
    g_emergency_length = n;
}

bool save_termios() {
    if (!g_have_termios && tcgetattr(STDIN_FILENO, &g_saved_termios) == 0) g_have_termios = true;
    return g_have_termios;
}

const termios* saved_termios() { return g_have_termios ? &g_saved_termios : nullptr; }

void restore_termios(int when) {
    if (g_have_termios) tcsetattr(STDIN_FILENO, when, &g_saved_termios);
}

void hold_typeahead() {
    // Reads the modes even if some were saved before. Later save_termios calls keep this copy,
    // taken while echo was still as found.
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_saved_termios) != 0) return;
    g_have_termios = true;
    termios t = g_saved_termios;
    t.c_lflag &= tcflag_t(~(ECHO | ECHONL));
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

}  // namespace host
