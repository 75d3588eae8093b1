// The request protocol and its checks, the user's socket directory, and the server's rules: a stale
// socket replaced, a live one left alone, only the same user served, bounded lines, nothing left
// behind.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "host/request_server.h"

namespace host {
namespace {

namespace fs = std::filesystem;

TEST(Requests, ArgumentsAreCheckedToWhatTheRequestBlockTakes) {
    struct Case {
        std::string kind;
        std::vector<std::string> args;
        bool ok;
        std::string encoded;  // when ok
    };
    const std::string name31(31, 'a'), name32(32, 'b'), manual64(64, 'M');
    const Case cases[] = {
        {"topic", {"grep"}, true, "topic\tgrep\t\t0\t65535\n"},
        {"topic", {name31}, true, "topic\t" + name31 + "\t\t0\t65535\n"},
        {"topic", {name31 + "x"}, false, ""},
        {"topic", {}, false, ""},
        {"topic", {"a", "b"}, false, ""},
        {"topic", {"tab\there"}, false, ""},
        {"number", {"42"}, true, "number\t\t\t42\t65535\n"},
        {"number", {"32768"}, false, ""},
        {"number", {"-1"}, false, ""},
        {"lookup", {}, true, "lookup\t\t\t0\t65535\n"},
        {"resume", {"x"}, false, ""},
        {"check", {}, true, "check\t\t\t0\t65535\n"},
        {"manual", {"SHELL", "--topic", "tar", "--window", "1"}, true, "manual\ttar\tSHELL\t0\t1\n"},
        {"manual", {"--topic=" + name32, "SHELL.OX"}, true, "manual\t" + name32 + "\tSHELL.OX\t0\t65535\n"},
        {"manual", {manual64}, true, "manual\t\t" + manual64 + "\t0\t65535\n"},
        {"manual", {manual64 + "M"}, false, ""},
        {"manual", {"Shell Commands"}, true, "manual\t\tShell Commands\t0\t65535\n"},
        {"manual", {" Shell"}, false, ""},
        {"manual", {"Shell\tCommands"}, false, ""},
        {"manual", {"SHELL", "--topic", name32 + "c"}, false, ""},
        {"manual", {"SHELL", "--window", "3"}, false, ""},
        {"manual", {"/etc/passwd"}, false, ""},
        {"manual", {"C:\\HELP\\SHELL"}, false, ""},
        {"manual", {"..SHELL"}, false, ""},
        {"topic", {"grep", "--topic", "x"}, false, ""},
        {"run", {"ls"}, false, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<Request> r = parse_request_arguments(c.kind, c.args, error);
        EXPECT_EQ(r.has_value(), c.ok) << c.kind << " " << (c.args.empty() ? "" : c.args[0]) << ": " << error;
        if (!r || !c.ok) continue;
        EXPECT_EQ(encode_request(*r), c.encoded);
        std::string line = c.encoded.substr(0, c.encoded.size() - 1), again;
        std::optional<Request> back = decode_request(line, again);
        ASSERT_TRUE(back) << again;
        EXPECT_EQ(encode_request(*back), c.encoded);
    }
}

TEST(Requests, LinesFromTheSocketAreCheckedAsArgumentsAre) {
    const char* bad[] = {
        "",
        "topic\tgrep",
        "topic\t\t\t0\t65535",
        "manual\t\t../x\t0\t1",
        "manual\tx\tSHELL\t0\t7",
        "number\t\t\t99999\t65535",
        "exec\t/bin/sh\t\t0\t0",
        "topic\tgrep\t\t0\t65535\textra",
        // Fields the kind does not use (found by fuzzing: a number request carried any bytes as a topic).
        "number\t\xd4\xf6\t\t7\t65535",
        "lookup\t\t\t0\t1",
        "check\t\tSHELL\t0\t65535",
        "topic\tgrep\t\t3\t65535",
    };
    for (const char* line : bad) {
        std::string error;
        EXPECT_FALSE(decode_request(line, error)) << line;
        EXPECT_FALSE(error.empty());
    }
}

TEST(Requests, AnswersAndTheKeyNames) {
    Answer a;
    a.answered = true;
    a.scan1 = 0x23;
    a.scan2 = 0x26;
    a.shift = 8;
    std::string line = encode_answer(a);
    Answer back = decode_answer(line.substr(0, line.size() - 1));
    EXPECT_TRUE(back.answered);
    // The shift value is a mask in which 8 is Alt and 4 is Ctrl; scan codes 0x23 and 0x26 are H
    // and L.
    EXPECT_EQ(trigger_names(back.scan1, back.scan2, back.shift), "Alt-H or Alt-L");
    EXPECT_EQ(trigger_names(30, 31, 4), "Ctrl-A or Ctrl-S");
    // Mask 3 is 1 plus 2, the right and the left Shift key together. Scan code 99 has no name and
    // shows as (none), while 38 is 0x26, the L again.
    EXPECT_EQ(trigger_names(99, 38, 3), "Shift(Rt)-Shift(Lft)-(none) or Shift(Rt)-Shift(Lft)-L");
    EXPECT_FALSE(decode_answer("none").answered);
    EXPECT_EQ(decode_answer("error\tbad").error, "bad");
    // An answer that cannot be understood has to carry an error, so that it is not taken for a
    // plain "none".
    EXPECT_FALSE(decode_answer("garbage").error.empty());
}

class SocketTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char t[] = "/tmp/orvex-requests-XXXXXX";
        dir = mkdtemp(t);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        // An inherited value must not play a part here: these tests find their server through
        // XDG_RUNTIME_DIR alone.
        unsetenv("ORVEX_SOCKET");
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(dir);
    }
    fs::path socket_dir() const { return dir / "orvex"; }
};

// `orvex --request` against `server`, answered by `answer` on a thread of its own.
int request(RequestServer& server, const std::string& kind, const std::vector<std::string>& args, Answer answer,
            std::string& out, std::string& err, Request* seen = nullptr) {
    // run_request waits for its answer on the calling thread, so the server has to be polled on
    // another. The 2000 tries, a millisecond apart, let the thread end even when no request
    // arrives, and the join below can then return.
    std::thread engine([&] {
        for (int i = 0; i < 2000; ++i) {
            if (auto p = server.next()) {
                if (seen) *seen = p->request;
                RequestServer::reply(p->client, answer);
                return;
            }
            usleep(1000);
        }
    });
    std::ostringstream o, e;
    int status = run_request(kind, args, o, e);
    // The thread writes *seen, so the caller may read it only after this join.
    engine.join();
    out = o.str();
    err = e.str();
    return status;
}

TEST_F(SocketTest, ARequestReachesTheServerAndItsAnswerComesBack) {
    std::string error, out, err;
    std::optional<RequestServer> server = RequestServer::open(error);
    ASSERT_TRUE(server) << error;
    EXPECT_EQ(server->path(), (socket_dir() / "socket").string());
    struct stat st {};
    ASSERT_EQ(stat(socket_dir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    Answer keys{true, 0x23, 0x26, 8, "", ""};
    EXPECT_EQ(request(*server, "check", {}, keys, out, err), 0) << err;
    EXPECT_EQ(out, "Alt-H or Alt-L\n");
    Request seen;
    EXPECT_EQ(request(*server, "manual", {"SHELL", "--topic", "tar"}, Answer{true, 0, 0, 0, "", ""}, out, err, &seen), 0);
    EXPECT_EQ(seen.manual, "SHELL");
    EXPECT_EQ(seen.topic, "tar");
    EXPECT_EQ(request(*server, "topic", {"grep"}, Answer{}, out, err), 1);
    EXPECT_NE(err.find("no engine"), std::string::npos);
    std::ostringstream refused_out, refused_err;
    EXPECT_EQ(run_request("manual", {"../etc"}, refused_out, refused_err), 2);  // refused before sending

    server.reset();
    EXPECT_FALSE(fs::exists(socket_dir() / "socket"));
    std::ostringstream o, e;
    EXPECT_EQ(run_request("check", {}, o, e), 1);
    EXPECT_NE(e.str().find("no engine is running"), std::string::npos);
}

TEST_F(SocketTest, AStaleSocketIsReplacedAndALiveOneKept) {
    std::string error;
    fs::create_directories(socket_dir());
    // The mode is set exactly, whatever the umask, because the server refuses a directory that
    // others can enter.
    fs::permissions(socket_dir(), fs::perms::owner_all, fs::perm_options::replace);
    {
        // A socket file whose server is gone, as a killed run leaves it.
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, (socket_dir() / "socket").c_str());
        // bind creates the file, and closing the descriptor does not remove it. Connecting to it
        // then fails, and that is how it differs from the socket of a live server.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        close(fd);
    }
    std::optional<RequestServer> first = RequestServer::open(error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->path(), (socket_dir() / "socket").string());
    std::optional<RequestServer> second = RequestServer::open(error);
    ASSERT_TRUE(second) << error;
    // The first server still holds the plain name, so the second adds its process id and both can
    // run side by side.
    EXPECT_EQ(second->path(), (socket_dir() / ("socket." + std::to_string(getpid()))).string());
    // Removing the second server must take away only its own file; the first one's socket is still
    // in use.
    second.reset();
    EXPECT_TRUE(fs::exists(socket_dir() / "socket"));
    first.reset();
    EXPECT_TRUE(fs::is_empty(socket_dir()));
}

TEST_F(SocketTest, ADirectoryOthersCanEnterIsRefused) {
    fs::create_directories(socket_dir());
    // The result is mode 0750: group access alone is enough for a refusal, and the message names
    // the mode that is needed.
    fs::permissions(socket_dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    std::string error;
    EXPECT_FALSE(RequestServer::open(error));
    EXPECT_NE(error.find("0700"), std::string::npos);
}

// A name that is not a private directory (another user's program can make it first in the shared
// /tmp) is refused by the server and by the client, each saying what is wrong.
TEST_F(SocketTest, ASymlinkOrAFileInPlaceOfTheDirectoryIsNamed) {
    struct Case {
        std::function<void(const fs::path&)> make;
        const char* says;
    } cases[] = {
        {[](const fs::path& p) { fs::create_directory_symlink("/tmp", p); }, "is a symbolic link"},
        {[](const fs::path& p) { std::ofstream(p) << "x"; }, "is a file, not a directory"},
    };
    for (const Case& c : cases) {
        fs::remove_all(socket_dir());
        c.make(socket_dir());
        std::string error;
        EXPECT_FALSE(RequestServer::open(error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        std::ostringstream o, e;
        EXPECT_EQ(run_request("check", {}, o, e), 1);
        EXPECT_NE(e.str().find(c.says), std::string::npos) << e.str();
        fs::remove(socket_dir());
    }
}

TEST_F(SocketTest, OverlongLinesAndOtherUsersAreNotServed) {
    std::string error;
    std::optional<RequestServer> server = RequestServer::open(error);
    ASSERT_TRUE(server) << error;
    auto connect_client = [&] {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, server->path().c_str());
        // EXPECT and not ASSERT, because an ASSERT returns from the function without a value and
        // this lambda has to return the descriptor.
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return fd;
    };
    int fd = connect_client();
    std::string overlong = "topic\t" + std::string(1000, 'x') + "\t\t0\t65535\n";
    // The kernel queues the connection and the data, so the client can write before the server has
    // accepted it, all on one thread.
    ASSERT_EQ(write(fd, overlong.data(), overlong.size()), ssize_t(overlong.size()));
    EXPECT_FALSE(server->next());  // refused and answered
    // Zero-filled and read one byte short, so the text is terminated.
    char buf[128] = {};
    ASSERT_GT(read(fd, buf, sizeof buf - 1), 0);
    EXPECT_EQ(std::string(buf).rfind("error\t", 0), 0u) << buf;
    close(fd);

    if (getuid() != 0) GTEST_SKIP() << "another user's client needs root to start";
    chmod(dir.c_str(), 0755);
    chmod(socket_dir().c_str(), 0755);  // only so that the other user can reach the socket file
    chmod(server->path().c_str(), 0777);
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves through _exit so that it does not run the test program's own cleanup.
        // Its codes tell the failures apart: 3 for no change of user, 4 for another send error, 5
        // for an answer it should not have had.
        if (setuid(65534) != 0) _exit(3);
        int c = connect_client();
        // The server may close the connection before the line is sent: the send then fails with EPIPE
        // (no signal), which is the same "closed without an answer".
        std::string line = "check\t\t\t0\t65535\n";
        ssize_t sent = send(c, line.data(), line.size(), MSG_NOSIGNAL);
        if (sent < 0) _exit(errno == EPIPE || errno == ECONNRESET ? 0 : 4);
        char answer[64];
        _exit(read(c, answer, sizeof answer) <= 0 ? 0 : 5);  // closed (or reset) without an answer
    }
    // Served until the other user's client has ended, however long the machine takes to run it.
    std::optional<RequestServer::Pending> served;
    int st = 0;
    // The server acts only inside next(), so it has to be polled for the client to be turned away.
    // WNOHANG returns 0 while the client runs; once it has ended, this call has reaped it and
    // filled in st.
    while (!served && waitpid(pid, &st, WNOHANG) != pid) {
        served = server->next();
        usleep(1000);
    }
    if (served) {
        close(served->client);  // lets the client end, so that the failure is reported, not a hang
        waitpid(pid, &st, 0);
    }
    EXPECT_FALSE(served);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    chmod(socket_dir().c_str(), 0700);
}

// A client that sends nothing, or its line byte by byte too slowly, never holds the server up: the
// server takes what has come and goes on, answers such a client when its deadline for the whole line
// has passed, and lets at most kMaxPendingClients wait at once. Time is handed in, so nothing sleeps.
TEST_F(SocketTest, SlowAndSilentClientsNeverHoldTheServerUp) {
    std::string error;
    std::optional<RequestServer> server = RequestServer::open(error);
    ASSERT_TRUE(server) << error;
    auto connect_client = [&] {
        int fd = connect_to_socket(server->path());
        EXPECT_GE(fd, 0);
        return fd;
    };
    auto answer_of = [](int fd) {
        char buf[256] = {};
        ssize_t n = read(fd, buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, size_t(n)) : std::string();
    };
    const uint64_t t0 = 1'000'000'000'000;
    const uint64_t ms = 1'000'000;

    int silent = connect_client();
    int slow = connect_client();
    ASSERT_EQ(write(slow, "che", 3), 3);
    int good = connect_client();
    const std::string line = "check\t\t\t0\t65535\n";
    ASSERT_EQ(write(good, line.data(), line.size()), ssize_t(line.size()));
    // The good client's request is taken at once, with the other two still waiting.
    std::optional<RequestServer::Pending> p = server->next(t0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->request.kind, Request::Kind::check);
    RequestServer::reply(p->client, Answer{true, 1, 2, 3, "", ""});
    EXPECT_EQ(answer_of(good), "ok\t1\t2\t3\n");
    EXPECT_EQ(server->waiting(), 2u);

    // A byte now and then does not move the deadline: it is for the whole line.
    ASSERT_EQ(write(slow, "c", 1), 1);
    EXPECT_FALSE(server->next(t0 + (kLineDeadlineMs - 1) * ms));
    EXPECT_EQ(server->waiting(), 2u);
    ASSERT_EQ(write(slow, "k", 1), 1);
    EXPECT_FALSE(server->next(t0 + kLineDeadlineMs * ms));
    EXPECT_EQ(server->waiting(), 0u);
    EXPECT_EQ(answer_of(silent).rfind("error\tno complete request line within", 0), 0u);
    EXPECT_EQ(answer_of(slow).rfind("error\tno complete request line within", 0), 0u);
    close(silent);
    close(slow);
    close(good);

    // The bound: the client beyond it is told the engine is busy; the ones within keep their place.
    std::vector<int> waiting;
    for (size_t i = 0; i < kMaxPendingClients; ++i) waiting.push_back(connect_client());
    int extra = connect_client();
    const uint64_t t1 = t0 + 10'000 * ms;
    EXPECT_FALSE(server->next(t1));
    EXPECT_EQ(server->waiting(), kMaxPendingClients);
    EXPECT_EQ(answer_of(extra).rfind("error\tthe engine is busy", 0), 0u);
    ASSERT_EQ(write(waiting[3], line.data(), line.size()), ssize_t(line.size()));
    p = server->next(t1 + ms);
    ASSERT_TRUE(p);
    RequestServer::reply(p->client, Answer{});
    EXPECT_EQ(answer_of(waiting[3]), "none\n");
    // A client that hangs up without a line is closed at once.
    close(waiting[0]);
    EXPECT_FALSE(server->next(t1 + 2 * ms));
    EXPECT_EQ(server->waiting(), kMaxPendingClients - 2);
    for (int fd : waiting) close(fd);
    close(extra);
}

TEST_F(SocketTest, ARunEndedBySignalLeavesNoSocket) {
    const std::string orvex = std::string(ORVEX_BUILD_DIR) + "/orvex";
    for (int sig : {SIGTERM, SIGINT}) {
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // orvex keeps a signal ignored that it was started with ignored (a shell's background job
            // ignores SIGINT): the signal must reach it as it would reach a program run in the open.
            signal(sig, SIG_DFL);
            // The environment passes through execl, so the program puts its socket in this test's
            // directory. The long sleep keeps it running until the signal comes.
            execl(orvex.c_str(), orvex.c_str(), "--headless", "--program", "LINUX.COM", "/c", "SLEEP", "30", nullptr);
            _exit(127);
        }
        const fs::path socket = socket_dir() / "socket";
        // The signal may be sent only once the socket exists, or its removal would prove nothing.
        // The wait is bounded at 5000 tries of a millisecond each.
        for (int i = 0; i < 5000 && !fs::exists(socket); ++i) usleep(1000);
        ASSERT_TRUE(fs::exists(socket));
        kill(pid, sig);
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        // The process has to die of the signal itself, not exit with a code after cleaning up, so
        // that whoever started it sees the true cause.
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << st;
        EXPECT_FALSE(fs::exists(socket)) << sig;
    }
}

}  // namespace
}  // namespace host
