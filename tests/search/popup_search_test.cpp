// / in a pop-up over a program of the PC: the results page inside the pop-up, a hit, and the
// program's screen back afterwards.
#include <gtest/gtest.h>

#include "resident_fixture.h"

namespace orvex::test {
namespace {

bool has(const std::vector<std::string>& screen, const std::string& text) {
    for (const std::string& row : screen)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

TEST(PopupSearch, SlashSearchesInsideThePopUpAndLeavingGivesTheProgramBack) {
    ResidentPc results;
    EXPECT_EQ(results.run("APP.COM", "READ", "Alt-H / text:spade Enter"), 3) << results.fault;
    EXPECT_TRUE(has(results.screen, "Search: spade"));
    EXPECT_TRUE(has(results.screen, "│ The spade  (Garden Tools)")) << results.screen[5];
    EXPECT_TRUE(has(results.screen, "│    A rake gathers leaves. See also the spade."));

    ResidentPc hit;
    EXPECT_EQ(hit.run("APP.COM", "READ", "Alt-H / text:gathers Enter Enter"), 3) << hit.fault;
    EXPECT_TRUE(has(hit.screen, "A rake gathers leaves."));
    EXPECT_FALSE(has(hit.screen, "Search: gathers"));

    // F9 leaves the pop-up; the next Alt-H resumes on the page left, and GoBack finds the results.
    ResidentPc again;
    EXPECT_EQ(again.run("APP.COM", "READ", "Alt-H / text:gathers Enter Enter F9 Alt-H Esc"), 3) << again.fault;
    EXPECT_TRUE(has(again.screen, "Search: gathers"));
    ResidentPc left;
    EXPECT_EQ(left.run("APP.COM", "READ", "Alt-H / text:spade Enter F9 Esc"), 0) << left.fault;
    left.expect_idle();
}

}  // namespace
}  // namespace orvex::test
