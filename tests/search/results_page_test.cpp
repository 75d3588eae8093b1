// The viewer's side of search on fixture manuals: the results page, a hit opened with its line marked
// and GoBack to the results (also across manuals), the / field, the marks of the words and n / N.
#include <gtest/gtest.h>

#include <string>

#include "engine/viewer/search_results.h"
#include "index/update.h"
#include "viewer_fixture.h"
#include "viewer_start.h"

namespace orvex::viewer {
namespace {

constexpr int kTextTop = 3, kInverseAttr = 0x70, kTextAttr = 0x1F;

// Topic 3 holds "gzip" in its title; topic 4 in line 30 of its text; topic 5 nowhere.
std::string tools_source() {
    std::string s =
        "@name Tools\n@topic title Title\n Tools\n@topic index Index\n {GZIP|gz}\n"
        "@topic main Main Menu\n {Gzip|gz}\n {Long|long}\n"
        "@topic gz Gzip compression\n Packs files.\n"
        "@topic long Long page\n";
    for (int i = 0; i < 40; ++i) s += i == 30 ? " line 30: use gzip here\n" : i == 35 ? " gzip once more\n" : " line " + std::to_string(i) + "\n";
    s += "@topic other Other\n Nothing.\n";
    return s;
}

const std::string kOther = "@name Other Manual\n@topic title Title\n Other\n@topic index Index\n {ZEBRA|z}\n"
                           "@topic main Main Menu\n {Zebra|z}\n@topic z Zebras\n Stripes.\n Zebras use no gzip.\n";

struct Search : test::ViewerRun {
    ViewerGlobals viewer;
    explicit Search(bool two_manuals = false) {
        extra_options = {"--no-mouse"};
        put_source(tools_source(), "A.OX");
        if (two_manuals) put_source(kOther, "B.OX");
    }
    void keys(const std::string& words, const std::string& k) {
        run(k, [&](orvex::Engine& e) {
            struct Keep {
                orvex::Engine& e;
                ViewerGlobals& v;
                ~Keep() { v = e.g.viewer; }
            } keep{e, viewer};
            test::ViewerStart start;
            if (!words.empty()) {
                set_search_words(e, words.c_str());
                start.topic = kSearchResults;
            }
            test::start_viewer(e, start);
        });
    }
    std::string row(int r) const { return screen.at(r); }
    bool row_marked(int r) const {
        for (int c = 1; c <= 78; ++c)
            if (attr(r, c) != kInverseAttr) return false;
        return true;
    }
};

TEST(ResultsPage, ListsTheHitsBestFirstAndOpensOneWithItsLineMarked) {
    Search s;
    s.keys("gzip", "");
    EXPECT_NE(s.row(1).find("Search: gzip"), std::string::npos) << s.row(1);
    EXPECT_NE(s.row(3).find(" 2 pages found, the best first."), std::string::npos) << s.row(3);
    // The page named gzip first; then the text hit with its best line.
    EXPECT_EQ(s.cells(5, 1, 34), " Gzip compression  (Tools)        ");
    EXPECT_EQ(s.cells(6, 1, 20), std::string(20, ' '));  // no line of its text holds the word
    EXPECT_EQ(s.cells(7, 1, 24), " Long page  (Tools)     ");
    EXPECT_EQ(s.cells(8, 1, 30), "    line 30: use gzip here    ");
    // The matching word of the line, and each hit a link: the first under the cursor.
    EXPECT_EQ(s.attr(8, 18), kInverseAttr);
    EXPECT_EQ(s.attr(8, 14), kTextAttr);
    EXPECT_EQ(s.viewer.page.link_count, 2);

    Search open;
    open.keys("gzip", "Down Enter");
    EXPECT_NE(open.row(1).find("Long page"), std::string::npos);
    EXPECT_EQ(open.viewer.view.first_line, 19);  // the window kept full: line 30 on row 3 + 11
    EXPECT_TRUE(open.row_marked(kTextTop + 11)) << open.row(kTextTop + 11);
    EXPECT_EQ(open.cells(kTextTop + 11, 1, 9), " line 30:");

    Search back;
    back.keys("gzip", "Down Enter Esc");
    EXPECT_NE(back.row(1).find("Search: gzip"), std::string::npos);
    EXPECT_EQ(back.viewer.view.cursor, back.viewer.page.link_table + 5);  // on the hit left
    Search menu;
    menu.keys("gzip", "Esc");
    EXPECT_NE(menu.row(1).find("Main Menu"), std::string::npos);
}

TEST(ResultsPage, NoMatchAndAnIndexedManualGiveThePagesTheyShould) {
    Search none;
    none.keys("zebra", "Enter + -");
    EXPECT_NE(none.row(3).find(" No page holds all of these words."), std::string::npos) << none.row(3);
    EXPECT_EQ(none.viewer.page.link_count, 0);
    EXPECT_EQ(none.viewer.history_depth, 1);  // Enter, + and - did nothing

    Search indexed;
    oxindex::update_index({(indexed.root / "A.OX").string()});
    indexed.keys("gzip", "");
    EXPECT_EQ(indexed.cells(5, 1, 20), " Gzip compression  (");
    EXPECT_EQ(indexed.cells(8, 1, 30), "    line 30: use gzip here    ");
}

TEST(ResultsPage, AHitInAnotherManualOpensItAndGoBackComesBackThroughIt) {
    Search s(true);
    s.keys("zebras", "Enter");
    EXPECT_NE(s.row(0).find("Other Manual"), std::string::npos) << s.row(0);
    EXPECT_NE(s.row(1).find("Zebras"), std::string::npos);
    Search back(true);
    back.keys("zebras", "Enter Esc");
    EXPECT_NE(back.row(1).find("Search: zebras"), std::string::npos);
    EXPECT_NE(back.row(0).find("Tools"), std::string::npos) << back.row(0);
    Search home(true);
    home.keys("zebras", "Enter Esc Esc");
    EXPECT_NE(home.row(1).find("Main Menu"), std::string::npos);
    EXPECT_NE(home.row(0).find("Tools"), std::string::npos);
}

TEST(ResultsPage, TheSearchFieldAndTheKeysToTheMatches) {
    struct Case {
        const char* keys;
        const char* title;  // on row 1
        const char* words;  // the last search's words afterwards
    };
    for (Case c : {Case{"/ text:gzip Enter", "Search: gzip", "gzip"}, Case{"/ text:gzip Esc", "Main Menu", ""},
                   Case{"/ text:gzx Backspace Backspace text:zip Enter", "Search: gzip", "gzip"},
                   Case{"/ text:gzip Enter Esc / Enter", "Main Menu", ""}}) {
        Search s;
        s.keys("", c.keys);
        EXPECT_NE(s.row(1).find(c.title), std::string::npos) << c.keys << "\n" << s.row(1);
        EXPECT_STREQ(s.viewer.search.words, c.words) << c.keys;
    }
    Search field;
    field.keys("", "/ text:gz");
    EXPECT_EQ(field.cells(kTextTop + 1, 8, 20), "│ Words: gz_        ");

    // n goes to the next line holding a word of the search, N back; at the end a beep and no move.
    struct Move {
        const char* keys;
        uint16_t marked;
    };
    for (Move m : {Move{"Down Enter n", 35}, Move{"Down Enter n N", 30}, Move{"Down Enter n n", 35}}) {
        Search s;
        s.keys("gzip", m.keys);
        EXPECT_TRUE(s.viewer.mark.shown) << m.keys;
        EXPECT_EQ(s.viewer.mark.line, m.marked) << m.keys;
    }
    // On the page found, every word of the search is marked where it stands.
    Search marks;
    marks.keys("gzip", "Down Enter n");
    const int row = kTextTop + 35 - marks.viewer.view.first_line;
    EXPECT_EQ(marks.cells(row, 1, 15), " gzip once more");
    EXPECT_TRUE(marks.row_marked(row));
    const int other = kTextTop + 30 - marks.viewer.view.first_line;
    EXPECT_EQ(marks.attr(other, 18), kInverseAttr);
    EXPECT_EQ(marks.attr(other, 10), kTextAttr);
}

}  // namespace
}  // namespace orvex::viewer
