// A Linux program for the pty tests: it shows what a program in a terminal receives and how it waits.
//
//   tty_probe record FILE [bracketed] [mouse]   raw mode; every byte read from the terminal is
//                                               appended to FILE as it arrives; "bracketed" asks for
//                                               bracketed paste (mode 2004), "mouse" for SGR mouse
//                                               reports (modes 1000 and 1006). Ends at EOF or SIGHUP.
//   tty_probe epoll tty|pipe                    sleeps in epoll_wait on its terminal, or on a pipe
//                                               only, after printing "waiting".
//
// It prints "ready" once its modes are set, so that a test knows when to type.
#include <sys/epoll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void say(const char* text) {
    [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, text, std::strlen(text));
}

int record(const char* file, bool bracketed, bool mouse) {
    FILE* out = std::fopen(file, "wb");
    if (!out) return 2;
    termios t{};
    tcgetattr(STDIN_FILENO, &t);
    cfmakeraw(&t);
    t.c_oflag |= OPOST | ONLCR;
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
    if (bracketed) say("\033[?2004h");
    if (mouse) say("\033[?1000h\033[?1006h");
    say("ready\r\n");
    char buf[4096];
    for (;;) {
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) break;
        std::fwrite(buf, 1, size_t(n), out);
        std::fflush(out);
        say(".");
    }
    std::fclose(out);
    return 0;
}

int wait_in_epoll(bool on_terminal) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return 2;
    int ep = epoll_create1(EPOLL_CLOEXEC);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = on_terminal ? STDIN_FILENO : pipe_fds[0];
    epoll_ctl(ep, EPOLL_CTL_ADD, e.data.fd, &e);
    say("waiting\r\n");
    epoll_event got{};
    epoll_wait(ep, &got, 1, -1);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "record" && argc > 2) {
        bool bracketed = false, mouse = false;
        for (int i = 3; i < argc; ++i) {
            bracketed |= std::strcmp(argv[i], "bracketed") == 0;
            mouse |= std::strcmp(argv[i], "mouse") == 0;
        }
        return record(argv[2], bracketed, mouse);
    }
    if (mode == "epoll" && argc > 2) return wait_in_epoll(std::strcmp(argv[2], "tty") == 0);
    std::fprintf(stderr, "usage: tty_probe record FILE [bracketed] [mouse] | epoll tty|pipe\n");
    return 2;
}
