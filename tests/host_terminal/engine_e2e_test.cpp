// End-to-end tests of the engine in a real terminal: build/orvex runs in tmux (tmux_session.h) on a
// small manual compiled from the source below (and once on the bundled manuals, as `make run` starts
// it), with drive M: mapped to the manual's directory and HELPPATH=M:\. The tests check what a user
// of the terminal sees and gets back: the title screen and the Main Menu with their glyphs and
// colours, links, paging keys, printing, the mouse, a resize, and the terminal each way out of the
// program leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ox/compiler.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

constexpr int kLongLines = 60;  // more than Shift-F4's 55-line F4 pages, fewer than its own 77

std::string long_page() {
    std::string s;
    for (int i = 1; i <= kLongLines; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, " Long line %02d\n", i);
        s += line;
    }
    return s;
}

// The title page leaves rows 17-24 to the engine (animation, engine lines, prompt). Colours are the
// compiler's defaults: text 1Fh, link 1Eh, cursor 70h, border 17h.
const std::string kManual = std::string(R"(@name Terminal Test Manual
@topic title Title
{}
{}
            ╔══════════════════════════╗
            ║   TERMINAL TEST MANUAL   ║
            ╚══════════════════════════╝
@topic index Index
 {ALPHA|alpha}
 {LONG|long}
@topic main Main Menu
 Choose a page:
   {Alpha page|alpha}
   {Long page|long}
   {Glyphs page|glyphs}
@topic alpha Alpha
 Alpha text. {Back to the menu|back}
@topic long Long
)") + long_page() + R"(@topic glyphs Glyphs
 ░▒▓█ ☺☻♥ é ┌─┐
)";

// What capture-pane -e writes before a cell of each attribute (tmux-256color: the VGA palette).
const std::string kText = "\033[38;5;231m\033[48;5;19m";      // 1Fh bright white on blue
const std::string kLink = "\033[38;5;227m";                    // 1Eh yellow, on the same blue
const std::string kCursor = "\033[38;5;16m\033[48;5;248m";    // 70h black on grey

class EngineE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "orvex-e2e-manuals-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        manuals_ = pattern;
        ox::CompileOptions options;
        options.werror = true;
        ox::CompileResult r = ox::compile_source(kManual, options);
        ASSERT_TRUE(r.ok()) << r.messages();
        std::ofstream(manuals_ / "E2E.OX", std::ios::binary)
            .write(reinterpret_cast<const char*>(r.bytes.data()), std::streamsize(r.bytes.size()));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(manuals_, ec);
    }

    // The engine with `args`, run from the session's own (empty) directory, inside wrapped().
    static std::string engine(const std::string& args = "") {
        return "cd \"$DIR\"; " + wrapped(orvex() + " --drive " + quote("M=" + manuals_.string()) +
                                         " --env 'HELPPATH=M:\\' " + args);
    }

    static fs::path manuals_;
};

fs::path EngineE2E::manuals_;

bool main_menu_shown(const Tmux& t) { return t.wait_for("Choose a page:"); }

// The frame of the viewer's window on a screen of `height` rows: the double top line with the manual's
// name and the key labels, the page title, the separator, and the bottom line.
void expect_frame(const std::vector<std::string>& rows, size_t height, const std::string& title) {
    ASSERT_GE(rows.size(), height);
    EXPECT_EQ(rows[0],
              "╒═ Terminal Test Manual ══════════════════════════▌F1▐Help▌F10▐Exit▌Esc▐GoBack═╕");
    EXPECT_EQ(rows[1].substr(0, 3), "│");
    EXPECT_NE(rows[1].find(title), std::string::npos) << rows[1];
    EXPECT_EQ(rows[2].substr(0, 3), "╞");
    for (size_t r = 3; r + 1 < height; ++r) EXPECT_EQ(rows[r].substr(0, 3), "│") << r;
    const std::string& bottom = rows[height - 1];
    EXPECT_EQ(bottom.substr(0, 6), "╘═") << bottom;
    EXPECT_TRUE(bottom.ends_with("═╛")) << bottom;
}

// What `make run` starts: the bundled manuals of the build on drive M:, found through HELPPATH.
TEST(BundledManualsE2E, OpenAsMakeRunOpensThem) {
    Tmux t(80, 25, "cd \"$DIR\"; " + wrapped(orvex() + " --drive " + quote("M=" + build_dir() + "/manuals") +
                                               " --env 'HELPPATH=M:\\'"));
    ASSERT_TRUE(t.wait_for("Press any key to continue ...")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
        return r.size() >= 25 && r[0].starts_with("╒═ ") && r[1].find("Main Menu") != std::string::npos &&
               r[24].starts_with("╘═");
    })) << t.screen();
    // Both manuals are in the Manual Selection Menu.
    t.keys("F6");
    ASSERT_TRUE(t.wait_for("Manual Selection Menu")) << t.screen();
    ASSERT_TRUE(t.wait_for("Shell Commands")) << t.screen();
    // Esc and then a key that starts with Esc too, sent at once, would read as Alt and that key.
    t.keys("Escape");
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
        return r.size() > 4 && r[4].find("Manual Selection Menu") == std::string::npos;
    })) << t.screen();
    t.keys("F9");
    expect_terminal_restored(t);
    EXPECT_EQ(t.rows()[0], "EXIT=0");
}

TEST_F(EngineE2E, TitleScreenThenMainMenuInColour) {
    Tmux t(80, 25, engine());
    ASSERT_TRUE(t.wait_for("Press any key to continue ...")) << t.screen();
    EXPECT_EQ(t.flag("alternate_on"), "1");
    auto rows = t.rows();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[3], "            ║   TERMINAL TEST MANUAL   ║");
    EXPECT_EQ(rows[21], "                          Orvex Display Engine Version 4.1");
    EXPECT_EQ(rows[24], "                          Press any key to continue ...");
    // The prompt in the link colour on the text colour.
    auto colour_rows = t.colour_rows();
    EXPECT_NE(colour_rows[24].find(kLink + "  Press any key"), std::string::npos) << colour_rows[24];
    EXPECT_NE(colour_rows[0].find(kText), std::string::npos) << colour_rows[0];
    // The frame of marching dashes moves.
    std::string first = rows[17];
    EXPECT_TRUE(t.wait_until([&](const std::vector<std::string>& r) { return r.size() > 17 && r[17] != first; }))
        << first;

    // The key ends the title screen and goes no further: Enter does not follow the first link.
    t.keys("Enter");
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    // The menu cursor is the first link, painted last; the other links are in the link colour.
    ASSERT_TRUE(t.wait_for_colours(kCursor + " Alpha page")) << t.colours();
    rows = t.rows();
    expect_frame(rows, 25, "Main Menu");
    EXPECT_EQ(rows[4], "│   Alpha page                                                                 │");
    colour_rows = t.colour_rows();
    EXPECT_NE(colour_rows[4].find(kCursor + " Alpha page"), std::string::npos) << colour_rows[4];
    EXPECT_NE(colour_rows[5].find(kLink + " Long page"), std::string::npos) << colour_rows[5];
    EXPECT_NE(colour_rows[1].find(kLink + "                                  Main Menu"), std::string::npos)
        << colour_rows[1];
    t.keys("F9");
    expect_terminal_restored(t);
}

TEST_F(EngineE2E, LinkFollowedAndBackWithTheCursorWhereItWas) {
    Tmux t(80, 25, engine("/Q"));
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    t.keys("Down Enter");
    ASSERT_TRUE(t.wait_for(" More ↓ ")) << t.screen();  // drawn once the page is
    auto rows = t.rows();
    expect_frame(rows, 25, "Long");
    EXPECT_EQ(rows[3].substr(0, 16), "│ Long line 01");
    EXPECT_EQ(rows[23].substr(0, 16), "│ Long line 21");
    EXPECT_NE(rows[24].find(" More ↓ "), std::string::npos) << rows[24];

    t.keys("Escape");
    ASSERT_TRUE(t.wait_for_colours(kCursor + " Long page")) << t.colours();
    auto colour_rows = t.colour_rows();
    ASSERT_GT(colour_rows.size(), 5u);
    EXPECT_NE(colour_rows[5].find(kCursor + " Long page"), std::string::npos) << colour_rows[5];
    EXPECT_NE(colour_rows[4].find(kLink + " Alpha page"), std::string::npos) << colour_rows[4];
    t.keys("F9");
    expect_terminal_restored(t);
}

TEST_F(EngineE2E, CtrlEndAndCtrlHomeTurnToTheEndsOfALongPage) {
    Tmux t(80, 25, engine("/Q"));
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    t.keys("Down Enter");
    ASSERT_TRUE(t.wait_for(" More ↓ ")) << t.screen();
    t.keys("C-End");
    // The last 21 lines, the upper More mark instead of the lower one.
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
        return r.size() > 24 && r[2].find(" More ↑ ") != std::string::npos && r[24].find("More") == std::string::npos;
    })) << t.screen();
    auto rows = t.rows();
    EXPECT_EQ(rows[3].substr(0, 16), "│ Long line 40");
    EXPECT_EQ(rows[23].substr(0, 16), "│ Long line 60");
    t.keys("C-Home");
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
        return r.size() > 3 && r[3].find("Long line 01") != std::string::npos;
    })) << t.screen();
    t.keys("F9");
    expect_terminal_restored(t);
}

TEST_F(EngineE2E, AltLetterIsOneKeyThatTheViewerRefusesWithTheBell) {
    // Alt-H arrives from the terminal as Esc and h; were it taken as Esc, the viewer would go back.
    Tmux t(80, 25, engine("/Q"));
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("Alpha text.")) << t.screen();
    fs::path out = t.dir() / "output";
    t.record(out);
    t.keys("M-h");
    ASSERT_TRUE(t.wait_until([&](const std::vector<std::string>&) { return slurp(out).find('\a') != std::string::npos; }))
        << "no bell";
    t.stop_recording();
    EXPECT_NE(t.screen().find("Alpha text."), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    t.keys("F9");
    expect_terminal_restored(t);
}

TEST_F(EngineE2E, MouseClickOnALinkFollowsIt) {
    Tmux t(80, 25, engine("/Q"));
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    EXPECT_EQ(t.flag("mouse_any_flag"), "1");
    // The pointer onto the "l" of " Glyphs page" (row 6, column 5; SGR counts from 1): the link under
    // it becomes the menu cursor, and the pointer inverts its cell.
    t.literal("\033[<35;6;7M");
    ASSERT_TRUE(t.wait_for_colours(kCursor + " G\033[38;5;248m\033[48;5;16ml" + kCursor + "yphs page"))
        << t.colours();
    t.literal("\033[<0;6;7M");
    t.literal("\033[<0;6;7m");
    ASSERT_TRUE(t.wait_for("░▒▓█ ☺☻♥ é ┌─┐")) << t.screen();
    expect_frame(t.rows(), 25, "Glyphs");
    // The right button goes back.
    t.literal("\033[<2;40;12M");
    t.literal("\033[<2;40;12m");
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    t.keys("F9");
    expect_terminal_restored(t);
}

// The bytes Shift-F4 sends for the long page: 77 lines to a printed page, so no continuation.
std::string printed_long_page() {
    std::string title = std::string(37, ' ') + "Long" + std::string(37, ' ');
    std::string s = " \r\n \r\n \r\n" + title + "\r\n \r\n";
    for (int i = 1; i <= kLongLines; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, " Long line %02d\r\n", i);
        s += line;
    }
    return s + "\f";
}

TEST_F(EngineE2E, ShiftF4PrintsThePageWithThePrintingMarkUp) {
    // The printer is not ready for the first byte: the error box holds the Printing mark on the screen.
    Tmux t(80, 25, engine("--printer \"$DIR/printer.txt\" --fault PRN:notready:1 /Q"));
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    t.keys("Down Enter");
    ASSERT_TRUE(t.wait_for(" More ↓ ")) << t.screen();
    t.keys("S-F4");
    // The box's last step makes R and C blink.
    ASSERT_TRUE(t.wait_for_colours("\033[5mR")) << t.colours();
    auto rows = t.rows();
    EXPECT_EQ(rows[24].substr(0, 3 + 3 + 10), "╘═ Printing ") << rows[24];
    EXPECT_EQ(rows[13].substr(rows[13].find("║ Retry")), "║ Retry or Cancel?  (Press R or C) ║                     │");
    // Blinking bright white on black.
    auto colour_rows = t.colour_rows();
    EXPECT_NE(colour_rows[24].find("\033[5m\033[48;5;16m Printing "), std::string::npos) << colour_rows[24];
    t.keys("r");
    // The box goes, the page is printed, the More mark comes back in place of the Printing mark.
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
        return r.size() > 24 && r[24].find(" More ↓ ") != std::string::npos && r[13].find("Retry") == std::string::npos;
    })) << t.screen();
    EXPECT_EQ(slurp(t.dir() / "printer.txt"), printed_long_page());
    t.keys("F9");
    expect_terminal_restored(t);
}

TEST_F(EngineE2E, ResizeLaysTheWindowOutAgainAtOnce) {
    Tmux t(80, 25, engine("/Q"));
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    t.keys("Down Enter");
    ASSERT_TRUE(t.wait_for(" More ↓ ")) << t.screen();
    t.keys("PgDn");
    ASSERT_TRUE(t.wait_for("Long line 22")) << t.screen();
    // Grown to 50 rows: the frame spans them at once, the page keeps its place as far as it can
    // (lines 1-46 fill the window) and the lower mark stays for the lines still below.
    t.tmux("resize-window -x 80 -y 50");
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
        return r.size() == 50 && r[49].starts_with("╘═") && r[3].find("Long line 15") != std::string::npos;
    })) << t.screen();
    auto rows = t.rows();
    expect_frame(rows, 50, "Long");
    EXPECT_EQ(rows[48].substr(0, 16), "│ Long line 60");
    EXPECT_NE(rows[2].find(" More ↑ "), std::string::npos) << rows[2];
    // Shrunk back while a box is up: the window is laid out for 25 rows under it, the box stays.
    t.keys("F8");
    ASSERT_TRUE(t.wait_for("Written from scratch")) << t.screen();
    t.tmux("resize-window -x 80 -y 25");
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
        return r.size() == 25 && r[24].starts_with("╘═") && r[24].find(" More ↓ ") != std::string::npos;
    })) << t.screen();
    EXPECT_NE(t.screen().find("Written from scratch"), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
        // The box gone, so that F9 does not follow Esc at once (the two would read as Alt-F9).
        return r.size() == 25 && r[3].find("Long line 15") != std::string::npos &&
               r[23].find("Long line 35") != std::string::npos && r[11].find("Written") == std::string::npos;
    })) << t.screen();
    expect_frame(t.rows(), 25, "Long");
    t.keys("F9");
    expect_terminal_restored(t);
}

TEST_F(EngineE2E, KeysTypedBeforeTheStartAreKeptAndEnterIsEnter) {
    // Down and Enter typed while the shell still has the terminal (cooked, echo off so that the test
    // can tell): Enter waits in the queue as a line feed, and must still follow the link.
    Tmux t(80, 25, "stty -echo; while [ ! -e \"$DIR/go\" ]; do sleep 0.05; done; stty echo; " + engine("/Q"));
    t.keys("Down Enter");
    std::ofstream(t.dir() / "go").put('\n');
    ASSERT_TRUE(t.wait_for(" More ↓ ")) << t.screen();
    expect_frame(t.rows(), 25, "Long");
    t.keys("F9");
    expect_terminal_restored(t);
}

TEST_F(EngineE2E, StartedIn50RowsTheWindowFillsThem) {
    Tmux t(80, 50, engine("/Q"));
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
        return r.size() == 50 && r[49].substr(0, 3) == "╘" && r[3].find("Choose a page:") != std::string::npos;
    })) << t.screen();
    expect_frame(t.rows(), 50, "Main Menu");
    t.keys("F9");
    expect_terminal_restored(t);
}

TEST_F(EngineE2E, F10LeavesThePageAboveThePrompt) {
    Tmux t(80, 25, engine());
    ASSERT_TRUE(t.wait_for("Press any key")) << t.screen();
    t.keys("Space");
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    t.keys("F10");
    expect_terminal_restored(t);
    // The bottom frame line was blanked and three line feeds scrolled the page up: its rows 3 to 23
    // are rows 0 to 20, and the prompt comes three rows above the bottom.
    auto rows = t.rows();
    ASSERT_GE(rows.size(), 22u);
    EXPECT_EQ(rows[0], "│ Choose a page:                                                               │");
    EXPECT_EQ(rows[1], "│   Alpha page                                                                 │");
    EXPECT_EQ(rows[20].substr(0, 3), "│");
    EXPECT_EQ(rows[21], "EXIT=0");
    // What the terminal showed before is in its scrollback.
    EXPECT_NE(t.tmux("capture-pane -p -S -60").find("BEFORE"), std::string::npos);
}

// /P: the notices, then the command interpreter COMSPEC names (here the PC's own) goes on at its
// prompt; Alt-H pops the viewer up over it and F10 gives the prompt's screen and cursor back cell for
// cell; so does Esc at the Main Menu after the next Alt-H; EXIT ends the run with the interpreter's
// exit code.
TEST_F(EngineE2E, ResidentPopUpOverThePromptGivesItBackCellForCell) {
    Tmux t(80, 25, engine("--env COMSPEC=COMMAND.COM /P"));
    ASSERT_TRUE(t.wait_for("to pop up.")) << t.screen();
    t.literal("ECHO HELLO");
    t.keys("Enter");
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& r) {
        for (size_t i = 0; i + 2 < r.size(); ++i)
            if (r[i] == "HELLO" && r[i + 2].ends_with(">")) return true;
        return false;
    })) << t.screen();
    const std::vector<std::string> before = t.rows();
    const std::string cursor = t.flag("cursor_x") + "," + t.flag("cursor_y");
    for (const char* leave : {"F10", "Escape"}) {
        SCOPED_TRACE(leave);
        t.keys("M-h");
        ASSERT_TRUE(main_menu_shown(t)) << t.screen();
        t.keys(leave);
        ASSERT_TRUE(t.wait_until([&](const std::vector<std::string>& r) { return r == before; })) << t.screen();
        EXPECT_TRUE(t.wait_until([&](const std::vector<std::string>&) {
            return t.flag("cursor_x") + "," + t.flag("cursor_y") == cursor;
        }));
    }
    t.literal("EXIT");
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen();
}

TEST_F(EngineE2E, F9LeavesAClearedTerminal) {
    Tmux t(80, 25, engine());
    ASSERT_TRUE(t.wait_for("Press any key")) << t.screen();
    t.keys("Space");
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    t.keys("F9");
    expect_terminal_restored(t);
    auto rows = t.rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "EXIT=0");
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], "") << i;
}

TEST_F(EngineE2E, QuietRunGivesTheEarlierTerminalBack) {
    // Also after the terminal grew while the page was up: the engine puts back its 25 saved rows.
    struct QuietCase {
        const char* key;
        int grow_to;  // rows, or 0
    };
    for (QuietCase c : {QuietCase{"F10", 0}, QuietCase{"F9", 0}, QuietCase{"F10", 50}}) {
        Tmux t(80, 25, "printf 'EARLIER\\n'; " + engine("/Q"));
        ASSERT_TRUE(main_menu_shown(t)) << t.screen();
        if (c.grow_to) {
            t.tmux("resize-window -x 80 -y " + std::to_string(c.grow_to));
            ASSERT_TRUE(t.wait_until([&](const std::vector<std::string>& r) { return int(r.size()) == c.grow_to; }));
        }
        t.keys(c.key);
        expect_terminal_restored(t);
        auto rows = t.rows();
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0], "EARLIER") << c.key << " " << c.grow_to << "\n" << t.screen();
        EXPECT_EQ(rows[1], "BEFORE") << c.key;
        EXPECT_EQ(rows[2], "EXIT=0") << c.key;
    }
}

TEST_F(EngineE2E, CtrlCEndsTheTitleScreenAsCtrlBreakDoes) {
    // Ctrl-C is the PC's Ctrl-C, which DOS acts on at the animation's console-status call, as it does
    // on Ctrl-Break (the terminal's interrupt key when that is not Ctrl-C): the engine's break handler
    // clears the screen, puts the cursor at the top left and ends with exit code 0.
    struct BreakCase {
        const char* setup;
        const char* key;
    };
    for (BreakCase c : {BreakCase{"", "C-c"}, BreakCase{"stty intr ^K; ", "C-k"}}) {
        Tmux t(80, 25, c.setup + engine());
        ASSERT_TRUE(t.wait_for("Press any key")) << t.screen();
        t.keys(c.key);
        expect_terminal_restored(t);
        auto rows = t.rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], "EXIT=0") << c.key << "\n" << t.screen();
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], "") << c.key << " row " << i;
    }
}

TEST_F(EngineE2E, SigtermLeavesThePictureWithThePromptBelowIt) {
    Tmux t(80, 25, engine("/Q"));
    ASSERT_TRUE(main_menu_shown(t)) << t.screen();
    int pid = t.child_pid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    expect_terminal_restored(t);
    // The page at that moment stays on the terminal whole, with the shell's lines below it (the
    // engine never placed its hidden cursor for a prompt): the picture moves up into the scrollback.
    auto lines = split_lines(t.tmux("capture-pane -p -S -10"));
    int top = row_of(lines, "╒═ Terminal Test Manual");
    ASSERT_GE(top, 0) << t.screen();
    std::vector<std::string> picture(lines.begin() + top, lines.end());
    expect_frame(picture, 25, "Main Menu");
    ASSERT_GT(picture.size(), 25u);
    EXPECT_NE(t.screen().find("EXIT=143"), std::string::npos) << t.screen();
    EXPECT_GT(row_of(picture, "EXIT=143"), 24);
}

}  // namespace
