// A detached tmux server per end-to-end test (tmux_session.h).
#include "tmux_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

namespace {
// Waits check at this pace; the constructor pauses four of these, 100 ms, between attempts to
// start the server.
constexpr std::chrono::milliseconds kPollInterval{25};
constexpr int kStartAttempts = 3;
}  // namespace

// Single quotes stop sh from interpreting anything inside. An embedded quote closes the word, adds
// an escaped quote and reopens it: it's becomes 'it'\''s'. The result can be quoted again, once
// for each shell that will parse it.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The exit status is dropped, and a failed popen gives an empty string, so a caller that must know
// about success has the command print a marker.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// A file that can't be opened reads as empty, which expect_terminal_restored takes as not written
// yet.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int row_of(const std::vector<std::string>& rows, const std::string& text) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find(text) != std::string::npos) return int(i);
    return -1;
}

std::string build_dir() {
    const char* b = std::getenv("ORVEX_BUILD");
    return b ? b : ".";
}

std::string orvex() { return quote(build_dir() + "/orvex"); }

Tmux::Tmux(int width, int height, const std::string& script) {
    // The session's directory is made by mkdtemp and names the server too: process ids come round
    // again soon on a busy machine, and a name made from one could meet a server still running.
    std::string pattern = (fs::temp_directory_path() / "oxXXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the real directory name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    dir_ = pattern;
    socket_ = dir_.filename().string();
    // The sleep keeps the pane alive once the script has ended, so its last screen and flags can
    // still be read.
    std::string command = "env LANG=C.UTF-8 TERM=tmux-256color DIR=" + quote(dir_.string()) + " sh -c " +
                          quote(script + "; exec sleep 600");
    // A server that is still going away under the same name makes a start fail now and then.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        tmux("-f /dev/null new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) + " " +
             quote(command));
        // The echo runs only if has-session succeeded, which turns its exit status into output
        // that run can return.
        if (run("tmux -L " + socket_ + " has-session 2>/dev/null && echo up") == "up\n") break;
        std::this_thread::sleep_for(kPollInterval * 4);
    }
    tmux("set -g escape-time 0");
    // Asked for while the server is up, because the destructor needs the path after kill-server.
    socket_path_ = flag("socket_path");
}

Tmux::~Tmux() {
    tmux("kill-server");
    std::error_code ec;
    fs::remove_all(dir_, ec);
    // tmux leaves the socket file of a killed server behind.
    if (!socket_path_.empty()) fs::remove(socket_path_, ec);
}

std::string Tmux::tmux(const std::string& args) const { return run("tmux -L " + socket_ + " " + args + " 2>&1"); }

std::string Tmux::flag(const std::string& name) const {
    // Unquoted, the # would start a comment in the shell that run uses.
    std::string v = tmux("display -p " + quote("#{" + name + "}"));
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
    return v;
}

// The condition is tested before the clock, so it is tried at least once and once more after the
// last sleep.
bool Tmux::poll(const std::function<bool()>& done) const {
    auto end = std::chrono::steady_clock::now() + kWaitBound;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool Tmux::wait_until(const std::function<bool(const std::vector<std::string>&)>& done) const {
    return poll([&] { return done(rows()); });
}

bool Tmux::wait_for(const std::string& text) const {
    return poll([&] { return screen().find(text) != std::string::npos; });
}

bool Tmux::wait_for_colours(const std::string& text) const {
    return poll([&] { return colours().find(text) != std::string::npos; });
}

// With no child pgrep prints nothing, and atoi turns that into 0.
int Tmux::child_pid() const {
    std::string out = run("pgrep -P " + flag("pane_pid"));
    return std::atoi(out.c_str());
}

// Quoted twice: the inner layer is for the shell that tmux starts for the pipe, the outer for the
// one in run. With -o an open pipe is closed rather than replaced, so call stop_recording before
// recording again.
void Tmux::record(const fs::path& file) const { tmux("pipe-pane -o " + quote("cat > " + quote(file.string()))); }

std::string wrapped(const std::string& program) {
    // The echo comes directly after the program because any command between them would overwrite
    // $?.
    return "printf 'BEFORE\\n'; stty -g > \"$DIR/before\"; " + program +
           "; echo \"EXIT=$?\"; stty -g > \"$DIR/after\"";
}

void expect_terminal_restored(const Tmux& t) {
    ASSERT_TRUE(t.wait_for("EXIT=")) << t.screen();
    auto end = std::chrono::steady_clock::now() + kWaitBound;
    // EXIT= is printed before the second stty runs, and the redirection creates the file empty, so
    // wait for content rather than existence.
    while (slurp(t.dir() / "after").empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(kPollInterval);
    EXPECT_EQ(slurp(t.dir() / "before"), slurp(t.dir() / "after"));
    EXPECT_EQ(t.flag("alternate_on"), "0");
    EXPECT_EQ(t.flag("mouse_any_flag"), "0");
    EXPECT_EQ(t.flag("mouse_sgr_flag"), "0");
    EXPECT_EQ(t.flag("cursor_flag"), "1");
    EXPECT_EQ(t.flag("keypad_cursor_flag"), "0");
    EXPECT_EQ(t.flag("keypad_flag"), "0");
}

}  // namespace e2e
