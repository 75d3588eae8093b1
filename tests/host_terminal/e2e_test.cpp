// End-to-end tests of the terminal front end with its fixture program (PAINT.COM, see
// terminal_fixture.cpp) and COMMAND.COM: each runs in a detached tmux server (tmux_session.h); keys go
// in with send-keys, and what a user sees comes back with capture-pane. Each test runs its program
// from a small shell script that marks the terminal before and after it, so that the state the
// program leaves the terminal in can be read off the pane and from tmux's own flags. The engine itself
// is driven the same way in engine_e2e_test.cpp.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

std::string fixture() { return quote(build_dir() + "/tests/host_terminal/terminal_fixture"); }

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
    EXPECT_TRUE(t.wait_for_condition([&] { return slurp(out).find('\a') != std::string::npos; }));
    t.tmux("pipe-pane");
    t.keys("Escape");
    expect_terminal_restored(t);
}

// Without a UTF-8 locale the frame glyphs come through the terminal's line-drawing set (double lines
// as single ones) and the rest as ASCII stand-ins, rather than as blanks.
TEST(TerminalE2E, LineDrawingWithoutAUtf8Locale) {
    Tmux t(80, 25, wrapped("env LANG=C LC_ALL=C " + fixture() + " --program PAINT.COM"));
    ASSERT_TRUE(t.wait_for("Orvex terminal fixture")) << t.screen();
    // tmux's capture gives line-drawing cells as their VT100 letters (the program switches to the set
    // with the terminal's smacs around them); the smileys and hearts are ASCII stand-ins.
    auto rows = t.rows();
    EXPECT_EQ(rows[2], "lqkxmjhaa0o*") << t.screen();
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
    // 24 rows, the default of most terminal windows, is a size of its own.
    t.tmux("resize-window -x 80 -y 24");
    ASSERT_TRUE(t.wait_for("ROWS 24")) << t.screen();
    EXPECT_EQ(t.rows().size(), 24u);
    t.tmux("resize-window -x 60 -y 20");
    ASSERT_TRUE(t.wait_for("at least 80 x 24.")) << t.screen();
    // A narrow terminal gets the message broken between words, every word whole.
    t.tmux("resize-window -x 24 -y 20");
    ASSERT_TRUE(t.wait_for("This one is 24 x 20:")) << t.screen();
    for (const char* line : {"Orvex needs a terminal", "of at least 80 x 24.", "please make it larger."})
        EXPECT_NE(t.screen().find(line), std::string::npos) << line << "\n" << t.screen();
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
    const SignalCase cases[] = {
        {SIGTERM, "EXIT=143"}, {SIGHUP, "EXIT=129"},  {SIGINT, "EXIT=130"},  {SIGQUIT, "EXIT=131"},
        {SIGUSR1, "EXIT=138"}, {SIGUSR2, "EXIT=140"}, {SIGALRM, "EXIT=142"}, {SIGPIPE, "EXIT=141"},
        {SIGXCPU, "EXIT=152"}, {SIGRTMIN + 1, nullptr}, {SIGSEGV, "EXIT=139"}, {SIGSYS, "EXIT=159"},
    };
    for (SignalCase c : cases) {
        Tmux t(80, 25, "ulimit -c 0; " + wrapped(fixture() + " --program PAINT.COM"));
        ASSERT_TRUE(t.wait_for("Orvex terminal fixture"));
        t.keys("h");  // the cursor hidden: it must come back
        ASSERT_TRUE(t.wait_for("KEY 2368"));
        int pid = t.child_pid();
        ASSERT_GT(pid, 0);
        kill(pid, c.signal);
        expect_terminal_restored(t);
        const std::string status = c.status ? c.status : "EXIT=" + std::to_string(128 + c.signal);
        EXPECT_NE(t.screen().find(status), std::string::npos) << c.signal << "\n" << t.screen();
    }
}

// The terminal's modes as tmux sees them: alternate screen, mouse reporting, keypad, cursor.
std::string modes(const Tmux& t) {
    return t.flag("alternate_on") + t.flag("mouse_any_flag") + t.flag("mouse_sgr_flag") + t.flag("keypad_flag") +
           t.flag("cursor_flag");
}

// The pane's termios now, as stty -g gives it.
std::string pane_termios(const Tmux& t) { return run("stty -g -F " + quote(t.flag("pane_tty"))); }

TEST(TerminalE2E, JobControlGivesTheTerminalBackAndTakesItAgain) {
    // A shell with job control runs the program; when the program stops the script records the
    // terminal and waits for the test, then `fg` continues the program.
    const std::string script = "set -m; printf 'BEFORE\\n'; stty -g > \"$DIR/before\"; " + fixture() +
                               " --program PAINT.COM; echo STOPPED; stty -g > \"$DIR/stopped\"; "
                               "while [ ! -e \"$DIR/go\" ]; do sleep 0.05; done; fg; echo \"EXIT=$?\"; "
                               "stty -g > \"$DIR/after\"";
    struct StopCase {
        int signal;
        bool given_back;  // SIGSTOP cannot be caught: the terminal stays as the program had it
    };
    for (StopCase c : {StopCase{SIGTSTP, true}, StopCase{SIGSTOP, false}}) {
        Tmux t(80, 25, script);
        ASSERT_TRUE(t.wait_for("Orvex terminal fixture")) << t.screen();
        const std::string running = modes(t);
        EXPECT_EQ(running, "11111");
        const std::string raw = pane_termios(t);
        int pid = t.child_pid();
        ASSERT_GT(pid, 0);
        kill(pid, c.signal);
        ASSERT_TRUE(t.wait_for("STOPPED")) << c.signal << "\n" << t.screen();
        if (c.given_back) {
            // The shell has its own screen, with the text from before the take-over, and every mode.
            EXPECT_EQ(modes(t), "00001");
            EXPECT_EQ(t.flag("keypad_cursor_flag"), "0");
            EXPECT_EQ(t.rows()[0], "BEFORE");
            EXPECT_EQ(t.rows()[1], "PAINT starting");
            EXPECT_EQ(slurp(t.dir() / "stopped"), slurp(t.dir() / "before"));
        }
        std::ofstream(t.dir() / "go").put('\n');
        // Continued: every mode again, the picture redrawn whole (the shell's lines gone from it) and
        // keys reaching the program as keys.
        ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
            return r.size() > 6 && r[0].starts_with("Orvex terminal fixture") &&
                   std::none_of(r.begin(), r.end(), [](const std::string& l) { return l.find("STOPPED") != std::string::npos; });
        })) << c.signal << "\n" << t.screen();
        EXPECT_TRUE(t.wait_until([&](const std::vector<std::string>&) { return modes(t) == running; })) << modes(t);
        EXPECT_EQ(pane_termios(t), raw) << c.signal;
        t.keys("Down");
        EXPECT_TRUE(t.wait_for("KEY 5000")) << c.signal << "\n" << t.screen();
        t.keys("Escape");
        expect_terminal_restored(t);
        EXPECT_NE(t.screen().find("EXIT=0"), std::string::npos) << t.screen();
    }
}

TEST(TerminalE2E, StartupMessagesAreOrdinaryText) {
    // ORVEX.EXE with no manual to open: its message is printed through DOS and it ends with code 1.
    std::string pattern = (fs::temp_directory_path() / "oxXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path empty = pattern;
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
