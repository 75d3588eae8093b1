// The viewer end to end on a fixture manual (viewer_screen_fixture.h): scrolling and the hyperlink
// cursor, paging, and leaving pages through the history.
#include <gtest/gtest.h>

#include "engine/database/page_record.h"
#include "engine/viewer/cursor.h"
#include "viewer_screen_fixture.h"

namespace orvex::viewer {
namespace {

TEST(ViewerCursor, WithoutLinksEveryArrowScrollsAndEnterDoesNothing) {
    Viewer v;
    v.keys("Down Down Enter Down Right Right Down Enter Up");
    EXPECT_EQ(v.o.viewer.view.cursor, 0);
    EXPECT_EQ(v.o.viewer.view.first_line, 3);
    EXPECT_EQ(v.o.viewer.history_depth, 2);  // Enter left nothing
    Viewer w;
    w.keys("Down Down Enter Down Down Left");
    EXPECT_EQ(w.o.viewer.view.first_line, 1);
}

// The links page: X (line 0, column 10), L and R (line 1, columns 6 and 14), Y (line 2, column 10),
// Far (line 23) and 26 lines in all.
TEST(ViewerCursor, TiesGoLeftDownAndRightUp) {
    Viewer v;
    v.keys("Down Down Down Enter Down");
    const Outcome& o = v.o;
    EXPECT_EQ(o.viewer.view.cursor, o.viewer.page.link_table + 4);  // L
    Viewer w;
    w.keys("Down Down Down Enter Down Down Up");
    EXPECT_EQ(w.o.viewer.view.cursor, w.o.viewer.page.link_table + 8);  // R
    EXPECT_EQ(w.attr(4, 14), 0x70);  // R in cursor_attr
    EXPECT_EQ(w.attr(4, 6), 0x1E);   // L in link_attr
}

TEST(ViewerCursor, DownTowardsALinkThreeLinesBelowTheWindowScrollsLineByLine) {
    struct Step {
        const char* keys;
        int first_line;
        int cursor_index;  // in the link table
    };
    const std::vector<Step> steps = {
        {"Down Down Down Enter Down Down Down", 1, 3},
        {"Down Down Down Enter Down Down Down Down", 2, 3},
        {"Down Down Down Enter Down Down Down Down Down", 3, 4},
        // Far is the last link: Right scrolls and keeps it.
        {"Down Down Down Enter Down Down Down Down Down Right", 4, 4},
        {"Down Down Down Enter Down Down Down Down Down Right Right", 5, 4},
    };
    for (const Step& s : steps) {
        Viewer v;
        v.keys(s.keys);
        EXPECT_EQ(v.o.viewer.view.first_line, s.first_line) << s.keys;
        EXPECT_EQ(v.o.viewer.view.cursor, v.o.viewer.page.link_table + 4 * s.cursor_index) << s.keys;
    }
}

TEST(ViewerCursor, ColumnSearchAndItsFallback) {
    struct Step {
        const char* keys;
        int cursor_index;  // A B C D E F
        int wanted;
    };
    const std::string to_columns = "Down Down Down Down Enter ";
    const std::vector<Step> steps = {
        {"", 0, 1},
        {"Down", 3, 1},           // passes C, exact D
        {"Down Down", 4, 40},     // no exact match: the nearest of the next line
        {"Down Down Down", 5, 50},
        {"Down Down Down Up", 4, 40},
    };
    for (const Step& s : steps) {
        Viewer v;
        v.keys(to_columns + s.keys);
        EXPECT_TRUE(v.o.viewer.page.column_search);
        EXPECT_EQ(v.o.viewer.view.cursor, v.o.viewer.page.link_table + 4 * s.cursor_index) << s.keys;
        EXPECT_EQ(v.o.viewer.view.wanted_column, s.wanted) << s.keys;
    }
}

TEST(ViewerCursor, PgDnOnTheLastScreenChangesNoTextAndTakesTheLastVisibleLink) {
    Viewer once, twice;
    once.keys("Down Down Down Enter PgDn");
    twice.keys("Down Down Down Enter PgDn Home PgDn");
    EXPECT_EQ(once.o.viewer.view.first_line, 5);
    EXPECT_EQ(twice.o.viewer.view.first_line, 5);
    EXPECT_EQ(once.screen, twice.screen);
    EXPECT_EQ(twice.o.viewer.view.cursor, twice.o.viewer.page.last_link);
}

TEST(ViewerPages, EscOnTheMainMenu) {
    Viewer ordinary;
    EXPECT_EQ(ordinary.keys("Esc Backspace"), 3);
    EXPECT_EQ(ordinary.o.result, 99);
    EXPECT_EQ(ordinary.out, "");
    Viewer resident;
    resident.start.resident = true;
    EXPECT_EQ(resident.keys("Esc"), 0);
    EXPECT_EQ(resident.o.result, kCommandExit);
    EXPECT_EQ(resident.o.viewer.history_depth, 1);
}

TEST(ViewerPages, GoBackToTheExitEntryShowsTheMainMenuInTheOrdinaryRun) {
    // "-" on the Main Menu shows the index with no history entry; GoBack from there meets the exit
    // entry. The ordinary run shows the Main Menu afresh and stays; /E and the resident runs end.
    struct Case {
        bool resident, exit_after_lookup;
        const char* keys;
        int16_t result;  // 99: the script ran out with the viewer still up
    };
    for (Case c : {Case{false, false, "- Esc", 99}, Case{false, false, "- Backspace Esc Down Enter Esc", 99},
                   Case{true, false, "- Esc", kCommandExit}, Case{false, true, "- Esc", kCommandExit}}) {
        Viewer v;
        v.start.resident = c.resident;
        v.start.exit_after_lookup = c.exit_after_lookup;
        v.keys(c.keys);
        EXPECT_EQ(v.o.result, c.result) << c.keys;
        if (c.result != 99) continue;
        EXPECT_NE(v.screen[1].find("Main Menu"), std::string::npos) << c.keys << "\n" << v.screen[1];
        EXPECT_EQ(v.o.viewer.history_depth, 1) << c.keys;
        EXPECT_EQ(v.o.viewer.history[0].topic, kCommandExit) << c.keys;
    }
}

TEST(ViewerPages, SequentialPagingAtTheEnds) {
    Viewer last;
    last.start.topic = kLastTopic;
    last.keys("PgDn + +");
    EXPECT_EQ(last.o.viewer.history_depth, 1);
    EXPECT_NE(last.screen[1].find("Chain 9"), std::string::npos);
    Viewer first;
    first.keys("-");
    EXPECT_EQ(first.o.viewer.history_depth, 1);
    EXPECT_NE(first.screen[1].find("Index"), std::string::npos);
    Viewer next;
    next.keys("Down Enter + =");
    EXPECT_EQ(next.o.viewer.history_depth, 4);
    EXPECT_NE(next.screen[1].find("Links"), std::string::npos);
    EXPECT_EQ(next.o.viewer.history[3].topic, kNoLinks);
    EXPECT_EQ(next.o.viewer.history[3].transition[0], kTransitionSweep);
    EXPECT_EQ(next.o.viewer.history[3].transition[1], kSweepRightToLeft);
}

TEST(ViewerPages, ALinkToItsOwnPageDoesNothing) {
    Viewer v;
    v.keys("Down Down Down Down Down Enter");
    EXPECT_EQ(v.o.viewer.history_depth, 1);
    EXPECT_EQ(v.o.viewer.view.cursor, v.o.viewer.page.link_table + 4 * 5);
}

TEST(ViewerPages, LongLinesAreCutWhenDrawnAndWhenScrolledIn) {
    Viewer v;
    v.keys("Down Down Down Down Down Down Enter Down");
    EXPECT_EQ(v.o.viewer.view.first_line, 1);
    expect_golden(v.screen, "long_lines");
    EXPECT_EQ(v.cells(23, 1, 79), std::string(78, 'M') + "│");
    Viewer top;
    top.keys("Down Down Down Down Down Down Enter");
    EXPECT_EQ(top.cells(3, 1, 79), std::string(78, 'L') + "│");
}

TEST(ViewerHistory, NineLinksInARow) {
    std::string keys = "Down Down Down Down Down Down Down";  // the Chain link
    for (int i = 0; i < 9; ++i) keys += " Enter";
    Viewer v;
    v.keys(keys);
    const ViewerGlobals& h = v.o.viewer;
    ASSERT_EQ(h.history_depth, 8);
    EXPECT_EQ(h.history[0].topic, kCommandExit);
    EXPECT_EQ(h.history[1].topic, kMainMenuTopic);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(h.history[i].topic, kChain1 + i) << i;  // c3 to c8
    EXPECT_NE(v.screen[1].find("Chain 9"), std::string::npos);
    // GoBack walks the six pages back, then the Main Menu with the cursor on the link followed.
    Viewer back;
    back.keys(keys + " Esc Esc Esc Esc Esc Esc Esc Esc");
    EXPECT_EQ(back.o.viewer.history_depth, 1);
    EXPECT_NE(back.screen[1].find("Main Menu"), std::string::npos);
    EXPECT_EQ(back.o.viewer.view.cursor, back.o.viewer.page.link_table + 4 * 7);
    EXPECT_EQ(back.attr(10, 1), 0x70);
    Viewer out;
    EXPECT_EQ(out.keys(keys + " Esc Esc Esc Esc Esc Esc Esc F9"), 0);
    EXPECT_EQ(out.o.result, kCommandExit);
}

TEST(ViewerHistory, ALinkWithTargetBackReturnsToTheLinkingPage) {
    Viewer v;
    v.keys("Down Down Down Enter Down Down Down Down Down Right Right Enter Enter");
    EXPECT_NE(v.screen[1].find("Links"), std::string::npos);
    EXPECT_EQ(v.o.viewer.view.first_line, 5);
    EXPECT_EQ(v.o.viewer.view.cursor, v.o.viewer.page.last_link);
    EXPECT_EQ(v.o.viewer.history_depth, 2);
}

TEST(ViewerHistory, ARestoredEntryIsPulledBackWhenTheWindowGrew) {
    Viewer v;
    v.start.window_mode = kWindowUpper;
    v.keys("Down Down Down Enter Ctrl-End End Enter F5 F5 Esc");
    EXPECT_EQ(v.o.viewer.window.window_mode, kWindowFull);
    EXPECT_EQ(v.o.viewer.view.first_line, 5);
    EXPECT_EQ(v.cells(3, 2, 8), "filler 5");
    EXPECT_EQ(v.o.viewer.view.cursor, v.o.viewer.page.last_link);
}

// F1 (the function menu) and F7 (the Option Menu) left with Esc, F6 with one manual shows its notice
// and F8 the about box, each until a key.
TEST(ViewerHistory, MenusReturnToThePageWhereItWasLeft) {
    Viewer v;
    v.keys("Down Down Enter PgDn F1 Esc F7 Esc F6 Enter F8 Enter");
    EXPECT_NE(v.screen[1].find("No links"), std::string::npos);
    EXPECT_EQ(v.o.viewer.view.first_line, 9);
    EXPECT_EQ(v.o.viewer.history_depth, 2);
}

// Watches the page-change effects on the two full pages: at every input point, whether the text
// rows below the link line hold some of their letters and some blanks, and if so whether the window's
// left end or its right end is wholly blank already (a sweep) or neither or both (a zoom). While a menu's box is up
// (the function menu's, the Option Menu's or the Manual Selection Menu's) nothing is logged.
//
// The menus close by drawing the frame, which blanks the window, so the effect that brings the page
// back runs over blanks and cannot be seen. With `probe` set, the first time the window is seen blank
// in its frame after a box, the full page's letters are written into it, so that the effect running

}  // namespace
}  // namespace orvex::viewer
