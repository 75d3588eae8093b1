// The shell's output in `orvex /X` beside the same bash straight in tmux: each row of the table is
// output a program prints, and what the screen shows must be what the plain pane shows, row for row
// (text), with the PC's colours where they matter; then the scrollback after output that scrolled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmux_session.h"

namespace {

using namespace e2e;

std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

struct Panes {
    Tmux plain{80, 25, "cd \"$DIR\"; env PS1='P> ' bash --norc"};
    Tmux orvex{80, 25, "cd \"$DIR\"; " + wrapped("XDG_RUNTIME_DIR=\"$DIR\" HOME=\"$DIR\" SHELL=/bin/bash " + e2e::orvex() +
                                                 " --drive " + quote("M=" + build_dir() + "/manuals") +
                                                 " --env 'HELPPATH=M:\\' /Q /X")};
    int round = 0;

    Panes() {
        plain.tmux("set -g escape-time 0");
        orvex.tmux("set -g escape-time 0");
    }

    // Runs `command` in both shells on a cleared screen; true once both have printed their marker.
    bool run(const std::string& command) {
        ++round;
        const std::string marker = "END-" + std::to_string(round * 7);
        for (Tmux* t : {&plain, &orvex}) {
            t->literal("PS1='P> '; clear; " + command + "; echo; echo END-$((" + std::to_string(round) + " * 7))");
            t->keys("Enter");
        }
        auto done = [&](const std::vector<std::string>& rows) {
            for (const std::string& r : rows)
                if (trimmed(r) == marker) return true;
            return false;
        };
        return plain.wait_until(done) && orvex.wait_until(done);
    }
};

TEST(ShellOutputE2E, TheScreenShowsWhatAPlainTerminalShows) {
    Panes p;
    ASSERT_TRUE(p.orvex.wait_until([](const std::vector<std::string>& r) {
        for (const std::string& row : r)
            if (row.ends_with("# ") || row.ends_with("$ ") || row.ends_with("#") || row.ends_with("$")) return true;
        return false;
    })) << p.orvex.screen();
    struct Case {
        const char* what;
        std::string printf_args;
        // Where capture-pane shows the plain pane's line-drawing characters as the letters they were
        // sent as: row 0 of orvex as the PC shows it, and what the plain pane's row 0 holds with -e.
        std::string pc_row0 = {}, plain_row0_sent = {};
    };
    const Case cases[] = {
        {"an SGR of 17 parameters (libvterm crashed on it)",
         "'\\e[38:2:59:66:97;48:2:36:40:59;58:2:224:175:104;4:3mhello\\e[0m and after'"},
        {"an SGR of 40 parameters", "'\\e[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;31;22;0mplain'"},
        {"a CSI of 20 parameters", "'ab\\e[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20Ccd'"},
        {"cursor restore brings back the character set", "'\\e(0q\\e7\\e(Bq\\e8q\\e(B'", "\u2500\u2500", "\x0eqq"},
        {"a one-line scroll region is refused", "'\\e[5;1Hfirst\\e[1;1r\\e[20;1Hsecond\\n'"},
        {"the 132-column switch clears and homes", "'old text\\n\\e[10;10Hmore\\e[?3hnew'"},
        {"several modes in one sequence", "'\\e[?7;25l%0100d\\e[?7;25h\\n' 0"},
        {"a scroll region of several lines scrolls inside it",
         "'\\e[3;5r\\e[5;1Ha\\nb\\nc\\nd\\e[r\\e[10;1Hdone'"},
        {"insert and delete characters", "'abcdef\\r\\e[2@XY\\e[3P'"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(p.run("printf " + c.printf_args)) << c.what << "\nplain:\n" << p.plain.screen() << "\norvex:\n"
                                                      << p.orvex.screen();
        const std::vector<std::string> plain = p.plain.rows(), orvex = p.orvex.rows();
        ASSERT_EQ(plain.size(), orvex.size()) << c.what;
        for (size_t r = 0; r < plain.size(); ++r) {
            if (r == 0 && !c.pc_row0.empty()) {
                EXPECT_EQ(trimmed(orvex[r]), c.pc_row0) << c.what;
                EXPECT_NE(p.plain.colours().find(c.plain_row0_sent), std::string::npos) << c.what << "\n" << p.plain.colours();
                continue;
            }
            EXPECT_EQ(trimmed(orvex[r]), trimmed(plain[r])) << c.what << ", row " << r;
        }
        EXPECT_EQ(p.orvex.flag("cursor_x"), p.plain.flag("cursor_x")) << c.what;
        EXPECT_EQ(p.orvex.flag("cursor_y"), p.plain.flag("cursor_y")) << c.what;
        EXPECT_EQ(p.orvex.flag("cursor_flag"), p.plain.flag("cursor_flag")) << c.what;
    }
}

TEST(ShellOutputE2E, ColoursComeOutAsTheNearestPcColours) {
    Panes p;
    // Index 17 is (0,0,95) in xterm's palette: PC blue, never black. The PC's blue is what the
    // terminal front end sends for attribute 1Xh; SGR 44 gives it in the same shell to compare with.
    ASSERT_TRUE(p.run("printf '\\e[48;5;17mA\\e[0m\\e[44mB\\e[0m\\e[48;5;52mC\\e[0m\\e[41mD\\e[0m\\n'")) << p.orvex.screen();
    std::string line;
    for (const std::string& r : p.orvex.colour_rows())
        if (r.find('A') != std::string::npos && r.find('D') != std::string::npos) line = r;
    ASSERT_FALSE(line.empty()) << p.orvex.colours();
    // The background each letter is shown on: the last "48;5;N" of the SGRs before it.
    auto background = [&](char ch) {
        std::string bg;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == ch) return bg;
            if (line.compare(i, 2, "\x1b[") != 0) continue;
            const size_t end = line.find('m', i);
            const std::string sgr = line.substr(i + 2, end - i - 2);
            if (const size_t at = sgr.find("48;5;"); at != std::string::npos) bg = sgr.substr(at + 5, sgr.find(';', at + 5) - at - 5);
            i = end;
        }
        return std::string("none");
    };
    EXPECT_EQ(background('A'), background('B')) << line;
    EXPECT_EQ(background('C'), background('D')) << line;
    EXPECT_NE(background('A'), background('D')) << line;
}

TEST(ShellOutputE2E, LinesThatScrollAwayReachTheTerminalsScrollback) {
    Panes p;
    for (Tmux* t : {&p.plain, &p.orvex}) t->tmux("clear-history");
    ASSERT_TRUE(p.run("seq 1 500")) << p.orvex.screen();
    auto numbers = [](const Tmux& t) {
        std::vector<int> v;
        for (const std::string& r : split_lines(t.tmux("capture-pane -p -S -")))
            if (!r.empty() && r.find_first_not_of("0123456789 ") == std::string::npos) v.push_back(std::stoi(r));
        return v;
    };
    std::vector<int> want(500);
    for (int i = 0; i < 500; ++i) want[size_t(i)] = i + 1;
    EXPECT_EQ(numbers(p.plain), want);
    EXPECT_EQ(numbers(p.orvex), want);
    // Once the scrollback is in use, the terminal's own screen is: no alternate screen keeps it away.
    EXPECT_EQ(p.orvex.flag("alternate_on"), "0");

    // A pop-up and back: the screen is the shell's again, and nothing of the pop-up went into the
    // scrollback.
    const std::string before = p.orvex.screen();
    const std::string history = p.orvex.tmux("capture-pane -p -S - -E -1");
    p.orvex.keys("M-h");
    ASSERT_TRUE(p.orvex.wait_for("Main Menu")) << p.orvex.screen();
    p.orvex.keys("Escape");
    ASSERT_TRUE(p.orvex.wait_until([&](const std::vector<std::string>&) { return p.orvex.screen() == before; }))
        << p.orvex.screen();
    EXPECT_EQ(p.orvex.tmux("capture-pane -p -S - -E -1"), history);
}

}  // namespace
