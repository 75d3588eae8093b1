// What a Linux program receives from its terminal under `orvex /X`, beside the same program in a
// plain tmux pane: keys with Shift, Ctrl and Alt, text the PC keyboard cannot type, the wheel, a long
// bracketed paste, and keys and text in the order they were typed. The program is tty_probe, which
// records every byte it reads (it asks for bracketed paste and SGR mouse reports); each case is sent
// to both panes and the new bytes of both compared with the bytes xterm sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmux_session.h"

namespace {

using namespace e2e;

struct Case {
    const char* what;
    std::vector<std::string> send;  // tmux commands (send-keys ..., paste-buffer ...)
    std::string expected;           // the bytes the program reads
};

std::string probe_dir() {
    const std::string probe = TTY_PROBE;
    return probe.substr(0, probe.rfind('/'));
}

// The bytes the program has recorded so far.
std::string recorded(const Tmux& t) { return slurp(t.dir() / "r.bin"); }

TEST(ShellInputE2E, TheChildReadsWhatItReadsInAPlainPane) {
    const std::string path = "PATH=" + probe_dir() + ":/usr/bin:/bin";
    Tmux plain(80, 24, "cd \"$DIR\"; " + path + " tty_probe record r.bin bracketed mouse");
    Tmux shell(80, 24, "cd \"$DIR\"; HOME=\"$DIR\" XDG_RUNTIME_DIR=\"$DIR\" " + orvex() + " --env " + quote(path) +
                           " /Q '/X=tty_probe record r.bin bracketed mouse'");
    for (const Tmux* t : {&plain, &shell}) {
        ASSERT_TRUE(t->wait_for("ready")) << t->screen();
        t->tmux("set-option -g escape-time 0");
    }
    // The 80 x 24 terminal is the child's too.
    EXPECT_EQ(shell.rows().size(), 24u);

    std::string paste;
    for (int i = 0; i < 1000; ++i) paste += char('a' + i % 26);
    paste += "\nnaïve 中文";
    const std::string pasted = "\x1b[200~" + paste.substr(0, 1000) + "\r" + paste.substr(1001) + "\x1b[201~";
    const Case cases[] = {
        {"Shift-Up", {"send-keys S-Up"}, "\x1b[1;2A"},
        {"Shift-Delete", {"send-keys S-DC"}, "\x1b[3;2~"},
        {"Ctrl-Shift-Right", {"send-keys C-S-Right"}, "\x1b[1;6C"},
        {"Alt-<", {"send-keys " + quote("M-<")}, "\x1b<"},
        {"Alt-?", {"send-keys " + quote("M-?")}, "\x1b?"},
        {"Alt-Shift-A", {"send-keys M-A"}, "\x1b" "A"},
        {"Ctrl-Space", {"send-keys C-Space"}, std::string(1, '\0')},
        {"Ctrl-@", {"send-keys C-@"}, std::string(1, '\0')},
        {"Unicode typed", {"send-keys -l " + quote("naïve 中文.txt Łódź ø €5")}, "naïve 中文.txt Łódź ø €5"},
        {"keys and text in order", {"send-keys a", "send-keys -l 中", "send-keys b", "send-keys -l €", "send-keys F1"},
         "a中b€\x1bOP"},
        // The child asked for SGR mouse reports: the wheel reaches it as buttons 64 and 65 (through
        // orvex as the PC's wheel mouse), not as Up and Down.
        {"the wheel up", {"send-keys -l " + quote("\x1b[<64;10;5M")}, "\x1b[<64;10;5M"},
        {"the wheel down", {"send-keys -l " + quote("\x1b[<65;12;6M")}, "\x1b[<65;12;6M"},
        {"a bracketed paste of 1,012 characters", {"set-buffer " + quote(paste), "paste-buffer -p"}, pasted},
    };
    size_t plain_at = 0, shell_at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& command : c.send) {
            plain.tmux(command);
            shell.tmux(command);
        }
        for (auto pane : {std::pair{&plain, &plain_at}, std::pair{&shell, &shell_at}}) {
            auto* const t = pane.first;
            size_t* const at = pane.second;
            const size_t want = *at + c.expected.size();
            ASSERT_TRUE(t->wait_for_condition([&] { return recorded(*t).size() >= want; }))
                << (t == &plain ? "plain pane: " : "orvex /X: ") << recorded(*t).substr(*at);
            EXPECT_EQ(recorded(*t).substr(*at), c.expected) << (t == &plain ? "plain pane" : "orvex /X");
            *at = recorded(*t).size();
        }
    }
}

}  // namespace
