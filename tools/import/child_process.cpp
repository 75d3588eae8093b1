// Pipelines of child processes with limits: fork, limits and descriptors in the child, exec; the
// parent feeds the input and collects the output under one deadline.
#include "import/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace oximport {

namespace {

constexpr size_t kReadChunk = 65536;
// Caps a single wait, so the deadline is tested again at least about once a second even when
// nothing arrives.
constexpr int kMaxPollMs = 1000;

// The result points into the given strings, so they must outlive it and stay unmodified while it
// is in use. The closing null pointer is the terminator that exec expects of argv and envp.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Reads the current flags first so that setting O_NONBLOCK keeps the others.
void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

// Tries the PATH elements from left to right and returns the first match. An unset or empty PATH
// falls back to three standard directories.
std::string find_program(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string list = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t i = 0; i <= list.size();) {
        size_t j = list.find(':', i);
        if (j == std::string::npos) j = list.size();
        const std::string dir = list.substr(i, j - i);
        // Moves on before the tests below, so a skipped element cannot stall the loop. With
        // "/a:/b" (5 characters) i takes the values 0 and 3, then 6 ends it.
        i = j + 1;
        if (dir.empty() || dir[0] != '/') continue;  // a relative PATH element names nothing safely
        const std::string candidate = dir + "/" + program;
        struct stat st {};
        // Directories can pass the X_OK test too, hence the check for a regular file.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// Starts every child from left to right, then feeds the first and drains the last in one poll
// loop, and finally reaps them all. Output collected before a failure stays in the result.
ChildResult run_pipeline(const std::vector<std::vector<std::string>>& commands, const std::vector<std::string>& environment,
                         const std::string* input, const ChildLimits& limits) {
    ChildResult r;
    std::vector<std::vector<std::string>> argv_strings = commands;
    std::vector<std::vector<char*>> argvs;
    // Taken by reference because the pointers must refer to argv_strings, which lives until the
    // function returns, and not to a copy made for one iteration.
    for (auto& a : argv_strings) argvs.push_back(pointers(a));
    std::vector<std::string> env_strings = environment;
    std::vector<char*> envp = pointers(env_strings);
    // The soft limit raises SIGXCPU and the hard one, a second later, SIGKILL: 30 gives 30 and 31.
    // The distinct first signal lets the reaping loop name processor time as the cause.
    const rlimit cpu{rlim_t(limits.cpu_seconds), rlim_t(limits.cpu_seconds + 1)};
    const rlimit memory{rlim_t(limits.memory_bytes), rlim_t(limits.memory_bytes)};

    const size_t n = commands.size();
    std::vector<pid_t> pids;
    int feed = -1;          // the parent's end of the first stdin
    int previous_read = -1; // the read end the next child takes as stdin
    if (input) {
        int p[2];
        // Close-on-exec keeps this pipe's ends out of the children. One that inherited the write
        // end would hold it open, and the first process would never see end of input.
        if (::pipe2(p, O_CLOEXEC) != 0) {
            r.error = "no pipe";
            return r;
        }
        previous_read = p[0];
        feed = p[1];
    }
    // Zero makes the first child the leader of a new group; its pid is then passed to the later
    // ones so that they join it.
    pid_t group = 0;
    int out_read = -1;
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (size_t k = 0; k < n; ++k) {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) break;
        // posix_spawn (vfork-like: cheap beside a converter holding hundreds of megabytes), each
        // child in the pipeline's process group, SIGPIPE back to its default, descriptors past 2
        // closed; the limits are set on it at once.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, previous_read >= 0 ? previous_read : null_fd, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, p[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, null_fd, STDERR_FILENO);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setpgroup(&attr, group);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        const int rc = ::posix_spawn(&pid, argvs[k][0], &actions, &attr, argvs[k].data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        ::close(p[1]);
        if (rc != 0) {
            ::close(p[0]);
            break;
        }
        ::prlimit(pid, RLIMIT_CPU, &cpu, nullptr);
        ::prlimit(pid, RLIMIT_AS, &memory, nullptr);
        if (group == 0) group = pid;
        pids.push_back(pid);
        // The child has its own copy. If the parent kept this one, the process writing to the pipe
        // would get no SIGPIPE after its reader exits.
        if (previous_read >= 0) ::close(previous_read);
        previous_read = p[0];
    }
    if (null_fd >= 0) ::close(null_fd);
    if (pids.size() != n) {
        if (previous_read >= 0) ::close(previous_read);
        if (feed >= 0) ::close(feed);
        // The test matters: with group still 0, the call would signal the parent's own process
        // group.
        if (group) ::kill(-group, SIGKILL);
        for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
        r.error = "the formatter could not be started";
        return r;
    }
    out_read = previous_read;
    // Both ends must not block: a parent stuck writing input while the last child is stuck on a
    // full output pipe would deadlock, and the deadline would go untested.
    set_nonblocking(out_read);
    if (feed >= 0) set_nonblocking(feed);

    // Feed and read until the output ends, under the deadline and the size limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wall_seconds);
    size_t fed = 0;
    if (feed >= 0 && input->empty()) {
        ::close(feed);
        feed = -1;
    }
    std::string failure;
    char buffer[kReadChunk];
    while (out_read >= 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            failure = "took longer than " + std::to_string(limits.wall_seconds) + " s";
            break;
        }
        const long left = long(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
        pollfd fds[2] = {{out_read, POLLIN, 0}, {feed, POLLOUT, 0}};
        // After a timeout or EINTR revents stays zero, so both blocks below are skipped and the
        // loop returns to the deadline test.
        const int count = ::poll(fds, feed >= 0 ? 2 : 1, int(std::min<long>(left, kMaxPollMs)));
        if (count < 0 && errno != EINTR) {
            failure = "poll failed";
            break;
        }
        if (feed >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // A pipe may take only part: of 100000 bytes a first write might accept 65536, and the
            // next starts there with the remaining 34464.
            const ssize_t w = ::write(feed, input->data() + fed, input->size() - fed);
            if (w > 0) fed += size_t(w);
            // Counting everything as fed only closes the pipe; reading goes on, since a program
            // may stop reading early and still succeed.
            if (w < 0 && errno != EAGAIN) fed = input->size();  // the reader is gone
            if (fed >= input->size()) {
                ::close(feed);
                feed = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::read(out_read, buffer, sizeof buffer);
            if (got > 0) {
                r.output.append(buffer, size_t(got));
                // Tested after the append, so the output can exceed the limit by up to one chunk.
                if (r.output.size() > limits.output_bytes) {
                    failure = "printed more than " + std::to_string(limits.output_bytes >> 20) + " MB";
                    break;
                }
            } else if (got == 0 || errno != EAGAIN) {
                ::close(out_read);
                out_read = -1;
            }
        }
    }
    if (out_read >= 0) ::close(out_read);
    if (feed >= 0) ::close(feed);
    // Must come before the waits, which would otherwise block on a child that is still running.
    if (!failure.empty()) ::kill(-group, SIGKILL);
    bool all_zero = true;
    for (pid_t pid : pids) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        // An earlier reason is kept; otherwise the SIGKILL just sent would replace the timeout or
        // size message.
        if (WIFSIGNALED(status) && failure.empty()) {
            const int sig = WTERMSIG(status);
            failure = sig == SIGXCPU ? "used more than " + std::to_string(limits.cpu_seconds) + " s of processor time"
                                     : std::string("was killed by signal ") + ::strsignal(sig);
        }
        // A non-zero status anywhere in the pipeline counts, not just the last process's.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) all_zero = false;
    }
    r.error = failure;
    r.ok = failure.empty() && all_zero;
    if (!r.ok && r.error.empty()) r.error = "the formatter failed";
    return r;
}

}  // namespace oximport
