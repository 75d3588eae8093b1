// The Manual Selection Menu: from the viewer (F6 and a click on the manual's name), with one manual
// and with three, the bar and its wrapping, choosing, leaving, and opening a manual by position and by
// name, including a manual that can no longer be read.
#include <gtest/gtest.h>

#include <cstdio>

#include "manuals.h"
#include "runs_fixture.h"
#include "engine/viewer/manual_menu.h"
#include "engine/viewer/window.h"

namespace orvex::test {
namespace {

constexpr int kBarAttr = 0x1E;    // the link colour of the fixture manuals

// The row of manual k (from 1) and the column where the bar starts.
constexpr int item_row(int k) { return 5 + k; }
constexpr int kBarColumn = 20;

void put_three(OrvexRun& r) {
    r.put_source(garden_source("", "Alpha Manual"), "ALPHA.OX");
    r.put_source(garden_source("", "Beta Manual"), "BETA.OX");
    r.put_source(garden_source("", "Gamma Manual"), "GAMMA.OX");
}

int bar_row(const OrvexRun& r) {
    int found = 0;
    for (int k = 1; k <= 7; ++k)
        if (r.attr(item_row(k), kBarColumn) == kBarAttr && r.attr(item_row(k), kBarColumn + 39) == kBarAttr) found = found ? -1 : k;
    return found;
}

TEST(ManualMenu, OneManualShowsTheNoticeAndAnyInputReturns) {
    OrvexRun r;
    r.put_source(garden_source());
    EXPECT_EQ(r.run("", "Enter F6"), 3);
    r.expect_screen("manual_menu_single", true);
    for (const char* input : {"x", "click:40,10", "rclick:2,2"}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(r.run("", std::string("Enter F6 ") + input), 3);
        r.expect_screen("main_menu");  // the pointer's cell differs in the attributes
    }
}

TEST(ManualMenu, ThreeManualsInSevenRowsWithAWrappingBar) {
    OrvexRun r;
    put_three(r);
    EXPECT_EQ(r.run("", "Enter F6"), 3);
    r.expect_screen("manual_menu_three", true);
    struct Case {
        const char* keys;
        int bar;
    };
    const Case cases[] = {
        {"Down", 2}, {"Down Down Down", 1}, {"Up", 3}, {"End", 3}, {"End Home", 1}, {"Space 2", 3}, {"1 8", 2}, {"End 7", 1},
        // The pointer moving over a row moves the bar there.
        {"move:30,8", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(r.run("", std::string("Enter F6 ") + c.keys), 3);
        EXPECT_EQ(bar_row(r), c.bar);
    }
}

TEST(ManualMenu, ChoosingAManualOpensItsMainMenuAndTheBarStaysOnIt) {
    OrvexRun r;
    put_three(r);
    // A click that comes with no move before it takes the row clicked, not the one the bar is on.
    for (const char* choose : {"Down Enter", "move:30,7 click:30,7", "click:30,7"}) {
        SCOPED_TRACE(choose);
        EXPECT_EQ(r.run("", std::string("Enter F6 ") + choose), 3);
        EXPECT_EQ(r.row(0).find("═ Beta Manual ═"), 3u) << r.row(0);
        EXPECT_NE(r.row(1).find(" Main Menu "), std::string::npos);
        EXPECT_EQ(r.run("", std::string("Enter F6 ") + choose + " F6"), 3);
        EXPECT_EQ(bar_row(r), 2);
    }
    // The manual's name in the frame opens the menu as F6 does.
    EXPECT_EQ(r.run("", "Enter F6"), 3);
    const std::vector<std::string> by_key = r.screen;
    EXPECT_EQ(r.run("", "Enter click:5,0"), 3);
    EXPECT_EQ(r.screen, by_key);
}

TEST(ManualMenu, LeavingTheMenuChangesNothing) {
    OrvexRun r;
    put_three(r);
    // From the rake's page, so that the page come back to is not the Main Menu.
    EXPECT_EQ(r.run("", "Enter Enter"), 3);
    const std::vector<std::string> page = r.screen;
    for (const char* leave : {"Esc", "F9", "F10", "rclick:30,7", "click:5,20"}) {
        SCOPED_TRACE(leave);
        EXPECT_EQ(r.run("", std::string("Enter Enter F6 Down ") + leave), 3);
        EXPECT_EQ(r.screen, page);
    }
    // A click inside the box on no manual beeps and keeps the menu open.
    EXPECT_EQ(r.run("", "Enter Enter F6 click:30,11"), 3);
    EXPECT_NE(r.row(4).find("Manual Selection Menu"), std::string::npos);
}

// More than 16 manuals: the box keeps its 16 rows and pages; the bottom border says which page.
TEST(ManualMenu, TwentyManualsArePagedSixteenAtATime) {
    OrvexRun r;
    for (int i = 1; i <= 20; ++i) {
        char file[16], name[24];
        std::snprintf(file, sizeof file, "M%02d.OX", i);
        std::snprintf(name, sizeof name, "Manual %02d", i);
        r.put_source(garden_source("", name), file);
    }
    constexpr int kBottom = item_row(17);
    EXPECT_EQ(r.run("", "Enter F6"), 3);
    EXPECT_NE(r.row(item_row(16)).find("Manual 16"), std::string::npos) << r.row(item_row(16));
    EXPECT_NE(r.row(kBottom).find(" page 1 of 2 ┘"), std::string::npos) << r.row(kBottom);
    struct Case {
        const char* keys;
        const char* first_shown;  // the name on the first row
        int bar;                  // the bar's row on the page
    };
    const Case cases[] = {
        {"End", "Manual 17", 4},     {"Up", "Manual 17", 4},      {"End Down", "Manual 01", 1},
        {"PgDn", "Manual 17", 1},    {"PgDn PgUp", "Manual 01", 1}, {"End 7", "Manual 01", 1},
        {"End Home Up", "Manual 17", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(r.run("", std::string("Enter F6 ") + c.keys), 3);
        EXPECT_NE(r.row(item_row(1)).find(c.first_shown), std::string::npos) << r.row(item_row(1));
        EXPECT_EQ(bar_row(r), c.bar);
    }
    // The second page keeps the box's 16 rows, the last four filled.
    EXPECT_EQ(r.run("", "Enter F6 End"), 3);
    EXPECT_NE(r.row(kBottom).find(" page 2 of 2 ┘"), std::string::npos) << r.row(kBottom);
    EXPECT_EQ(r.row(item_row(5)).find("Manual"), std::string::npos);
    // Enter and a click open the manual shown on that row of the page.
    for (const char* choose : {"End Up Enter", "PgDn click:30,8"}) {
        SCOPED_TRACE(choose);
        EXPECT_EQ(r.run("", std::string("Enter F6 ") + choose), 3);
        EXPECT_NE(r.row(0).find(" Manual 19 "), std::string::npos) << r.row(0);
    }
}

// Runs `body` with the three manuals found and Alpha open, the frame drawn.
void with_three(const std::string& keys, const std::function<void(Engine&, EngineRun&)>& body) {
    EngineRun r;
    r.put_source(garden_source("", "Alpha Manual"), "ALPHA.OX");
    r.put_source(garden_source("", "Beta Manual"), "BETA.OX");
    r.put_source(garden_source("", "Gamma Manual"), "GAMMA.OX");
    EXPECT_EQ(r.run_body(keys, [&](Engine& e) {
        viewer::set_window_mode(e, 0);
        viewer::draw_frame(e);
        body(e, r);
    }), 0);
}

TEST(ManualMenu, ChoosingTheOpenManualStartsAFreshHistoryAtItsMainMenu) {
    with_three("Enter", [](Engine& e, EngineRun&) {
        viewer::ViewerGlobals& v = e.g.viewer;
        v.history_depth = 5;
        const int16_t before = e.g.database.db.database_handle;
        ASSERT_EQ(viewer::manual_menu(e), 1);
        EXPECT_EQ(e.g.database.db.current_manual, 0);
        EXPECT_NE(e.g.database.db.database_handle, before);
        ASSERT_EQ(v.history_depth, 2);
        EXPECT_EQ(v.history[0].topic, -1);
        EXPECT_EQ(v.history[1].topic, 2);
        EXPECT_EQ(v.history[1].first_line, 0);
    });
}

TEST(ManualMenu, OpeningByNameIgnoresCaseAndMovesTheBar) {
    with_three("", [](Engine& e, EngineRun&) {
        EXPECT_EQ(viewer::open_manual_by_name(e, "no such manual"), 0);
        EXPECT_EQ(e.g.database.db.current_manual, 0);
        EXPECT_EQ(e.g.viewer.menu_selection, 1);
        EXPECT_EQ(viewer::open_manual_by_name(e, "gAMMA mANUAL"), 1);
        EXPECT_EQ(e.g.database.db.current_manual, 2);
        EXPECT_EQ(e.g.viewer.menu_selection, 3);
        EXPECT_STREQ(e.g.database.db.manual_name, "Gamma Manual");
    });
}

TEST(ManualMenu, AManualThatCannotBeReadLeavesTheOpenOneInUseAndNoHandleBehind) {
    with_three("", [](Engine& e, EngineRun& r) {
        std::filesystem::remove(r.root / "BETA.OX");
        // More attempts than DOS has handles: a handle left open by any of them would make the last
        // ones fail.
        for (int i = 0; i < 40; ++i) {
            ASSERT_EQ(viewer::open_manual(e, 1), 0) << i;
            ASSERT_EQ(e.g.database.db.current_manual, 0) << i;
            ASSERT_EQ(viewer::open_manual(e, 2), 1) << i;
            ASSERT_EQ(viewer::open_manual(e, 0), 1) << i;
        }
        EXPECT_STREQ(e.g.database.db.manual_name, "Alpha Manual");
        EXPECT_EQ(database::load_page(e, 2), 1);
    });
}

}  // namespace
}  // namespace orvex::test
