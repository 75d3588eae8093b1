// The function menu in whole ORVEX.EXE runs: the four instruction screens against the pictures stored
// in expected/ (copied from the screens as documented), every way of leaving and turning, the
// commands of screen 0 by key and by key cap, and the key-cap highlight colours.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "menus_fixture.h"

namespace orvex::screens {
namespace {

using test::MenuRun;

std::string manual(const std::string& header = "") {
    std::string s = "@name Function Test\n" + header + "@topic title Title\n x\n@topic index Index\n x\n@topic main Main Menu\n";
    for (int i = 0; i < 40; ++i) s += " {Link " + std::to_string(i) + "|other} line " + std::to_string(i) + "\n";
    return s + "@topic other Other page\n Another page\n";
}

std::vector<std::u32string> expected_screen(int k) {
    std::ifstream f(std::string(ORVEX_SOURCE_DIR) + "/tests/engine_menus/expected/instructions_" + std::to_string(k) + ".txt");
    std::vector<std::u32string> v;
    for (std::string l; std::getline(f, l);) {
        std::u32string u;
        for (size_t i = 0; i < l.size();) u.push_back(pc::cp437::next_utf8(l, i));
        v.push_back(u);
    }
    return v;
}

std::string repeat(const std::string& token, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += " " + token;
    return s;
}

TEST(FunctionMenu, TheFourScreensCellByCell) {
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("screen " + std::to_string(k));
        MenuRun run;
        run.put_source(manual("@colour cursor=F4h\n"));
        EXPECT_EQ(run.run_orvex("F1" + repeat("x", k)), host::kExitInputRanOut);
        const std::vector<std::u32string> want = expected_screen(k);
        ASSERT_EQ(want.size(), 22u);
        for (int i = 0; i < 22; ++i) {
            EXPECT_EQ(run.glyphs[2 + i].substr(4, 72), want[i]) << "line " << i << ": " << run.screen[2 + i];
            EXPECT_EQ(run.cells(2 + i, 3, 1) + run.cells(2 + i, 76, 1), "  ");
            for (int c = 3; c <= 76; ++c) ASSERT_EQ(run.attr(2 + i, c), 0x74) << "row " << 2 + i << " column " << c;
        }
    }
}

TEST(FunctionMenu, LeavingBringsThePageBackAsItWas) {
    const std::string before = "Down Down Down PgDn Down";
    MenuRun base;
    base.put_source(manual());
    base.run_orvex(before);
    struct Case {
        const char* keys;
        bool mouse;  // the pointer moved: only the characters are compared
    } cases[] = {
        {"F1 Esc", false},
        {"F1 Backspace", false},
        {"F1 x x x x", false},             // the four screens in turn, then the page
        {"F1 x Esc", false},
        {"F1 rclick:40,10", true},         // the right button on screen 0
        {"F1 x x rclick:40,10", true},     // and on screen 2
        {"F1 click:1,1", true},            // a click outside the box
        {"F1 x x click:78,24", true},
        {"F1 x click:40,10 click:40,10 click:40,10", true},  // clicks in the box turn the screens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuRun run;
        run.put_source(manual());
        EXPECT_EQ(run.run_orvex(before + " " + c.keys), host::kExitInputRanOut);
        EXPECT_EQ(run.screen, base.screen);
        if (!c.mouse) {
            EXPECT_EQ(run.attrs, base.attrs);
        }
    }
}

TEST(FunctionMenu, ScreenZeroCommands) {
    struct Case {
        const char* keys;
        int status;
        const char* shown;  // a text on the screen afterwards, "" for none
    } cases[] = {
        {"F1 F3", 3, "This hypertext manual is divided"},  // F3 only turns to screen 1
        {"F1 F1", 3, "This hypertext manual is divided"},
        {"F1 F8", 3, "Written from scratch by the Orvex developers"},  // the about box over the page
        {"F1 F8 x", 3, "Try a function key now..."},                 // then screen 0 again
        {"F1 F5", 3, "Try a function key now..."},
        {"F1 F6", 3, "Only one hypertext database"},
        {"F1 click:43,10", 3, "Only one hypertext database"},       // the F6 key cap
        {"F1 F7", 3, "Option Menu"},
        {"F1 click:37,13", 3, "Option Menu"},                       // the F7 key cap
        {"Enter F1 F2", 3, "Main Menu"},
        {"F1 F9", 0, ""},
        {"F1 F10", 0, "line 0"},                                    // the page stays on the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuRun run;
        run.put_source(manual());
        // F10 is tried without /Q, which would put back the screen the program found.
        const bool f10 = std::string(c.keys) == "F1 F10";
        EXPECT_EQ(f10 ? run.run_orvex("x F1 F10", "") : run.run_orvex(c.keys), c.status);
        if (*c.shown) {
            EXPECT_TRUE(run.screen_has(c.shown)) << run.screen[10];
        }
        if (std::string(c.keys) == "F1 F9") {
            EXPECT_FALSE(run.screen_has("Main Menu"));
        }
        if (std::string(c.keys) == "F1 F10") {
            EXPECT_FALSE(run.screen_has("Try a function key"));
        }
    }
}

TEST(FunctionMenu, F4PrintsWhileThePageIsOnTheScreen) {
    MenuRun run;
    run.put_source(manual());
    run.options = {"--printer", run.path("PRN.TXT").string()};
    EXPECT_EQ(run.run_orvex("F1 F4"), host::kExitInputRanOut);
    const std::string printed = run.file("PRN.TXT");
    EXPECT_NE(printed.find("Link 0 line 0\r\n"), std::string::npos);
    EXPECT_NE(printed.find("Link 39 line 39\r\n\f"), std::string::npos);
    EXPECT_TRUE(run.screen_has("Try a function key now..."));
}

TEST(FunctionMenu, KeyCapHighlightSwapsTheCursorColours) {
    struct Case {
        const char* cursor;
        int normal, highlight;
    } cases[] = {{"70h", 0x70, 0x07}, {"F4h", 0x74, 0x47}, {"1Eh", 0x1E, 0x61}, {"33h", 0x33, 0x0F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        MenuRun run;
        run.put_source(manual(std::string("@colour cursor=") + c.cursor + "\n"));
        run.run_orvex("F1 move:42,10");  // onto the F6 cap (columns 41-45, rows 9-11)
        for (int row = 9; row <= 11; ++row)
            for (int col = 41; col <= 45; ++col) {
                if (row == 10 && col == 42) continue;  // the pointer's own cell
                EXPECT_EQ(run.attr(row, col), c.highlight) << row << "," << col;
            }
        EXPECT_EQ(run.attr(10, 37), c.normal);  // the F5 cap beside it
    }
}

}  // namespace
}  // namespace orvex::screens
