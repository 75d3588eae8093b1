// A topic opened with a line in view and marked (viewer/line_mark.h): where the page opens, which
// row carries the mark, and that the mark follows scrolling and belongs to that one showing only.
#include <gtest/gtest.h>

#include <string>

#include "engine/viewer/line_mark.h"
#include "viewer_fixture.h"
#include "viewer_start.h"

namespace orvex::viewer {
namespace {

constexpr int kLong = 3, kShort = 4;  // 60 lines "line NN"; 5 lines
constexpr int kTextTop = 3, kTextAttr = 0x1F, kInverseAttr = 0x70;

std::string fixture() {
    std::string s =
        "@name Mark Test\n@topic title Title\n Title\n@topic index Index\n {LONG|long}\n"
        "@topic main Main Menu\n {Long|long}\n {Short|short}\n@topic long Long\n";
    for (int i = 0; i < 60; ++i) s += " line " + std::to_string(i) + "\n";
    s += "@topic short Short\n {Long page|long}\n";
    for (int i = 1; i < 5; ++i) s += " short " + std::to_string(i) + "\n";
    return s;
}

struct Marked : test::ViewerRun {
    uint16_t first_line = 0;
    Marked() {
        extra_options = {"--no-mouse"};
        put_source(fixture());
    }
    void show(int16_t topic, uint16_t line, const std::string& keys, int16_t mark_topic = -1) {
        run(keys, [&](orvex::Engine& e) {
            struct Keep {
                orvex::Engine& e;
                uint16_t& first;
                ~Keep() { first = e.g.viewer.view.first_line; }
            } keep{e, first_line};
            mark_line(e, mark_topic < 0 ? topic : mark_topic, line);
            test::ViewerStart start;
            start.topic = topic;
            test::start_viewer(e, start);
        });
    }
    // The rows whose 78 text cells are all in the inverse colour.
    std::vector<int> marked_rows() const {
        std::vector<int> rows;
        for (int r = kTextTop; r < 24; ++r) {
            bool all = true;
            for (int c = 1; c <= 78; ++c) all = all && attr(r, c) == kInverseAttr;
            if (all) rows.push_back(r);
        }
        return rows;
    }
};

TEST(LineMark, ThePageOpensWithTheLineNearTheTopAndMarked) {
    struct Case {
        int16_t topic;
        uint16_t line;
        uint16_t first_line;  // two lines of context, the window kept full
        int row;
    };
    for (Case c : {Case{kLong, 40, 38, kTextTop + 2}, Case{kLong, 1, 0, kTextTop + 1}, Case{kLong, 58, 39, kTextTop + 19},
                   Case{kLong, 500, 39, kTextTop + 20}, Case{kShort, 3, 0, kTextTop + 3}}) {
        Marked m;
        m.show(c.topic, c.line, "");
        EXPECT_EQ(m.first_line, c.first_line) << c.line;
        EXPECT_EQ(m.marked_rows(), std::vector<int>{c.row}) << c.line;
        if (c.topic == kLong && c.line < 60) {
            EXPECT_EQ(m.cells(c.row, 1, 9), " line " + std::to_string(c.line) + (c.line < 10 ? "  " : " "));
        }
        EXPECT_EQ(m.attr(c.row + (c.row > kTextTop ? -1 : 1), 5), kTextAttr);
    }
}

TEST(LineMark, TheMarkFollowsScrollingAndEndsWithThePage) {
    Marked scrolled;  // no links: Down scrolls one line, PgUp a window
    scrolled.show(kLong, 40, "PgUp PgDn");
    EXPECT_EQ(scrolled.first_line, 38);
    EXPECT_EQ(scrolled.marked_rows(), std::vector<int>{kTextTop + 2});
    Marked one;
    one.show(kLong, 40, "Down");
    EXPECT_EQ(one.marked_rows(), std::vector<int>{kTextTop + 1});

    Marked back;  // the Main Menu, then the long page again: shown afresh, unmarked
    back.show(kLong, 40, "Esc Enter");
    EXPECT_EQ(back.first_line, 0);
    EXPECT_TRUE(back.marked_rows().empty());

    Marked other;  // a mark asked for another topic than the one shown is dropped
    other.show(kShort, 3, "Enter", kLong);
    EXPECT_EQ(other.first_line, 0);
    EXPECT_TRUE(other.marked_rows().empty());
}

TEST(LineMark, MovingTheMarkScrollsOnlyWhenTheLineIsOutOfView) {
    struct Case {
        uint16_t to;
        bool scrolled;
        uint16_t first_line;
        int row;
    };
    for (Case c : {Case{45, false, 38, kTextTop + 7}, Case{10, true, 8, kTextTop + 2}}) {
        Marked m;
        bool scrolled = false;
        m.run("", [&](orvex::Engine& e) {
            mark_line(e, kLong, 40);
            test::ViewerStart start;
            start.topic = kLong;
            e.g.viewer.view.first_line = 0;
            struct Move {
                orvex::Engine& e;
                Case c;
                bool& scrolled;
                uint16_t& first;
                ~Move() {
                    scrolled = move_mark(e, c.to);
                    first = e.g.viewer.view.first_line;
                }
            } move{e, c, scrolled, m.first_line};
            test::start_viewer(e, start);
        });
        EXPECT_EQ(scrolled, c.scrolled) << c.to;
        EXPECT_EQ(m.first_line, c.first_line) << c.to;
        EXPECT_EQ(m.marked_rows(), std::vector<int>{c.row}) << c.to;
    }
}

}  // namespace
}  // namespace orvex::viewer
