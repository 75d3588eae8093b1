// The about box: its layouts with and without the manual's leading text, long lines and names, and
// the box over the viewer from F8.
#include <gtest/gtest.h>

#include "manuals.h"
#include "runs_fixture.h"
#include "engine/screens/about.h"

namespace orvex::test {
namespace {

// Runs about_box on a manual with `header`; the script runs out while the box waits.
EngineRun& show_about(EngineRun& r, const std::string& header, const std::string& name = "Garden Tools") {
    r.put_source(garden_source(header, name));
    EXPECT_EQ(r.run_body("", [](Engine& e) { screens::about_box(e); }), 3);
    return r;
}

// The text between the frame's bars on `row` (columns 16-63), and the frame character at column 15.
std::string inside(const EngineRun& r, int row) { return r.cells(row, 16, 48); }
std::string bar(const EngineRun& r, int row) { return r.cells(row, 15, 1); }

std::string centred(const std::string& text, size_t width = 47) {
    const size_t before = (width - text.size()) / 2;
    return std::string(before, ' ') + text + std::string(width - text.size() - before, ' ');
}

TEST(AboutBox, FromTheViewer) {
    OrvexRun r;
    r.put_source(garden_source());
    EXPECT_EQ(r.run("", "Enter F8"), 3);
    r.expect_screen("about_box", true);
    // Any key closes it and the page comes back.
    EXPECT_EQ(r.run("", "Enter F8 x"), 3);
    r.expect_screen("main_menu", true);
}

TEST(AboutBox, TheNameAloneStandsOnTheMiddleOfThreeRows) {
    for (const char* header : {"", "@flags show-leading\n@leading\n@end\n"}) {
        SCOPED_TRACE(header);
        EngineRun r;
        show_about(r, header);
        EXPECT_EQ(bar(r, 5), "╔");
        EXPECT_EQ(inside(r, 6), std::string(48, ' '));
        EXPECT_EQ(inside(r, 7), " " + centred("Garden Tools"));
        EXPECT_EQ(inside(r, 8), std::string(48, ' '));
        EXPECT_EQ(bar(r, 9), "╟");
        EXPECT_EQ(bar(r, 14), "╚");
        EXPECT_EQ(r.cells(15, 13, 54), std::string(54, ' '));
        // The box is in the cursor colour without blink.
        EXPECT_EQ(r.attr(10, 40), 0x70);
    }
}

TEST(AboutBox, LeadingTextLinesFollowTheName) {
    EngineRun r;
    show_about(r, "@flags show-leading\n@leading\nFirst note\nSecond note\n@end\n");
    EXPECT_EQ(inside(r, 6), " " + centred("Garden Tools"));
    EXPECT_EQ(inside(r, 7), " " + centred("First note"));
    EXPECT_EQ(inside(r, 8), " " + centred("Second note"));
    EXPECT_EQ(bar(r, 9), "╟");
    EXPECT_EQ(bar(r, 14), "╚");
}

TEST(AboutBox, LongLinesSplitAtSeventyAndOnlyFiveLinesShow) {
    const std::string hundred = std::string(70, 'a') + std::string(30, 'b');
    EngineRun r;
    show_about(r, "@flags show-leading\n@leading\n" + hundred + "\nthree\nfour\nfive\nsix\n@end\n");
    EXPECT_EQ(inside(r, 7), " " + std::string(44, 'a') + "...");
    EXPECT_EQ(inside(r, 8), " " + centred(std::string(30, 'b')));
    EXPECT_EQ(inside(r, 9), " " + centred("three"));
    EXPECT_EQ(inside(r, 11), " " + centred("five"));
    EXPECT_EQ(bar(r, 12), "╟");
    EXPECT_EQ(bar(r, 17), "╚");
    EXPECT_EQ(r.cells(18, 13, 54), std::string(54, ' '));
}

TEST(AboutBox, ALongNameIsCut) {
    const std::string name(47, 'N');
    EngineRun r;
    show_about(r, "", name);
    EXPECT_EQ(inside(r, 7), " " + std::string(44, 'N') + "...");
}

TEST(AboutBox, TextLinesEndAtTheEndMarkAndLoseTheirCarriageReturn) {
    EngineRun r;
    r.put_source(garden_source("@flags show-leading\n@leading\none\ntwo{noeol}\n@end\n"));
    std::vector<std::pair<uint16_t, std::string>> got;
    EXPECT_EQ(r.run_body("", [&](Engine& e) {
        char buffer[screens::kAboutBufferSize];
        for (uint16_t n = 0; n <= 6; ++n) {
            const uint16_t ok = screens::about_text_line(e, buffer, n);
            got.emplace_back(ok, ok ? buffer : "");
        }
    }), 0);
    const std::vector<std::pair<uint16_t, std::string>> want{{1, "Garden Tools"}, {1, "one"}, {1, "two"}, {0, ""},
                                                             {0, ""}, {0, ""}, {0, ""}};
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace orvex::test
