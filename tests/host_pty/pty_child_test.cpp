// What the pty shell runs for a command tail, and the command word found again on PATH; a child in
// a pseudo-terminal, its output, its quiet state and its end.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/pty_child.h"

namespace host {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        char t[] = "/tmp/orvex-pty-XXXXXX";
        path = mkdtemp(t);
    }
    ~TempDir() { fs::remove_all(path); }
    void program(const std::string& name) {
        std::ofstream(path / name) << "#!/bin/sh\n";
        fs::permissions(path / name, fs::perms::owner_all);
    }
};

TEST(PtyChild, TheCommandWordIsFoundOnPathIgnoringCase) {
    TempDir a, b;
    a.program("tar");
    a.program("Mixed");
    b.program("TAR");
    b.program("zip");
    std::ofstream(b.path / "plain") << "not executable\n";
    const std::string path = a.path.string() + ":" + b.path.string();
    struct Case {
        std::string word, found;
    };
    const Case cases[] = {
        {"TAR", "tar"},  // the first directory that has it, case aside
        {"tar", "tar"},   {"ZIP", "zip"},   {"MIXED", "Mixed"}, {"PLAIN", "plain"},  // not a program: lower-cased
        {"EXIT", "exit"}, {"Nothere", "Nothere"}, {"./TAR", "./TAR"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_command_word(c.word, path), c.found) << c.word;
}

TEST(PtyChild, TheTailChoosesAnInteractiveShellOrOneCommand) {
    TempDir d;
    d.program("ls");
    const std::string path = d.path.string();
    using V = std::vector<std::string>;
    EXPECT_EQ(shell_argv("/bin/bash", " ", path), V{"/bin/bash"});
    EXPECT_EQ(shell_argv("/bin/bash", "", path), V{"/bin/bash"});
    EXPECT_EQ(shell_argv("/bin/bash", " /c LS -l /tmp", path), (V{"/bin/bash", "-c", "ls -l /tmp"}));
    EXPECT_EQ(shell_argv("/bin/sh", " /C DIR /W", path), (V{"/bin/sh", "-c", "dir /W"}));
    EXPECT_EQ(shell_argv("/bin/sh", " /c", path), V{"/bin/sh"});
    EXPECT_EQ(shell_argv("/bin/sh", " /cx", path), V{"/bin/sh"});
}

// The system call process `pid` sleeps in, -1 when it runs or is gone.
long sleeping_call(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return f >> number ? number : -1;
}

// Whether a process named `name` of session `session` sleeps in nanosleep (sleep(1) at work).
bool session_member_sleeps(pid_t session, const std::string& name) {
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string pid = e.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream f(e.path() / "stat");
        std::string line;
        if (!std::getline(f, line)) continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || line.substr(open + 1, close - open - 1) != name)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long ppid = 0, pgrp = 0, sid = 0;
        if (!(rest >> state >> ppid >> pgrp >> sid) || sid != session) continue;
        const long call = sleeping_call(pid_t(std::stol(pid)));
        if (call == SYS_clock_nanosleep) return true;
#ifdef SYS_nanosleep
        if (call == SYS_nanosleep) return true;
#endif
    }
    return false;
}

// Waits until `done` holds, reading the child's output meanwhile; false after 20 s.
bool wait_for(PtyChild& child, std::string& out, const std::function<bool()>& done) {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < until;) {
        bool closed = false;
        out += child.read_output(4096, closed);
        if (done()) return true;
        pollfd p{child.terminal_fd(), POLLIN, 0};
        poll(&p, 1, 10);
    }
    return false;
}

TEST(PtyChild, RunsInATerminalOfItsSizeAndGoesQuietWhenItWaits) {
    std::string error;
    auto child = PtyChild::start({"/bin/sh"}, {"PATH=/usr/bin:/bin", "PS1=$ "}, "", 30, 80, error);
    ASSERT_TRUE(child) << error;
    std::string out;
    ASSERT_TRUE(wait_for(*child, out, [&] { return out.find("$ ") != std::string::npos && child->quiet(); }));
    child->write("stty size; echo done\r");
    ASSERT_TRUE(wait_for(*child, out, [&] { return out.find("done\r\n$ ") != std::string::npos; })) << out;
    EXPECT_NE(out.find("30 80"), std::string::npos);
    child->set_size(43, 80);
    child->write("stty size\r");
    ASSERT_TRUE(wait_for(*child, out, [&] { return out.find("43 80") != std::string::npos; })) << out;
    EXPECT_EQ(child->interrupt_char(), 0x03);

    child->write("sleep 30\r");
    ASSERT_TRUE(wait_for(*child, out, [&] { return out.find("sleep 30\r\n") != std::string::npos; }));
    ASSERT_TRUE(wait_for(*child, out, [&] { return session_member_sleeps(child->pid(), "sleep"); })) << out;
    EXPECT_FALSE(child->quiet());  // it sleeps, but not on its terminal
    child->write("\x03");          // the interrupt character ends the sleep
    child->write("exit 7\r");
    ASSERT_TRUE(wait_for(*child, out, [&] { return child->exited().has_value(); })) << out;
    EXPECT_EQ(*child->exited(), 7);
}

bool sleeps_in_poll(pid_t pid) {
    long number = sleeping_call(pid);
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

// A child asleep in poll on a socket (`orvex --request` waiting for its answer) waits for that
// socket, not for input from its terminal; bash's line editor, which waits on the terminal, is quiet.
TEST(PtyChild, OnlyAWaitForItsTerminalIsQuiet) {
    TempDir d;
    const std::string socket_path = (d.path / "socket").string();
    int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 1), 0);

    std::string error, out;
    auto client = PtyChild::start({std::string(ORVEX_BUILD_DIR) + "/orvex", "--request", "check"},
                                  {"ORVEX_SOCKET=" + socket_path}, "", 25, 80, error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(wait_for(*client, out, [&] { return sleeps_in_poll(client->pid()); })) << out;
    EXPECT_FALSE(client->quiet());
    int connection = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(connection, 0);
    const char kNoEngine[] = "none\n";
    ASSERT_EQ(send(connection, kNoEngine, sizeof kNoEngine - 1, MSG_NOSIGNAL), ssize_t(sizeof kNoEngine - 1));
    close(connection);
    close(server);
    ASSERT_TRUE(wait_for(*client, out, [&] { return client->exited().has_value(); })) << out;
    EXPECT_EQ(*client->exited(), 1);
    EXPECT_NE(out.find("no engine is resident"), std::string::npos) << out;

    auto bash = PtyChild::start({"/bin/bash", "--norc", "--noprofile", "-i"}, {"PATH=/usr/bin:/bin", "PS1=> "}, "",
                                25, 80, error);
    ASSERT_TRUE(bash) << error;
    out.clear();
    EXPECT_TRUE(wait_for(*bash, out, [&] { return out.find("> ") != std::string::npos && bash->quiet(); })) << out;
}

// libuv and libevent programs (nvim, tmux's client) wait in epoll_wait: on the terminal that is a
// wait for input; on a pipe only it is not.
TEST(PtyChild, AnEpollWaitOnTheTerminalIsQuiet) {
    for (bool on_terminal : {true, false}) {
        std::string error, out;
        auto child = PtyChild::start({TTY_PROBE, "epoll", on_terminal ? "tty" : "pipe"}, {}, "", 25, 80, error);
        ASSERT_TRUE(child) << error;
        ASSERT_TRUE(wait_for(*child, out, [&] {
            long call = sleeping_call(child->pid());
            return out.find("waiting") != std::string::npos && (call == SYS_epoll_pwait
#ifdef SYS_epoll_wait
                                                                 || call == SYS_epoll_wait
#endif
                                                                );
        })) << out;
        EXPECT_EQ(child->quiet(), on_terminal) << on_terminal;
    }
}

TEST(PtyChild, AProgramThatCannotRunEndsWith127AndNothingIsLeftBehind) {
    std::string error;
    auto child = PtyChild::start({"/nonexistent/program"}, {}, "", 25, 80, error);
    ASSERT_TRUE(child) << error;
    std::string out;
    ASSERT_TRUE(wait_for(*child, out, [&] { return child->exited().has_value(); }));
    EXPECT_EQ(*child->exited(), 127);

    auto sleeper = PtyChild::start({"/bin/sleep", "60"}, {}, "/", 25, 80, error);
    ASSERT_TRUE(sleeper);
    pid_t pid = sleeper->pid();
    sleeper.reset();  // the destructor ends and reaps it
    EXPECT_NE(kill(pid, 0), 0);
}

}  // namespace
}  // namespace host
