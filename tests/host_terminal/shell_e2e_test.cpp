// The shell mode end to end in a real terminal: `orvex /X` in tmux with bash as the Linux shell in
// the PC's screen, a command's output, the window's height followed, less on a file, Alt-H over less and Esc back to the same
// screen, `orvex --request topic` from inside the shell, and exit giving the terminal back.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace {

using namespace e2e;

bool row_is(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& r : rows)
        if (r.substr(0, r.find_last_not_of(' ') + 1) == text) return true;
    return false;
}

TEST(ShellE2E, TheViewerPopsUpOverTheUsersShell) {
    const std::string orvex_binary = orvex();
    Tmux t(80, 25, "cd \"$DIR\"; seq -f 'file line %g' 1 200 > lines.txt; " +
                       wrapped("XDG_RUNTIME_DIR=\"$DIR\" HOME=\"$DIR\" SHELL=/bin/bash " + orvex_binary +
                               " --drive " + quote("M=" + build_dir() + "/manuals") + " --env 'HELPPATH=M:\\' /X"));
    ASSERT_TRUE(t.wait_for("Use DOS command EXIT to remove from memory.")) << t.screen();
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
        for (const std::string& row : r)
            if (row.ends_with("#") || row.ends_with("$")) return true;
        return false;
    })) << t.screen();
    EXPECT_EQ(t.flag("alternate_on"), "1");

    t.literal("echo hello-$((6*7))");
    t.keys("Enter");
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) { return row_is(r, "hello-42"); })) << t.screen();

    // The terminal grows: the PC follows its height and the shell's terminal the PC's rows.
    t.tmux("resize-window -x 80 -y 40");
    t.literal("stty size");
    t.keys("Enter");
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) { return row_is(r, "40 80"); })) << t.screen();
    // tmux may pass keys typed at once on before it resizes the window: ask until the size has come.
    t.tmux("resize-window -x 80 -y 25");
    bool shrunk = false;
    for (int attempt = 0; attempt < 100 && !shrunk; ++attempt) {
        t.literal("clear; stty size");
        t.keys("Enter");
        ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
            return row_is(r, "25 80") || row_is(r, "40 80");
        })) << t.screen();
        shrunk = row_is(t.rows(), "25 80");
        if (!shrunk) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(shrunk) << t.screen();

    t.literal("less lines.txt");
    t.keys("Enter");
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
        return r.size() >= 25 && r[0].starts_with("file line 1") && r[23].starts_with("file line 24");
    })) << t.screen();
    t.keys("Space");
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) { return r.size() && r[0].starts_with("file line 25"); }))
        << t.screen();
    const std::string less_screen = t.screen();

    t.keys("M-h");
    ASSERT_TRUE(t.wait_for("Main Menu")) << t.screen();
    EXPECT_NE(t.rows()[0].find("Orvex Display Engine"), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.wait_until([&](const std::vector<std::string>&) { return t.screen() == less_screen; })) << t.screen();
    t.keys("q");
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) { return row_is(r, "25 80"); })) << t.screen();

    // A request from inside the shell: the topic found through the index.
    t.literal(orvex_binary + " --request topic Esc; echo request=$?");
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("Going back")) << t.screen();
    t.keys("F9");  // leaves the pop-up from any page
    ASSERT_TRUE(t.wait_for("request=0")) << t.screen();

    t.literal("exit");
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("The Orvex Engine is removed from RAM.")) << t.screen();
    expect_terminal_restored(t);
    EXPECT_TRUE(t.wait_for("EXIT=1")) << t.screen();
}

}  // namespace
