// The pop-up session over a program of the PC: refusing modes it cannot show, resuming where the
// user left off, the look-up of the word under the cursor, tall screens, switching manuals, a manual
// that went away, and the window mode of a request block.
#include <gtest/gtest.h>

#include "resident_fixture.h"

namespace orvex::test {
namespace {

// The screen APP.COM READ shows when nothing covers it.
void expect_app_screen(const std::vector<std::string>& screen, int rows, const std::string& word = "") {
    ASSERT_GE(int(screen.size()), rows);
    for (int r = 0; r < rows; ++r) {
        std::string want = ResidentPc::app_row(r);
        if (r == 5) want = std::string(80, ' ');
        if (r == 5 && !word.empty()) want.replace(10, word.size(), word);
        EXPECT_EQ(screen[size_t(r)], want) << "row " << r;
    }
}

TEST(Session, GraphicsAnd40ColumnModesAreRefusedWithOneBeep) {
    for (const char* mode : {"4", "1", "19"}) {
        SCOPED_TRACE(mode);
        ResidentPc pc;
        EXPECT_EQ(pc.run("APP.COM", std::string("MODE ") + mode, "Alt-H Esc"), 0) << pc.fault;
        EXPECT_EQ(pc.bells, 1);
        EXPECT_TRUE(pc.popup_looks().empty()) << "nothing waits for a key in a refused pop-up";
        EXPECT_EQ(pc.segment().resident.popups, 1u);
        EXPECT_EQ(pc::bios::video_state(*pc.m).mode, uint8_t(std::stoi(mode)));
        pc.expect_idle();
    }
}

// The first Alt-H shows the Main Menu at its first link; after F10 on a scrolled page with the
// cursor moved, the next Alt-H shows that page exactly so; the program's screen comes back each time.
TEST(Session, ResumeShowsThePageAsTheUserLeftIt) {
    ResidentPc r;
    r.put_source(garden_source() + "@topic long A long page\n" + [] {
        std::string s;
        for (int i = 0; i < 60; ++i) s += " line " + std::to_string(i) + " {rake|rake} {hoe|hoe}\n";
        return s;
    }());
    EXPECT_EQ(r.run("APP.COM", "READ", "Alt-H Right Down PgDn Down"), 3) << r.fault;
    const std::vector<std::string> before_f10 = r.screen;
    EXPECT_EQ(r.run("APP.COM", "READ", "Alt-H Right Down PgDn Down F10 Alt-H"), 3) << r.fault;
    EXPECT_EQ(r.screen, before_f10);
    EXPECT_EQ(r.run("APP.COM", "READ", "Alt-H"), 3) << r.fault;
    EXPECT_NE(r.screen[1].find("Main Menu"), std::string::npos);
    EXPECT_EQ(r.run("APP.COM", "READ", "Alt-H Right Down PgDn Down F10 Alt-H F9 Esc"), 0) << r.fault;
    expect_app_screen(r.screen, 25);
    EXPECT_EQ(r.app_keys, (std::vector<uint16_t>{0x011B}));
    r.expect_idle();
}

// Alt-L takes the word under the program's cursor: a topic word opens its topic; a blank gives the
// box with two apostrophes, a 30-character word the box with its first 26; the screen comes back.
TEST(Session, AltLLooksUpTheWordUnderTheCursor) {
    struct Case {
        std::string word;
        std::string shown;  // the title of the topic, or the box's line with the word
    };
    const std::string thirty(30, 'W');
    for (const Case& c : {Case{"spade", "The spade"}, Case{"", "''"}, Case{thirty, "'" + std::string(26, 'W') + "'"}}) {
        SCOPED_TRACE(c.word);
        ResidentPc pc;
        EXPECT_EQ(pc.run("APP.COM", "READ " + c.word, "Alt-L"), 3) << pc.fault;
        std::string all;
        for (const std::string& l : pc.screen) all += l + "\n";
        EXPECT_NE(all.find(c.shown), std::string::npos) << all;
        const bool found = c.word == "spade";
        EXPECT_EQ(all.find("Unable to locate") != std::string::npos, !found) << all;
        if (!found) {
            EXPECT_EQ(all.find("'" + std::string(27, 'W')), std::string::npos) << "cut to 26 letters";
        }
        EXPECT_EQ(pc.run("APP.COM", "READ " + c.word, found ? "Alt-L F9 Esc" : "Alt-L Space F9 Esc"), 0) << pc.fault;
        expect_app_screen(pc.screen, 25, c.word);
        pc.expect_idle();
    }
}

// With --lookup-all a word the active manual's index lacks is looked up in the other manuals, by
// Alt-L and by a request alike; the manual that has it is the active one afterwards.
TEST(Session, LookupAllAsksTheOtherManualsToo) {
    const std::string kitchen = "@name Kitchen Tools\n@topic title Kitchen\n{}\n@topic index Index\n {LADLE|ladle}\n"
                                "@topic main Main Menu\n {The ladle|ladle}\n@topic ladle The ladle\n A ladle serves soup.\n";
    for (const bool request : {false, true}) {
        SCOPED_TRACE(request ? "request" : "Alt-L");
        ResidentPc without;
        without.put_source(kitchen, "ZKITCHEN.OX");
        EXPECT_EQ(request ? without.run("OXPOP.COM", "TOPIC ladle", "") : without.run("APP.COM", "READ ladle", "Alt-L"), 3);
        EXPECT_NE(without.screen[0].find("Garden Tools"), std::string::npos) << "the garden manual is the active one";
        EXPECT_EQ(without.screen[1].find("The ladle"), std::string::npos) << without.screen[1];
        ResidentPc pc;
        pc.put_source(kitchen, "ZKITCHEN.OX");
        pc.host_options = {"--lookup-all"};
        EXPECT_EQ(request ? pc.run("OXPOP.COM", "TOPIC ladle", "") : pc.run("APP.COM", "READ ladle", "Alt-L"), 3) << pc.fault;
        EXPECT_NE(pc.screen[1].find("The ladle"), std::string::npos) << pc.screen[1];
        EXPECT_NE(pc.screen[0].find("Kitchen Tools"), std::string::npos) << pc.screen[0];
    }
}

// In a pop-up too, a whole entry in another manual comes before an entry of the active manual that
// the word only begins, and a section under the cursor is looked up with the word.
TEST(Session, AltLTakesAWholeEntryAnywhereAndTheSectionUnderTheCursor) {
    const std::string kitchen = "@name Kitchen Tools\n@topic title Kitchen\n{}\n@topic index Index\n {spa(1)|spa}\n"
                                " {printf(1)|p1}\n {printf(3)|p3}\n@topic main Main Menu\n {The spa|spa}\n"
                                "@topic spa The spa\n A spa.\n@topic p1 Printf one\n x\n@topic p3 Printf three\n x\n";
    struct Case {
        const char* word;
        const char* title;
    };
    for (const Case& c : {Case{"spa", "The spa"}, Case{"spad", "The spade"}, Case{"printf(3)", "Printf three"}}) {
        SCOPED_TRACE(c.word);
        ResidentPc pc;
        pc.put_source(kitchen, "ZKITCHEN.OX");
        pc.host_options = {"--lookup-all"};
        EXPECT_EQ(pc.run("APP.COM", std::string("READ ") + c.word, "Alt-L"), 3) << pc.fault;
        EXPECT_NE(pc.screen[1].find(c.title), std::string::npos) << pc.screen[1];
    }
}

TEST(Session, TallScreensAreSavedAndRestoredWhole) {
    for (const char* rows : {"43", "50"}) {
        SCOPED_TRACE(rows);
        ResidentPc pc;
        pc.host_options = {"--rows", rows};
        const int n = std::stoi(rows);
        EXPECT_EQ(pc.run("APP.COM", "READ", "Alt-H"), 3) << pc.fault;
        EXPECT_EQ(pc.screen[size_t(n - 1)].rfind("╘", 0), 0u) << "the window fills every row";
        EXPECT_EQ(pc.run("APP.COM", "READ", "Alt-H F9 Esc"), 0) << pc.fault;
        expect_app_screen(pc.screen, n);
        pc.expect_idle();
    }
}

TEST(Session, AManualChosenInF6IsOpenedAtTheNextPopUp) {
    ResidentPc pc;
    pc.put_source(garden_source("", "Kitchen Tools"), "KITCHEN.OX");
    EXPECT_EQ(pc.run("APP.COM", "READ", "Alt-H"), 3) << pc.fault;
    const std::string first = pc.screen[0];
    EXPECT_EQ(pc.run("APP.COM", "READ", "Alt-H F6 Down Enter F9 Alt-H"), 3) << pc.fault;
    EXPECT_NE(pc.screen[0], first) << "the second pop-up shows the other manual";
    for (const char* name : {"Garden Tools", "Kitchen Tools"})
        EXPECT_TRUE(first.find(name) != std::string::npos || pc.screen[0].find(name) != std::string::npos) << name;
    EXPECT_EQ(pc.run("APP.COM", "READ", "Alt-H F6 Down Enter F9 Alt-H F9 Esc"), 0) << pc.fault;
    EXPECT_EQ(pc.segment().database.db.database_handle, 0);
    pc.expect_idle();
}

TEST(Session, AManualDeletedSinceInstallationShowsTheFileErrorBox) {
    ResidentPc pc;
    bool deleted = false;
    pc.on_input_point = [&](pc::Machine&, ResidentPc& p) {
        if (!deleted) fs::remove(p.root / "TEST.OX");
        deleted = true;
    };
    EXPECT_EQ(pc.run("APP.COM", "READ", "Alt-H"), 3) << pc.fault;
    std::string all;
    for (const std::string& l : pc.screen) all += l;
    EXPECT_NE(all.find("Problem accessing file."), std::string::npos) << all;
    deleted = false;
    pc.put_source(garden_source());
    EXPECT_EQ(pc.run("APP.COM", "READ", "Alt-H Space Esc"), 0) << pc.fault;
    expect_app_screen(pc.screen, 25);
    EXPECT_EQ(pc.segment().database.db.database_handle, 0);
    EXPECT_EQ(pc.app_keys, (std::vector<uint16_t>{0x011B}));
    pc.expect_idle();
}

TEST(Session, RequestBlockWindowModes) {
    struct Case {
        const char* mode;
        bool upper_half;
    };
    for (const Case c : {Case{"1", true}, Case{"3", false}}) {
        SCOPED_TRACE(c.mode);
        ResidentPc pc;
        EXPECT_EQ(pc.run("OXPOP.COM", std::string("BLOCK - #2 ") + c.mode, ""), 3) << pc.fault;
        EXPECT_NE(pc.screen[1].find("Main Menu"), std::string::npos);
        const bool lower_rows_left = pc.screen[24] == std::string(80, ' ');
        EXPECT_EQ(lower_rows_left, c.upper_half) << "in the upper half the program's rows stay below";
        EXPECT_EQ(pc.segment().viewer.window.window_mode, c.upper_half ? 1 : 0);
    }
}

}  // namespace
}  // namespace orvex::test
