// The Option Menu and its colour screen in whole ORVEX.EXE runs: dropping and keeping edits, black and
// white, the value wraps, the 8-colour items, blink, the ColourSet formulas, and the setup record read
// back from the database file after saves on colour and monochrome adapters and to a read-only file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "menus_fixture.h"

namespace orvex::screens {
namespace {

using test::MenuRun;

const std::string kMono = "@mono 07 70 0F 70 07 0F 01 00\n";

std::string manual(const std::string& colour = "10 70 1E 70 17 1B 1A 00") {
    return "@name Option Test\n" + kMono + "@colour " + colour + "\n" +
           "@topic title Title\n x\n@topic index Index\n x\n@topic main Main Menu\n"
           " {First|other} text\n {Second|other} text\n@topic other Other\n x\n";
}

// The 20 bytes of the setup record in a database file: found by the two stored sets as compiled.
std::string setup_record(const std::string& file, const std::string& sets) {
    const size_t at = file.find(sets);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? "" : file.substr(at, 20);
}

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += char(v);
    return s;
}

const std::string kMonoSet = bytes({0x07, 0x70, 0x0F, 0x70, 0x07, 0x0F, 0x01, 0x00});
const std::string kColourSet = bytes({0x10, 0x70, 0x1E, 0x70, 0x17, 0x1B, 0x1A, 0x00});

// The colour marker "[•]" stands under colour v at column 8 + 4v; its bullet one column further.
int marked_colour(const MenuRun& run) {
    for (int v = 0; v < 16; ++v)
        if (run.cells(6, 9 + 4 * v, 1) == "•") return v;
    return -1;
}

TEST(OptionMenu, EscInTheColourScreenDropsEveryEditTogglesIncluded) {
    MenuRun kept, dropped;
    kept.put_source(manual());
    dropped.put_source(manual());
    // Snow control on, then the colour screen; Enter there keeps the edits, Esc drops them.
    kept.run_orvex("F7 Down Space Home Enter Right Enter");
    EXPECT_EQ(kept.cells(8, 46, 6), "[yes] ");
    dropped.run_orvex("F7 Down Space Home Enter Right Esc F7");
    EXPECT_EQ(dropped.cells(8, 46, 6), "[no]  ");
    EXPECT_EQ(dropped.cells(4, 24, 30), "│         Option Menu        │");
}

TEST(OptionMenu, LeavingWithoutApplyingChangesNothing) {
    MenuRun base;
    base.put_source(manual());
    base.run_orvex("");
    for (const char* keys : {"F7 Enter Right Enter Esc", "F7 Enter Right Enter Down Down Down Down Down Enter", "F7 F9", "F7 click:1,1"}) {
        SCOPED_TRACE(keys);
        MenuRun run;
        run.put_source(manual());
        run.run_orvex(keys);
        EXPECT_EQ(run.screen, base.screen);
        EXPECT_EQ(run.attr(4, 5), base.attr(4, 5));
        EXPECT_EQ(run.attr(3, 12), base.attr(3, 12));
    }
}

// A click with no move before it acts on the line clicked, not on the highlighted one.
TEST(OptionMenu, AClickWithNoMoveBeforeItTakesTheLineClicked) {
    MenuRun toggled, colours;
    toggled.put_source(manual());
    colours.put_source(manual());
    toggled.run_orvex("F7 click:30,10");  // "disable paging zoom"
    EXPECT_EQ(toggled.cells(10, 46, 6), "[yes] ");
    EXPECT_EQ(toggled.cells(6, 26, 26), "      select colors       ");
    EXPECT_EQ(toggled.attr(10, 40), 0x0F);
    EXPECT_EQ(toggled.attr(8, 40), 0x70);
    colours.run_orvex("F7 Down click:30,6");  // "select colors" from the second line
    EXPECT_EQ(colours.cells(23, 5, 16), "[Enter=continue]");
}

// On a 24-row screen the colour screen leaves out the blank line above its buttons: the button line
// is on row 22, the box closes on row 23, and the buttons are clicked where they are shown.
TEST(OptionMenu, TheColourScreenFitsTwentyFourRows) {
    MenuRun shown, cancelled;
    for (MenuRun* run : {&shown, &cancelled}) {
        run->options = {"--rows", "24"};
        run->put_source(manual());
    }
    shown.run_orvex("F7 Enter");
    ASSERT_EQ(shown.screen.size(), 24u);
    EXPECT_EQ(shown.cells(22, 5, 16), "[Enter=continue]");
    EXPECT_EQ(shown.cells(23, 3, 1), "└");
    EXPECT_EQ(shown.cells(21, 38, 4), "╘═ M");
    EXPECT_EQ(shown.attr(22, 5), 0x0F);
    cancelled.run_orvex("F7 Enter Right click:25,22 F7");  // [Esc=cancel], then the menu again
    EXPECT_EQ(cancelled.cells(4, 24, 30), "│         Option Menu        │");
    EXPECT_EQ(cancelled.cells(8, 46, 6), "[no]  ");
}

TEST(OptionMenu, BlackAndWhiteKeepsTheHyperlinksBlink) {
    MenuRun run;
    run.put_source(manual("10 70 9E 70 17 9B 9A 00"));  // hyperlink and hilites blink
    run.run_orvex("F7 Enter F1 Enter End Up Enter");     // black and white, then "use setup for this session"
    EXPECT_EQ(run.attr(4, 3), 0x8F);   // the second link: bright white, still blinking
    EXPECT_EQ(run.attr(3, 3), 0x70);   // the cursor: black on white, its blink cleared
    EXPECT_EQ(run.attr(4, 12), 0x07);  // text
}

TEST(OptionMenu, ValuesWrapAtTheItemsHighestValue) {
    // Background 1 (an 8-colour item) and text 0 (16 colours).
    struct Case {
        const char* keys;
        int colour;
    } cases[] = {
        {"Left", 0}, {"Left Left", 7}, {"Left Left Right", 0}, {"4 4", 7},
        {"Down Down Left", 15}, {"Down Down Left Right", 0}, {"Down Down 6 6", 2},
        {"End", 0},  // the cursor foreground of 70h
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuRun run;
        run.put_source(manual(std::string("10 70 1E 70 17 1B 1A 00")));
        run.run_orvex(std::string("F7 Enter ") + c.keys);
        EXPECT_EQ(marked_colour(run), c.colour);
    }
}

TEST(OptionMenu, BrightColoursDisappearOnEightColourItems) {
    MenuRun run;
    run.put_source(manual());
    run.run_orvex("F7 Enter click:49,6");  // the marker of colour 10 on the background item
    EXPECT_EQ(run.bells, 1);
    EXPECT_EQ(marked_colour(run), 1);
    for (int k = 8; k < 16; ++k) EXPECT_EQ(run.attr(6, 8 + 4 * k), 0x00) << "colour " << k;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(run.attr(6, 8 + 4 * k), 0x0F) << "colour " << k;

    MenuRun text;
    text.put_source(manual());
    text.run_orvex("F7 Enter Down Down click:49,6");  // the text item takes colour 10
    EXPECT_EQ(text.bells, 0);
    EXPECT_EQ(marked_colour(text), 10);
    EXPECT_EQ(text.attr(6, 8 + 4 * 12), 0x0F);
}

TEST(OptionMenu, F2BeepsWhereBlinkingIsNotAllowed) {
    MenuRun background, link;
    background.put_source(manual());
    link.put_source(manual());
    background.run_orvex("F7 Enter F2");
    EXPECT_EQ(background.bells, 1);
    EXPECT_EQ(background.attr(23, 54), 0x00);  // the button is hidden
    link.run_orvex("F7 Enter Down Down Down F2");
    EXPECT_EQ(link.bells, 0);
    EXPECT_EQ(link.attr(23, 54), 0x0F);
    EXPECT_EQ(link.attr(15, 60), 0x9E);  // the example's hyperlink now blinks
}

TEST(OptionMenu, SpaceOnAnActionLineOnlyBeeps) {
    MenuRun run;
    run.put_source(manual());
    run.run_orvex("F7 Space End Space");
    EXPECT_EQ(run.bells, 2);
    EXPECT_TRUE(run.screen_has("Option Menu"));
}

TEST(SetupSave, TheRecordForThePresentAdapter) {
    struct Case {
        const char* adapter;
        std::string record;
    } cases[] = {
        // Text 14 on background 1: the inverse is 1 on 6, without the text's intensity; snow on.
        {"vga", kMonoSet + bytes({0x1E, 0x61, 0x1E, 0x70, 0x00, 0x1B, 0x1A, 0x00}) + bytes({0x01, 0x00, 0x00, 0x00})},
        // On a monochrome adapter the same keys edit the monochrome set; the colour set stays.
        {"mda", bytes({0x0E, 0x60, 0x0F, 0x70, 0x70, 0x0F, 0x01, 0x00}) + kColourSet + bytes({0x01, 0x00, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        MenuRun run;
        run.put_source(manual());
        run.options = {"--adapter", c.adapter};
        // Snow on; the text foreground to 14 (from 0 on colour, from 7 on mono); the overscan one down.
        std::string keys = "F7 Down Space Home Enter Down Down";
        int steps = std::string(c.adapter) == "vga" ? 14 : 7;  // colour: 0 -> 14; mono: 7 -> 14
        for (int i = 0; i < steps; ++i) keys += " Right";
        keys += " Up Left Enter End Enter";  // overscan from 1 to 0 (colour) or from 0 round to 7 (mono)
        EXPECT_EQ(run.run_orvex(keys), host::kExitInputRanOut);
        EXPECT_EQ(run.bells, 0);
        const std::string file = run.file("TEST.OX");
        std::string want = c.record;
        EXPECT_EQ(setup_record(file, std::string(c.adapter) == "vga" ? kMonoSet : want.substr(0, 8) + kColourSet), want);
    }
}

TEST(SetupSave, TheNextStartShowsTheSavedColours) {
    MenuRun run;
    run.put_source(manual());
    run.run_orvex("F7 Enter Right Enter End Enter");  // background 1 -> 2, saved
    EXPECT_EQ(run.attr(4, 12), 0x20);
    run.run_orvex("");
    EXPECT_EQ(run.attr(4, 12), 0x20);
    EXPECT_EQ(run.attr(4, 3), 0x2E);
}

TEST(SetupSave, AReadOnlyFileBeepsKeepsTheColoursAndStaysUnchanged) {
    MenuRun run;
    run.put_source(manual());
    const std::string before = run.file("TEST.OX");
    std::filesystem::permissions(run.path("TEST.OX"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    run.run_orvex("F7 Enter Right Enter End Enter Down");
    EXPECT_EQ(run.bells, 1);
    EXPECT_EQ(run.attr(4, 12), 0x20);  // the applied colours stay
    EXPECT_EQ(run.file("TEST.OX"), before);
    EXPECT_EQ(run.cells(4, 2, 11), "Second text");  // and the page reads go on
}

TEST(SetupSave, AWriteProtectedDiskLeavesTheFileAsItWas) {
    for (const char* version : {"5.0", "2.11"}) {
        SCOPED_TRACE(version);
        MenuRun run;
        run.put_source(manual());
        const std::string before = run.file("TEST.OX");
        run.options = {"--fault", "C:writeprotect", "--dos-version", version};
        run.run_orvex("F7 Enter Right Enter End Enter c c c Down");
        EXPECT_EQ(run.file("TEST.OX"), before);
        EXPECT_GE(run.bells, 2);  // the box, then the failed save
        EXPECT_EQ(run.attr(4, 12), 0x20);
    }
}

}  // namespace
}  // namespace orvex::screens
