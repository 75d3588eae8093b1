// The run modes end to end: ORVEX.EXE started by the headless runner (directly, for its exit code and
// final screen, or from the DOS prompt of COMMAND.COM, to see what the user sees afterwards), with the
// title screen, the look-up run and every way out of the viewer.
#include <gtest/gtest.h>

#include <fstream>

#include "manuals.h"
#include "runs_fixture.h"

namespace orvex::test {
namespace {

// The DOS prompt, a line of the user's own, then ORVEX with `arguments`; the rest is `keys`.
std::string from_prompt(const std::string& arguments, const std::string& keys) {
    std::string typed = "text:ORVEX";
    if (!arguments.empty()) typed += " Space text:" + arguments;
    return "text:ECHO Space text:HELLO Enter " + typed + " Enter " + keys;
}

// The screen the user had before ORVEX ran, with the prompt that follows a program.
void expect_found_screen_back(const OrvexRun& r) {
    EXPECT_EQ(r.row(0).substr(0, 12), "C:\\>ECHO HEL");
    EXPECT_EQ(r.row(1).substr(0, 5), "HELLO");
    EXPECT_EQ(r.row(3).find("C:\\>ORVEX"), 0u) << r.row(3);
    EXPECT_EQ(r.row(5).substr(0, 5), "C:\\> ");
    for (int row = 6; row < 25; ++row) EXPECT_EQ(r.row(row), std::string(80, ' ')) << row;
}

class RunModes : public ::testing::Test {
protected:
    OrvexRun r;
    void SetUp() override { r.put_source(garden_source()); }
};

TEST_F(RunModes, NoArgumentsTitleScreenThenMainMenu) {
    EXPECT_EQ(r.run("", "Enter"), 3);
    EXPECT_EQ(r.state_value("exit_code"), "null");
    r.expect_screen("main_menu", true);
}

TEST_F(RunModes, F9ClearsTheScreenAndHomesTheCursor) {
    EXPECT_EQ(r.run("", "Enter F9"), 0);
    // The screen found was black: it is cleared in white on black.
    std::string grey;
    for (int i = 0; i < 80; ++i) grey += "07";
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(r.row(row), std::string(80, ' ')) << row;
        EXPECT_EQ(r.attrs.at(size_t(row)), grey) << row;
    }
    EXPECT_EQ(r.state_value("cursor_row"), "0");
    EXPECT_EQ(r.state_value("cursor_column"), "0");
    EXPECT_EQ(r.state_value("cursor_visible"), "true");
}

TEST_F(RunModes, F10LeavesThePageAndThePromptThreeRowsAboveTheBottom) {
    EXPECT_EQ(r.run("", "Enter F10"), 0);
    EXPECT_EQ(r.state_value("cursor_row"), "21");
    EXPECT_EQ(r.state_value("cursor_column"), "0");
    EXPECT_EQ(r.run("", from_prompt("", "Enter F10"), "COMMAND.COM"), 3);
    r.expect_screen("f10_at_prompt");
}

TEST_F(RunModes, QuietRunsPutBackTheScreenFound) {
    for (const char* key : {"F9", "F10"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(r.run("", from_prompt("/Q", key), "COMMAND.COM"), 3);
        expect_found_screen_back(r);
    }
    EXPECT_EQ(r.run("/Q", "F9"), 0);
}

TEST_F(RunModes, UpperHalfF10LeavesThePageAboveThePrompt) {
    EXPECT_EQ(r.run("", from_prompt("/Q1", "F10"), "COMMAND.COM"), 3);
    r.expect_screen("q1_f10_at_prompt");
    EXPECT_EQ(r.run("/Q1", "F10"), 0);
    EXPECT_EQ(r.state_value("cursor_row"), "13");
    EXPECT_EQ(r.state_value("cursor_column"), "0");
}

TEST_F(RunModes, WordFoundOpensItsTopicAndGoBackShowsTheIndexEntry) {
    EXPECT_EQ(r.run("spade", ""), 3);
    EXPECT_EQ(r.cells(1, 35, 9), "The spade");
    EXPECT_EQ(r.run("spade", "Esc"), 3);
    r.expect_screen("lookup_back_to_index", true);
    EXPECT_EQ(r.run("spade", "Esc Esc"), 3);
    r.expect_screen("main_menu", true);
}

TEST_F(RunModes, WordFoundWithExitAfterLookupEndsOnGoBack) {
    EXPECT_EQ(r.run("spade /E", "Esc"), 0);
    EXPECT_EQ(r.state_value("exit_code"), "0");
    EXPECT_EQ(r.row(12), std::string(80, ' '));
}

TEST_F(RunModes, WordNotFoundShowsTheBoxBetweenTitleScreens) {
    // The waiting title screen must wait without its animation for the dump to show it.
    OrvexRun plain;
    plain.put_source(garden_source("@flags plain-wait\n"));
    EXPECT_EQ(plain.run("shovel", ""), 3);
    plain.expect_screen("lookup_failed_box", true);
    EXPECT_EQ(plain.run("shovel", "Enter"), 3);
    plain.expect_screen("title_plain_wait");
    EXPECT_EQ(plain.run("shovel", "Enter Enter"), 3);
    plain.expect_screen("main_menu", true);
    // Also with /Q the screens are shown.
    EXPECT_EQ(plain.run("shovel /Q", ""), 3);
    plain.expect_screen("lookup_failed_box", true);
    // A word of 30 letters is shown cut to 26, between apostrophes.
    EXPECT_EQ(plain.run("abcdefghijklmnopqrstuvwxyzabcd", ""), 3);
    EXPECT_EQ(plain.cells(12, 24, 32), "│ 'ABCDEFGHIJKLMNOPQRSTUVWXYZ' │");
}

TEST_F(RunModes, WordNotFoundWithExitAfterLookupEndsAtOnce) {
    EXPECT_EQ(r.run("shovel /E", ""), 1);
    EXPECT_EQ(r.run("", from_prompt("shovel Space text:/E", ""), "COMMAND.COM"), 3);
    expect_found_screen_back(r);
    EXPECT_EQ(r.out.find("shovel"), r.out.rfind("shovel")) << "no message: " << r.out;
}

TEST_F(RunModes, AWordTakesPrecedenceOverP) {
    // A word takes precedence: /P with a word is the look-up run, and nothing stays resident.
    EXPECT_EQ(r.run("spade /P /E", "Esc"), 0);
    EXPECT_EQ(r.state_value("resident"), "[]");
}

// A page that cannot be loaded after start-up (here the last one, cut inside its last line): the
// format message, a key, and the run ends as a failure, with the screen handled as on any ending and
// the message printed once more where the prompt comes back.
TEST(RunEnd, APageThatFailsToLoadEndsTheRunWithExitCodeOne) {
    OrvexRun r;
    std::vector<uint8_t> bytes = compile("@name Broken\n@topic title Title\n x\n@topic index Index\n x\n"
                                         "@topic main Main Menu\n {Go|bad}\n@topic bad Bad\n a line\n");
    bytes.pop_back();
    std::ofstream(r.root / "TEST.OX", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
    EXPECT_EQ(r.run("", "Enter Enter x"), 1);
    EXPECT_EQ(r.state_value("exit_code"), "1");
    const std::string message = "Orvex Engine: Data file format or other file error.";
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(r.row(row), row == 1 ? message + std::string(80 - message.size(), ' ') : std::string(80, ' ')) << row;
    EXPECT_EQ(r.run("/Q", "Enter x"), 1);
    EXPECT_EQ(r.row(1).substr(0, message.size()), message);
    // The message waits for its key in a box over the page, in the cursor colour; the frame and the
    // page around the box stay as they were (the message once landed on the frame's title row).
    EXPECT_EQ(r.run("", "Enter"), 3);
    const std::vector<std::string> page = r.screen;
    const std::vector<std::string> page_attrs = r.attrs;
    EXPECT_EQ(r.run("", "Enter Enter"), 3);
    EXPECT_EQ(r.cells(10, 12, 8), "┌─ Error");
    EXPECT_EQ(r.cells(11, 12, 55), "│ Orvex Engine: Data file format or other file error. │");
    EXPECT_EQ(r.cells(13, 12, 55), "│            Press any key to continue...             │");
    EXPECT_EQ(r.attrs.at(11).substr(2 * 14, 2), "70") << "the cursor colour";
    for (int row : {0, 1, 2, 8, 16, 24}) {
        EXPECT_EQ(r.row(row), page.at(size_t(row))) << row;
        EXPECT_EQ(r.attrs.at(size_t(row)), page_attrs.at(size_t(row))) << row;
    }
}

TEST_F(RunModes, BothMouseButtonsGiveTheFunctionMenuKey) {
    EXPECT_EQ(r.run("", "Enter F1"), 3);
    const std::vector<std::string> by_key = r.screen;
    EXPECT_EQ(r.run("", "Enter bclick:40,12"), 3);
    EXPECT_EQ(r.screen, by_key);
    EXPECT_EQ(r.run("", "Enter"), 3);
    EXPECT_NE(r.screen, by_key);
}

}  // namespace
}  // namespace orvex::test
