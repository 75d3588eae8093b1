// A Linux program in a pseudo-terminal, as the pty shell runs it: started with forkpty, written to
// without blocking, watched through its terminal and a process descriptor, and never left behind.
//
// What to run comes from a DOS command tail: an interactive shell, or "/c COMMAND ..." run through the
// shell, with DOS's upper-cased first word found again on the host's PATH.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// The program a command tail asks for: `shell` alone, or `shell -c COMMAND`. The tail is the text of
// the PSP's tail (code page 437, without the count byte and the carriage return).
std::vector<std::string> shell_argv(const std::string& shell, const std::string& tail, const std::string& path);

// The name a DOS-uppercased command word stands for on the host: the first file on `path` (a list of
// directories separated by ':') whose name equals `word` ignoring case, an exact match in a
// directory winning over others there. A word found nowhere is the shell's own command: lower-cased
// when it has no lower-case letter (DOS's EXIT is the shell's exit), else `word` unchanged, as is a
// word that names a path.
std::string resolve_command_word(const std::string& word, const std::string& path);

class PtyChild {
public:
    // Starts argv[0] (found on PATH of `environment` when it has no '/') in a new pseudo-terminal of
    // `rows` × `columns` with `environment` (NAME=VALUE) in directory `cwd` (empty: this process's).
    // Nothing when the terminal cannot be had; `error` says why. A program that cannot be executed
    // ends at once with exit code 127, as a shell reports it.
    static std::optional<PtyChild> start(const std::vector<std::string>& argv,
                                         const std::vector<std::string>& environment, const std::string& cwd,
                                         int rows, int columns, std::string& error);
    PtyChild(PtyChild&& other) noexcept { *this = std::move(other); }
    PtyChild& operator=(PtyChild&& other) noexcept;
    PtyChild(const PtyChild&) = delete;
    // Closes the terminal (the child's session gets SIGHUP) and reaps the child, killing it when it
    // does not end at once.
    ~PtyChild();

    int terminal_fd() const { return master_; }
    int process_fd() const { return pidfd_; }
    pid_t pid() const { return pid_; }

    // Reads what the child wrote, at most `limit` bytes. An empty result with `closed` set: the
    // terminal has no writer any more.
    std::string read_output(size_t limit, bool& closed);
    // Queues bytes for the child and writes what the terminal takes now.
    void write(std::string_view bytes);
    // Writes more of the queue; true when it is empty.
    bool flush();
    void set_size(int rows, int columns);
    // The character the child's terminal turns into SIGINT (VINTR), 0 when none.
    uint8_t interrupt_char() const;

    // The child's exit code once it has ended (128 + signal number after a signal), else nothing.
    std::optional<int> exited();
    // Nothing the child wrote is unread, nothing written to it waits in its terminal, every process of
    // its session sleeps or is stopped, and one of the terminal's foreground group sleeps reading the
    // terminal (or waiting for it to become readable with select or poll; a wait on other descriptors
    // only does not count): it has gone quiet until it gets input.
    bool quiet() const;

private:
    PtyChild() = default;
    void release();

    pid_t pid_ = -1;
    int master_ = -1, slave_ = -1, pidfd_ = -1;
    std::string queue_;
    std::string slave_name_;  // the child's terminal, /dev/pts/N
    std::optional<int> status_;
};

}  // namespace host
