// End-to-end tests of the terminal front end: the orvex binary and the fixture program (PAINT.COM, see
// terminal_fixture.cpp) run in a detached tmux server each, with TERM=tmux-256color and LANG=C.UTF-8;
// keys go in with send-keys, and what a user sees comes back with capture-pane. Each test runs its
// program from a small shell script that marks the terminal before and after it, so that the state
// the program leaves the terminal in can be read off the pane and from tmux's own flags.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string build_dir() {
    const char* b = std::getenv("ORVEX_BUILD");
    return b ? b : ".";
}

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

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

// One tmux server with one pane running `script` through sh.
class Tmux {
public:
    Tmux(int width, int height, const std::string& script) {
        static int counter = 0;
        socket_ = "orvex-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        dir_ = fs::temp_directory_path() / socket_;
        fs::create_directories(dir_);
        std::string command = "env LANG=C.UTF-8 TERM=tmux-256color DIR=" + quote(dir_.string()) + " sh -c " +
                              quote(script + "; exec sleep 600");
        tmux("-f /dev/null new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) + " " +
             quote(command));
        tmux("set -g escape-time 0");
    }
    ~Tmux() {
        tmux("kill-server");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string tmux(const std::string& args) const { return run("tmux -L " + socket_ + " " + args + " 2>&1"); }
    void keys(const std::string& names) const { tmux("send-keys " + names); }
    void literal(const std::string& bytes) const { tmux("send-keys -l " + quote(bytes)); }
    std::string screen() const { return tmux("capture-pane -p"); }
    std::string colours() const { return tmux("capture-pane -p -e"); }
    std::vector<std::string> rows() const { return split_lines(screen()); }
    std::string flag(const std::string& name) const {
        std::string v = tmux("display -p " + quote("#{" + name + "}"));
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
        return v;
    }
    const fs::path& dir() const { return dir_; }

    // Waits (at most 10 s) until the pane shows `text`.
    bool wait_for(const std::string& text) const {
        for (int i = 0; i < 200; ++i) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The pid of the program the pane's shell runs.
    int child_pid() const {
        std::string shell = flag("pane_pid");
        std::string out = run("pgrep -P " + shell);
        return std::atoi(out.c_str());
    }

private:
    std::string socket_;
    fs::path dir_;
};

std::string orvex() { return quote(build_dir() + "/orvex"); }
std::string fixture() { return quote(build_dir() + "/tests/host_terminal/terminal_fixture"); }

// The shell around a program: a line before it, the terminal's modes before and after, its status.
std::string wrapped(const std::string& program) {
    return "printf 'BEFORE\\n'; stty -g > \"$DIR/before\"; " + program +
           "; echo \"EXIT=$?\"; stty -g > \"$DIR/after\"";
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int row_of(const std::vector<std::string>& rows, const std::string& text) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find(text) != std::string::npos) return int(i);
    return -1;
}

// The terminal is as the shell had it: modes, main screen, no mouse reporting, a visible cursor.
void expect_terminal_restored(const Tmux& t) {
    ASSERT_TRUE(t.wait_for("EXIT="));
    for (int i = 0; i < 100 && slurp(t.dir() / "after").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(slurp(t.dir() / "before"), slurp(t.dir() / "after"));
    EXPECT_EQ(t.flag("alternate_on"), "0");
    EXPECT_EQ(t.flag("mouse_any_flag"), "0");
    EXPECT_EQ(t.flag("mouse_sgr_flag"), "0");
    EXPECT_EQ(t.flag("cursor_flag"), "1");
    EXPECT_EQ(t.flag("keypad_cursor_flag"), "0");
    EXPECT_EQ(t.flag("keypad_flag"), "0");
}

TEST(TerminalE2E, CommandInterpreterRunsAsOrdinaryText) {
    Tmux t(80, 25, "cd \"$DIR\"; " + wrapped(orvex() + " --program COMMAND.COM"));
    ASSERT_TRUE(t.wait_for(">")) << t.screen();
    EXPECT_EQ(t.rows()[1].substr(0, 3), "C:\\");
    t.literal("ECHO HELLO");
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("\nHELLO")) << t.screen();
    t.literal("TYPED");
    t.keys("C-c");
    ASSERT_TRUE(t.wait_for("TYPED^C")) << t.screen();
    t.literal("EXIT");
    t.keys("Enter");
    expect_terminal_restored(t);
    auto rows = t.rows();
    // Text before the program stays, the session is ordinary lines below it, the shell goes on after.
    EXPECT_EQ(rows[0], "BEFORE");
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(rows[1].substr(rows[1].find('>')), ">ECHO HELLO");
    EXPECT_EQ(rows[2], "HELLO");
    EXPECT_EQ(rows[3], "");
    EXPECT_EQ(rows[4].substr(rows[4].find('>')), ">TYPED^C");
    EXPECT_EQ(rows[6].substr(rows[6].find('>')), ">EXIT");
    EXPECT_EQ(rows[7], "EXIT=0");
}

TEST(TerminalE2E, FullScreenProgramTakesOverAndGetsEveryKey) {
    Tmux t(80, 25, wrapped(fixture() + " --program PAINT.COM"));
    ASSERT_TRUE(t.wait_for("Orvex terminal fixture")) << t.screen();
    EXPECT_EQ(t.flag("alternate_on"), "1");
    EXPECT_EQ(t.flag("mouse_any_flag"), "1");
    EXPECT_EQ(t.flag("mouse_sgr_flag"), "1");
    auto rows = t.rows();
    EXPECT_EQ(rows[0].substr(0, 22), "Orvex terminal fixture");
    EXPECT_EQ(rows[2], "\u2554\u2550\u2557\u2551\u255A\u255D\u2591\u2592\u2593\u2588\u263A\u2665");
    EXPECT_TRUE(t.wait_for("ROWS 25"));

    struct KeyCase {
        const char* send;  // send-keys names
        const char* word;  // the int 16h word the program read
    };
    const KeyCase batches[][6] = {
        {{"F1", "3B00"}, {"S-F4", "5700"}, {"C-Home", "7700"}, {"C-End", "7500"}, {"Up", "4800"}, {"Home", "4700"}},
        {{"PPage", "4900"}, {"NPage", "5100"}, {"IC", "5200"}, {"DC", "5300"}, {"Enter", "1C0D"}, {"Tab", "0F09"}},
        {{"BSpace", "0E08"}, {"M-h", "2300"}, {"M-1", "7800"}, {"C-c", "2E03"}, {"F2", "3C00"}, {"a", "1E61"}},
        {{"KP7", "4737"}, {"KP0", "5230"}, {"C-a", "1E01"}, {"Space", "3920"}, {"M-F1", "6800"}, {"\u00e9", "0082"}},
    };
    for (const auto& batch : batches) {
        std::string expected = "KEYS";
        for (const KeyCase& k : batch) {
            t.keys(k.send);
            expected += std::string(" ") + k.word;
        }
        // The log holds the last twelve keys: the batch is at its end.
        EXPECT_TRUE(t.wait_for(expected.substr(4) + "\n")) << expected << "\n" << t.screen();
    }
    // The bell through the BIOS teletype is the terminal's bell.
    fs::path out = t.dir() / "output";
    t.tmux("pipe-pane -o " + quote("cat > " + out.string()));
    t.keys("b");
    EXPECT_TRUE(t.wait_for("KEY 3062"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    t.tmux("pipe-pane");
    EXPECT_NE(slurp(out).find('\a'), std::string::npos);
    t.keys("Escape");
    expect_terminal_restored(t);
}

TEST(TerminalE2E, InterruptCharacterIsCtrlBreak) {
    Tmux t(80, 25, "stty intr ^K; " + wrapped(fixture() + " --program PAINT.COM"));
    ASSERT_TRUE(t.wait_for("Orvex terminal fixture"));
    t.keys("C-k");
    EXPECT_TRUE(t.wait_for("KEY 0000")) << t.screen();
    t.keys("C-c");
    EXPECT_TRUE(t.wait_for("KEY 2E03")) << t.screen();
    t.keys("Escape");
    expect_terminal_restored(t);
}

TEST(TerminalE2E, ColoursBorderAndRowsFollowTheTerminal) {
    Tmux t(100, 30, wrapped(fixture() + " --program PAINT.COM"));
    ASSERT_TRUE(t.wait_for("ROWS 30")) << t.screen();
    auto rows = split_lines(t.colours());
    ASSERT_GE(rows.size(), 30u);
    // The title in white on blue, VGA colours from the 256-colour cube.
    EXPECT_NE(rows[0].find("38;5;231"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("48;5;19"), std::string::npos) << rows[0];
    // Foreground 6 is the VGA's brown, the blinking cell blinks.
    EXPECT_NE(rows[1].find("38;5;130m6"), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find("5;"), std::string::npos) << rows[1];
    // The margins right of column 80 and below the screen in the blue border.
    std::string bottom = rows[29];
    EXPECT_NE(bottom.find("48;5;19"), std::string::npos) << bottom;
    t.keys("F10");
    expect_terminal_restored(t);
}

TEST(TerminalE2E, ResizeChangesTheRowsAndASmallTerminalGetsAMessage) {
    Tmux t(80, 25, wrapped(fixture() + " --program PAINT.COM"));
    ASSERT_TRUE(t.wait_for("ROWS 25")) << t.screen();
    t.tmux("resize-window -x 80 -y 50");
    ASSERT_TRUE(t.wait_for("ROWS 50")) << t.screen();
    EXPECT_EQ(t.rows().size(), 50u);
    t.tmux("resize-window -x 60 -y 20");
    ASSERT_TRUE(t.wait_for("at least 80 x 25")) << t.screen();
    t.tmux("resize-window -x 80 -y 25");
    ASSERT_TRUE(t.wait_for("ROWS 25")) << t.screen();
    t.keys("Escape");
    expect_terminal_restored(t);
}

TEST(TerminalE2E, MouseReportsReachTheDriver) {
    Tmux t(80, 25, wrapped(fixture() + " --program PAINT.COM"));
    ASSERT_TRUE(t.wait_for("MOUSE")) << t.screen();
    struct Step {
        const char* bytes;
        const char* shown;
    };
    const Step steps[] = {
        {"\033[<35;11;6M", "MOUSE 80 40 0"},  // a move to column 10, row 5
        {"\033[<0;11;6M", "MOUSE 80 40 1"},   // left pressed
        {"\033[<2;11;6M", "MOUSE 80 40 3"},   // right pressed too: both
        {"\033[<0;11;6m", "MOUSE 80 40 2"},   // left released
        {"\033[<2;21;9m", "MOUSE 160 64 0"},  // right released elsewhere
    };
    for (const Step& s : steps) {
        t.literal(s.bytes);
        EXPECT_TRUE(t.wait_for(s.shown)) << s.shown << "\n" << t.screen();
    }
    t.keys("Escape");
    expect_terminal_restored(t);
}

struct ExitCase {
    const char* key;
    const char* name;
};

TEST(TerminalE2E, WaysOutLeaveTheTerminalAsDosLeftTheScreen) {
    {  // The picture stays, and the shell goes on at the PC's cursor, row 21.
        Tmux t(80, 25, wrapped(fixture() + " --program PAINT.COM"));
        ASSERT_TRUE(t.wait_for("Orvex terminal fixture"));
        t.keys("Escape");
        expect_terminal_restored(t);
        auto rows = t.rows();
        EXPECT_EQ(rows[0].substr(0, 22), "Orvex terminal fixture");
        EXPECT_EQ(row_of(rows, "EXIT=0"), 21) << t.screen();
        EXPECT_EQ(row_of(rows, "BEFORE"), -1);
        // What the terminal showed before is in its scrollback.
        EXPECT_NE(t.tmux("capture-pane -p -S -50").find("BEFORE"), std::string::npos);
    }
    {  // The screen the program found is put back: the terminal's own contents return.
        Tmux t(80, 25, wrapped(fixture() + " --program PAINT.COM"));
        ASSERT_TRUE(t.wait_for("Orvex terminal fixture"));
        t.keys("F10");
        expect_terminal_restored(t);
        auto rows = t.rows();
        EXPECT_EQ(rows[0], "BEFORE");
        EXPECT_EQ(rows[1], "PAINT starting");
        EXPECT_EQ(rows[2], "EXIT=0");
    }
    {  // A cleared screen with the cursor home: a cleared terminal, the prompt at the top.
        Tmux t(80, 25, wrapped(fixture() + " --program PAINT.COM"));
        ASSERT_TRUE(t.wait_for("Orvex terminal fixture"));
        t.keys("F9");
        expect_terminal_restored(t);
        auto rows = t.rows();
        EXPECT_EQ(rows[0], "EXIT=0");
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], "") << i;
    }
    {  // The exit code is the program's.
        Tmux t(80, 25, wrapped(fixture() + " --program PAINT.COM"));
        ASSERT_TRUE(t.wait_for("Orvex terminal fixture"));
        t.keys("x");
        expect_terminal_restored(t);
        EXPECT_NE(t.screen().find("EXIT=7"), std::string::npos);
    }
}

TEST(TerminalE2E, TerminalIsRestoredAfterSignals) {
    // Stop signals end the run through the front end; a crash signal writes the prepared reset in
    // its handler. Either way the process then dies of the signal.
    struct SignalCase {
        int signal;
        const char* status;
    };
    for (SignalCase c : {SignalCase{SIGTERM, "EXIT=143"}, SignalCase{SIGHUP, "EXIT=129"},
                         SignalCase{SIGSEGV, "EXIT=139"}}) {
        Tmux t(80, 25, "ulimit -c 0; " + wrapped(fixture() + " --program PAINT.COM"));
        ASSERT_TRUE(t.wait_for("Orvex terminal fixture"));
        t.keys("h");  // the cursor hidden: it must come back
        ASSERT_TRUE(t.wait_for("KEY 2368"));
        int pid = t.child_pid();
        ASSERT_GT(pid, 0);
        kill(pid, c.signal);
        expect_terminal_restored(t);
        EXPECT_NE(t.screen().find(c.status), std::string::npos) << c.signal << "\n" << t.screen();
    }
}

TEST(TerminalE2E, StartupMessagesAreOrdinaryText) {
    // ORVEX.EXE with no manual to open: its message is printed through DOS and it ends with code 1.
    fs::path empty = fs::temp_directory_path() / ("orvex-e2e-empty-" + std::to_string(getpid()));
    fs::create_directories(empty);
    Tmux t(80, 25, wrapped("cd " + quote(empty.string()) + " && HELPPATH= PATH=/nonexistent " + orvex()));
    expect_terminal_restored(t);
    auto rows = t.rows();
    EXPECT_EQ(rows[0], "BEFORE");
    int exit_row = row_of(rows, "EXIT=1");
    EXPECT_GE(exit_row, 2) << t.screen();
    bool message = false;
    for (int i = 1; i < exit_row; ++i) message |= !rows[size_t(i)].empty();
    EXPECT_TRUE(message) << t.screen();
    EXPECT_EQ(t.flag("alternate_on"), "0");
    fs::remove_all(empty);
}

}  // namespace
