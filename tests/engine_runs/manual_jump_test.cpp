// References between manuals: a jump topic followed into the manual it names and back with GoBack,
// a jump topic whose manual is not there shown as its readable line, one reached by paging shown as a
// page, and two manuals whose jump topics name each other.
#include <gtest/gtest.h>

#include "manuals.h"
#include "runs_fixture.h"

namespace orvex::test {
namespace {

const std::string kTools =
    "@name Tools\n"
    "@topic title Title\n Title\n"
    "@topic index Index\n {tar(1)|tar}\n {loop|loop}\n"
    "@topic main Main Menu\n {tar(1)|tar}\n"
    "@topic tar tar(1)\n"
    " The tar page.\n"
    " See {gzip(1)|j-gzip},\n"
    " {nothing(1)|j-none},\n"
    " {tar(1) here|j-self},\n"
    " {round and round|loop},\n"
    " {two lines|j-long}.\n"
    "@topic j-gzip gzip(1)\n gzip(1) is in the manual 'Compressors'.\n"
    "@topic j-none nothing(1)\n nothing(1) is in the manual 'Absent Manual'.\n"
    "@topic j-self tar(1)\n tar(1) is in the manual 'tools'.\n"
    "@topic loop loop\n loop is in the manual 'Compressors'.\n"
    "@topic j-long gzip(1)\n gzip(1)\n is in the manual 'Compressors'.\n";

const std::string kCompressors =
    "@name Compressors\n"
    "@topic title Title\n Title\n"
    "@topic index Index\n {gzip(1)|gzip}\n {loop|loop}\n"
    "@topic main Main Menu\n {gzip(1)|gzip}\n"
    "@topic gzip gzip(1)\n The gzip page.\n"
    "@topic loop loop\n loop is in the manual 'Tools'.\n";

class ManualJump : public ::testing::Test {
protected:
    void SetUp() override {
        r.put_source(kTools, "AAA.OX");
        r.put_source(kCompressors, "BBB.OX");
    }
    // The frame's manual name and the page title after `keys` (from the title screen, Enter opens
    // the Main Menu of Tools and Enter its tar(1) link).
    void run(const std::string& keys) {
        EXPECT_EQ(r.run("", "Enter Enter " + keys), 3);
    }
    bool shows(const std::string& manual, const std::string& title) const {
        return r.row(0).find(" " + manual + " ") != std::string::npos &&
               r.row(1).find(" " + title + " ") != std::string::npos;
    }
    OrvexRun r;
};

TEST_F(ManualJump, AJumpTopicOpensTheOtherManualAndGoBackReturns) {
    run("Enter");
    EXPECT_TRUE(shows("Compressors", "gzip(1)")) << r.row(0) << "\n" << r.row(1);
    EXPECT_NE(r.row(3).find("The gzip page."), std::string::npos);
    run("Enter Esc");
    EXPECT_TRUE(shows("Tools", "tar(1)")) << r.row(0) << "\n" << r.row(1);
    EXPECT_EQ(r.attr(4, 6), 0x70) << "the cursor is back on the gzip(1) link";
    run("Enter Esc Esc");
    EXPECT_TRUE(shows("Tools", "Main Menu")) << r.row(1);
    // F6 after a jump: the bar stands on the manual the jump opened.
    run("Enter F6 Enter");
    EXPECT_TRUE(shows("Compressors", "Main Menu")) << r.row(0);
}

TEST_F(ManualJump, AJumpTopicMayTakeTwoLines) {
    run("Down Down Down Down Enter");
    EXPECT_TRUE(shows("Compressors", "gzip(1)")) << r.row(0) << "\n" << r.row(1);
}

TEST_F(ManualJump, AJumpToTheOpenManualIsALookUpThere) {
    run("Down Down Enter");
    EXPECT_TRUE(shows("Tools", "tar(1)")) << r.row(1);
    EXPECT_NE(r.row(3).find("The tar page."), std::string::npos);
    run("Down Down Enter Esc");
    EXPECT_EQ(r.attr(6, 2), 0x70) << "back on the page, the cursor on the link followed";
}

TEST_F(ManualJump, AManualThatIsNotThereLeavesTheReadableLine) {
    run("Down Enter");
    EXPECT_TRUE(shows("Tools", "nothing(1)")) << r.row(1);
    EXPECT_NE(r.row(3).find("nothing(1) is in the manual 'Absent Manual'."), std::string::npos) << r.row(3);
    run("Down Enter Esc");
    EXPECT_TRUE(shows("Tools", "tar(1)")) << r.row(1);
}

TEST_F(ManualJump, PagingOntoAJumpTopicShowsIt) {
    run("+");
    EXPECT_TRUE(shows("Tools", "gzip(1)")) << r.row(1);
    EXPECT_NE(r.row(3).find("is in the manual 'Compressors'."), std::string::npos) << r.row(3);
}

TEST_F(ManualJump, JumpTopicsThatNameEachOtherStopAndGoBackUnwindsThem) {
    run("Down Down Down Enter");
    EXPECT_NE(r.row(3).find("loop is in the manual"), std::string::npos) << r.row(3);
    run("Down Down Down Enter Esc");
    EXPECT_TRUE(shows("Tools", "tar(1)")) << r.row(0) << "\n" << r.row(1);
}

}  // namespace
}  // namespace orvex::test
