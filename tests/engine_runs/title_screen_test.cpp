// The title screen: the marching frame and its pace, the two manual flags, the key that ends the
// animation, and a title page taller than the screen.
#include <gtest/gtest.h>

#include "manuals.h"
#include "runs_fixture.h"
#include "pc/cp437.h"
#include "engine/screens/title_screen.h"

namespace orvex::test {
namespace {

// The dash run: two blanks, then eight times four double dashes and two blanks.
const std::string kD = "  ════  ════  ════  ════  ════  ════  ════  ════  ";

struct FrameRows {
    std::string top, row18, row19, bottom;  // columns 13-68
    bool operator<(const FrameRows& o) const { return std::tie(top, row18, row19, bottom) < std::tie(o.top, o.row18, o.row19, o.bottom); }
    bool operator==(const FrameRows& o) const = default;
};

std::string sides(const char* left, const char* right) { return std::string(left) + std::string(54, ' ') + right; }

const FrameRows kFrames[3] = {
    {kD + "════  ", sides("║", "║"), sides("║", "║"), kD + "════  "},
    {"╔═" + kD + "═══╗", sides("║", "║"), sides(" ", " "), "╚═══" + kD + "═╝"},
    {"╔═══" + kD + "═╗", sides(" ", "║"), sides("║", " "), "╚═" + kD + "═══╝"},
};

struct FrameSeen {
    int frame;
    uint64_t at;  // virtual time, ns
};

// Runs the ordinary start with the animation going for a while, noting each frame as it first shows
// at an input point.
std::vector<FrameSeen> watch_animation(EngineRun& r, const std::string& header) {
    r.put_source(garden_source(header));
    std::vector<FrameSeen> seen;
    // Cells read straight from colour video memory: the hook runs at every poll.
    auto text = [](pc::Machine& m, int row, int column, int count) {
        std::string bytes;
        for (int c = column; c < column + count; ++c) bytes += char(m.memory().read8(pc::linear(0xB800, uint16_t(row * 160 + c * 2))));
        return pc::cp437::to_utf8(bytes);
    };
    r.on_input_point = [&](pc::Machine& m) {
        if (text(m, 24, 26, 13) != "Press any key") return;
        const FrameRows now{text(m, 17, 13, 56), text(m, 18, 13, 56), text(m, 19, 13, 56), text(m, 20, 13, 56)};
        for (int f = 0; f < 3; ++f)
            if (now == kFrames[f] && (seen.empty() || seen.back().frame != f)) seen.push_back({f, m.now()});
    };
    EXPECT_EQ(r.run_orvex("", "wait:20 Enter"), 3);
    return seen;
}

TEST(TitleScreen, TheFrameMarchesRoundInThreeStepsAtThePaceTheSnowSettingChooses) {
    struct Case {
        const char* header;
        uint64_t cycle_ms;
    };
    for (const Case c : {Case{"", 270}, Case{"@options snow\n", 60}}) {
        SCOPED_TRACE(c.header);
        EngineRun r;
        const std::vector<FrameSeen> seen = watch_animation(r, c.header);
        ASSERT_GE(seen.size(), 7u);
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].frame, int(i % 3)) << i;
        // One cycle, from frame 1 to frame 1, with a little slack for the drawing and the polls; the
        // first cycle also holds the delay's calibration.
        const uint64_t cycle = (seen[6].at - seen[3].at) / pc::kNanosPerMs;
        EXPECT_GE(cycle, c.cycle_ms - c.cycle_ms / 20);
        EXPECT_LE(cycle, c.cycle_ms + c.cycle_ms / 20);
        // Enter ended the animation; the viewer shows the Main Menu.
        EXPECT_EQ(r.cells(1, 35, 9), "Main Menu");
    }
}

TEST(TitleScreen, AKeyDuringTheAnimationIsConsumed) {
    OrvexRun r;
    r.put_source(garden_source());
    // Down would move the menu cursor to the second link if it reached the viewer.
    EXPECT_EQ(r.run("", "wait:5 Down"), 3);
    r.expect_screen("main_menu", true);
}

// A click ends the animation although the button is down and up again between two of its looks at
// the buttons, and it reaches the viewer no more than a key does.
TEST(TitleScreen, AClickDuringTheAnimationEndsIt) {
    OrvexRun r;
    r.put_source(garden_source());
    EXPECT_EQ(r.run("", "wait:5 click:40,12"), 3);
    r.expect_screen("main_menu");  // the pointer stands on the screen, so only the characters
}

TEST(TitleScreen, PlainWaitShowsNoFrameAndWaitsForAKey) {
    OrvexRun r;
    r.put_source(garden_source("@flags plain-wait\n"));
    EXPECT_EQ(r.run("", ""), 3);
    r.expect_screen("title_plain_wait", true);
    EXPECT_EQ(r.run("", "Enter"), 3);
    r.expect_screen("main_menu", true);
}

TEST(TitleScreen, WithoutEngineLinesTheTitlePageShowsThrough) {
    OrvexRun r;
    r.put_source(garden_source("@flags plain-wait no-engine-lines\n"));
    EXPECT_EQ(r.run("", ""), 3);
    EXPECT_EQ(r.row(21).substr(0, 13), "Title line 21");
    EXPECT_EQ(r.row(22).substr(0, 13), "Title line 22");
    EXPECT_EQ(r.row(22).find("Orvex"), std::string::npos);
}

TEST(TitleScreen, ATallTitlePageStaysOnTheScreen) {
    std::string tall = "@name Tall\n@topic title Tall\n";
    for (int i = 0; i < 40; ++i) tall += "line " + std::to_string(i) + "\n";
    tall += "@topic index Index\n {X|main}\n@topic main Main Menu\n Menu\n";
    EngineRun r;
    r.put_source(tall);
    bool canary_kept = false;
    EXPECT_EQ(r.run_body("", [&](Engine& e) {
        // Canary cells just past the 25 rows of the screen.
        pc::Memory& mem = e.m.memory();
        for (uint16_t i = 0; i < 160; ++i) mem.write8(pc::linear(0xB800, uint16_t(4000 + i)), 0xA5);
        screens::title_screen(e, screens::kTitleReading);
        canary_kept = true;
        for (uint16_t i = 0; i < 160; ++i) canary_kept = canary_kept && mem.read8(pc::linear(0xB800, uint16_t(4000 + i))) == 0xA5;
    }), 0);
    EXPECT_TRUE(canary_kept);
    EXPECT_EQ(r.cells(20, 0, 7), "line 20");
    EXPECT_EQ(r.cells(23, 0, 7), "line 23");
    EXPECT_NE(r.screen.at(24).find("Reading data file. Please wait ..."), std::string::npos);
}

}  // namespace
}  // namespace orvex::test
