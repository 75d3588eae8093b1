// A detached tmux server with one pane, for the terminal front end's end-to-end tests.
//
// Each session has a socket of its own (-L, named after the test process), so that tests run in
// parallel with each other and with anything else on the machine, as root and without a terminal of
// their own. The pane runs a shell script with TERM=tmux-256color, LANG=C.UTF-8 and DIR naming a fresh
// directory that the session removes at the end. Waits poll capture-pane for what is expected, with a
// generous bound, and never sleep a fixed time.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// The bound of every wait: long enough for a loaded CI machine, short enough to fail a test.
constexpr std::chrono::milliseconds kWaitBound{20'000};

// `s` as one sh word.
std::string quote(const std::string& s);
// Runs `command` through sh and returns its standard output.
std::string run(const std::string& command);
std::vector<std::string> split_lines(const std::string& s);
std::string slurp(const std::filesystem::path& p);
// The row of `rows` that contains `text`, or -1.
int row_of(const std::vector<std::string>& rows, const std::string& text);
// The build tree (ORVEX_BUILD), the orvex binary in it as one sh word.
std::string build_dir();
std::string orvex();

class Tmux {
public:
    Tmux(int width, int height, const std::string& script);
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // A tmux command on this session's server; its output and errors.
    std::string tmux(const std::string& args) const;
    void keys(const std::string& names) const { tmux("send-keys " + names); }
    void literal(const std::string& bytes) const { tmux("send-keys -l " + quote(bytes)); }
    std::string screen() const { return tmux("capture-pane -p"); }
    std::string colours() const { return tmux("capture-pane -p -e"); }
    std::vector<std::string> rows() const { return split_lines(screen()); }
    std::vector<std::string> colour_rows() const { return split_lines(colours()); }
    // A format variable of the pane (alternate_on, cursor_flag, cursor_y ...).
    std::string flag(const std::string& name) const;
    const std::filesystem::path& dir() const { return dir_; }

    // Waits until the pane shows `text`; false after kWaitBound.
    bool wait_for(const std::string& text) const;
    // The same for text with the escape sequences of capture-pane -e (colours and attributes).
    bool wait_for_colours(const std::string& text) const;
    // Waits until `done` holds for the pane's rows; false after kWaitBound.
    bool wait_until(const std::function<bool(const std::vector<std::string>&)>& done) const;
    // Waits until `done` holds (a file the test watches, say); false after kWaitBound.
    bool wait_for_condition(const std::function<bool()>& done) const { return poll(done); }
    // The pid of the program the pane's shell runs, or 0.
    int child_pid() const;

    // Everything the program writes to the terminal from now on is copied into `file`, until
    // stop_recording.
    void record(const std::filesystem::path& file) const;
    void stop_recording() const { tmux("pipe-pane"); }

private:
    bool poll(const std::function<bool()>& done) const;
    std::string socket_;
    std::filesystem::path socket_path_;
    std::filesystem::path dir_;
};

// The shell around a program: a line before it, the terminal's modes before and after, its status
// as "EXIT=n".
std::string wrapped(const std::string& program);

// The terminal is as the shell had it: modes, main screen, no mouse reporting, a visible cursor.
// Call with EXPECT/ASSERT context of a test (uses gtest).
void expect_terminal_restored(const Tmux& t);

}  // namespace e2e
