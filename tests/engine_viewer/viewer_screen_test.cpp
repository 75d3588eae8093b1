// The viewer end to end on a fixture manual: the frame and its marks, the window sizes, scrolling and
// the hyperlink cursor, leaving pages through the history, the page-change effects and the mouse.
// Screens are compared with stored expectations in golden/ (ORVEX_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/database/page_record.h"
#include "engine/viewer/cursor.h"
#include "viewer_fixture.h"
#include "viewer_start.h"

namespace orvex::viewer {
namespace {

using test::ViewerRun;
using test::ViewerStart;

std::string lines_of(const std::string& prefix, int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += " " + prefix + " " + std::to_string(i) + "\n";
    return s;
}

// Topics: 3 exact (21 lines), 4 onemore (22), 5 nolinks (30), 6 links, 7 columns, 8 long, 9 backpage,
// 10 full and 11 full2 (21 lines of 78 letters, the first a link to c1), 12-20 the chain c1-c9, the
// last topic.
std::string fixture_source(const std::string& header = "") {
    std::string s =
        "@name Viewer Test\n" + header +
        "@topic title Title\n Title page\n"
        "@topic index Index\n {EXACT|exact}\n"
        "@topic main Main Menu\n"
        " {Exact page|exact}\n"
        " {One more|onemore}\n"
        " {No links|nolinks}\n"
        " {Links|links}\n"
        " {Columns|columns}\n"
        " {Myself|main}\n"
        " {Long lines|long}\n"
        " {Chain|c1}\n"
        " {Full|full}\n"
        "@topic exact Exact\n" + lines_of("exact", 0, 20) +
        "@topic onemore One more\n" + lines_of("more", 0, 21) +
        "@topic nolinks No links\n" + lines_of("plain", 0, 29) +
        "@topic links Links\n"
        "          {X|main}\n"
        "      {L|main}       {R|main}\n"
        "          {Y|main}\n" + lines_of("filler", 3, 22) +
        " {Far|backpage}\n" + lines_of("after", 24, 25) +
        "@topic columns Columns\n"
        "@column-search\n"
        " {A|main}                            {B|main}\n"
        "     {C|main}\n"
        " {D|main}\n"
        "                                        {E|main}\n"
        "                                                  {F|main}\n"
        "@topic long Long\n" + std::string(78, 'L') + "\n" + lines_of("long", 1, 20) + std::string(78, 'M') + "\n" +
        lines_of("long", 22, 25) +
        "@topic backpage Back page\n {Go back|back}\n";
    for (const char* full : {"full", "full2"}) {
        s += "@topic " + std::string(full) + " Full\n{" + std::string(64, 'a') + "|c1}" + std::string(14, 'a') + "\n";
        for (int i = 1; i < 21; ++i) s += std::string(78, char('a' + i)) + "\n";
    }
    for (int i = 1; i <= 9; ++i)
        s += "@topic c" + std::to_string(i) + " Chain " + std::to_string(i) + "\n {Next|c" + std::to_string(i < 9 ? i + 1 : 1) + "}\n";
    return s;
}

[[maybe_unused]] constexpr int kExact = 3, kOneMore = 4, kNoLinks = 5, kLinks = 6, kColumns = 7, kLong = 8, kBackPage = 9, kFull = 10;
constexpr int kChain1 = 12, kLastTopic = 20;

std::vector<uint8_t> fixture_bytes(const std::string& header = "") {
    std::vector<uint8_t> b = test::compile(fixture_source(header));
    // The long page's two 78-character lines become 90 characters (a run the compiler would refuse).
    int patched = 0;
    for (size_t i = 0; i + 2 < b.size(); ++i)
        if (b[i] == 0x01 && b[i + 1] == 78 && (b[i + 2] == 'L' || b[i + 2] == 'M')) b[i + 1] = 90, ++patched;
    EXPECT_EQ(patched, 2);
    return b;
}

std::string golden_path(const std::string& name) {
    return std::string(std::getenv("ORVEX_SOURCE") ? std::getenv("ORVEX_SOURCE") : "/work/main") +
           "/tests/engine_viewer/golden/" + name + ".txt";
}

std::string joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += r + "\n";
    return s;
}

void expect_golden(const std::vector<std::string>& rows, const std::string& name) {
    const std::string path = golden_path(name);
    if (std::getenv("ORVEX_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << joined(rows);
        return;
    }
    EXPECT_EQ(joined(rows), test::read_file(path)) << "golden " << name;
}

// What a run leaves behind for the test: the loop's result and the viewer's state at the end.
struct Outcome {
    int16_t result = 99;
    ViewerGlobals viewer;
};

struct Viewer : ViewerRun {
    Outcome o;
    ViewerStart start;
    explicit Viewer(std::vector<std::string> options = {"--no-mouse"}, const std::string& header = "") {
        extra_options = std::move(options);
        put_manual(fixture_bytes(header));
    }
    // Runs the viewer with the keys; when the script runs out the state of that moment is kept.
    int keys(const std::string& k) {
        return run(k, [this](Engine& e) {
            struct Keep {
                Engine& e;
                Outcome& o;
                ~Keep() { o.viewer = e.g.viewer; }
            } keep{e, o};
            o.result = test::start_viewer(e, start);
        });
    }
    bool row_has(int r, const std::string& text) const { return screen.at(r).find(text) != std::string::npos; }
};

const std::string kUpperMark = " More ↑ ";
const std::string kLowerMark = " More ↓ ";
const std::string kMarkErased = "════════";

TEST(ViewerFrame, FullScreenPageOfExactlyTheWindowHasNoMarks) {
    Viewer v;
    EXPECT_EQ(v.keys("Enter"), 3);
    EXPECT_EQ(v.o.viewer.page.line_count, 21);
    expect_golden(v.screen, "exact_page");
    EXPECT_EQ(v.cells(2, 70, 8), kMarkErased);
    EXPECT_EQ(v.cells(24, 2, 8), kMarkErased);
    // Frame in text_attr, key labels and the manual name inverse, the title in link_attr.
    EXPECT_EQ(v.attr(0, 0), 0x1F);
    EXPECT_EQ(v.attr(0, 50), 0x70);
    EXPECT_EQ(v.attr(0, 54), 0x1F);
    EXPECT_EQ(v.attr(0, 62), 0x70);
    EXPECT_EQ(v.attr(0, 66), 0x1F);
    EXPECT_EQ(v.attr(0, 71), 0x70);
    EXPECT_EQ(v.attr(0, 2), 0x70);
    EXPECT_EQ(v.cells(0, 2, 13), " Viewer Test ");
    EXPECT_EQ(v.attr(1, 40), 0x1E);
}

TEST(ViewerFrame, OneLineMoreShowsTheLowerMarkAndAtTheEndTheUpperOne) {
    Viewer v;
    v.keys("Down Enter");
    EXPECT_EQ(v.cells(2, 70, 8), kMarkErased);
    EXPECT_EQ(v.cells(24, 2, 8), kLowerMark);
    EXPECT_EQ(v.attr(24, 2), 0x70);
    Viewer w;
    w.keys("Down Enter Down");
    EXPECT_EQ(w.o.viewer.view.first_line, 1);
    EXPECT_EQ(w.cells(2, 70, 8), kUpperMark);
    EXPECT_EQ(w.cells(24, 2, 8), kMarkErased);
    EXPECT_EQ(w.cells(23, 2, 7), "more 21");
}

TEST(ViewerWindow, F5ThreeTimesReturnsToTheFullScreenFromTheTop) {
    Viewer v;
    v.keys("Down Down Enter PgDn F5 F5 F5");
    EXPECT_EQ(v.o.viewer.window.window_mode, kWindowFull);
    EXPECT_EQ(v.o.viewer.view.first_line, 0);
    EXPECT_EQ(v.cells(3, 2, 7), "plain 0");
    EXPECT_EQ(v.cells(24, 2, 8), kLowerMark);
}

struct HalfCase {
    int rows;
    uint16_t mode;
    int frame_top, frame_bottom, text_rows;
    const char* golden;
};

TEST(ViewerWindow, HalfWindowsShowTheSavedScreenInTheOtherHalf) {
    const std::vector<HalfCase> cases = {
        {25, kWindowUpper, 0, 12, 9, "upper_25"},
        {25, kWindowLower, 13, 24, 8, "lower_25"},
        {50, kWindowUpper, 0, 25, 22, "upper_50"},
        {50, kWindowLower, 25, 49, 21, "lower_50"},
    };
    for (const HalfCase& c : cases) {
        Viewer v({"--no-mouse", "--rows", std::to_string(c.rows)});
        v.start.fill_screen = true;
        v.start.window_mode = c.mode;
        v.keys("Down Down Enter");
        SCOPED_TRACE(c.golden);
        EXPECT_EQ(v.o.viewer.window.frame_top, c.frame_top);
        EXPECT_EQ(v.o.viewer.window.frame_bottom, c.frame_bottom);
        EXPECT_EQ(v.o.viewer.window.text_rows, c.text_rows);
        expect_golden(v.screen, c.golden);
        // The saved rows keep their own colour.
        const int saved = c.mode == kWindowUpper ? c.frame_bottom + 1 : 0;
        EXPECT_EQ(v.cells(saved, 0, 12), "saved row " + std::string(saved < 10 ? "0" : "") + std::to_string(saved));
        EXPECT_EQ(v.attr(saved, 0), 0x1E);
    }
}

// Whether the characters of the PC's text screen hold `text` (ASCII) on one row. Cheap enough for an
// input-point hook, which runs at every poll.
bool screen_shows(pc::Machine& m, const std::string& text) {
    const pc::bios::VideoState v = pc::bios::video_state(m);
    const uint8_t* cells = m.memory().data(pc::linear(v.segment, v.page_offset));
    std::string row(size_t(v.columns), ' ');
    for (int r = 0; r < v.rows; ++r) {
        for (int c = 0; c < v.columns; ++c) row[size_t(c)] = char(cells[(size_t(r) * size_t(v.columns) + size_t(c)) * 2]);
        if (row.find(text) != std::string::npos) return true;
    }
    return false;
}

// The screen's rows change under the viewer (the terminal was resized) once `shown` is on the screen.
struct RowsChangeCase {
    int from, to;
    uint16_t mode;
    bool mouse;
    const char* keys;   // a wait at the end lets the change be seen while the viewer waits
    const char* shown;  // the text whose appearance changes the rows
    int frame_bottom, first_line;
    std::string first_text;  // the characters at row text_top, column 1
    bool lower_mark;
};

TEST(ViewerWindow, AChangeOfRowsLaysTheWindowOutAgainAtOnce) {
    const std::vector<RowsChangeCase> cases = {
        // Grown: the scrolled page is pulled back so that the window ends at its last line.
        {25, 50, kWindowFull, false, "Down Down Enter PgDn wait:3", "plain 29", 49, 0, " plain 0", false},
        {25, 50, kWindowFull, true, "Down Down Enter PgDn wait:3", "plain 29", 49, 0, " plain 0", false},
        // Shrunk: the scroll position stays and the lower mark comes back.
        {50, 25, kWindowFull, false, "Down Down Enter wait:3", "plain 29", 24, 0, " plain 0", true},
        // Shrunk with the cursor on a line below the new window: scrolled on just so far that it stays.
        {50, 25, kWindowFull, false, "Down Down Down Enter End wait:3", "after 25", 24, 3, " filler 3", true},
        // The half windows keep their mode.
        {25, 50, kWindowUpper, false, "Down Down Enter wait:3", "plain 0", 25, 0, " plain 0", true},
        {50, 25, kWindowLower, false, "Down Down Enter wait:3", "plain 0", 24, 0, " plain 0", true},
    };
    for (const RowsChangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " from " + std::to_string(c.from) + " to " + std::to_string(c.to));
        std::vector<std::string> options = {"--rows", std::to_string(c.from)};
        if (!c.mouse) options.push_back("--no-mouse");
        Viewer v(options);
        v.start.window_mode = c.mode;
        bool changed = false;
        v.on_input_point = [&](pc::Machine& m) {
            if (changed || !screen_shows(m, c.shown)) return;
            pc::bios::set_text_rows(m, c.to);
            changed = true;
        };
        EXPECT_EQ(v.keys(c.keys), 3);
        ASSERT_TRUE(changed);
        const WindowGeometry& w = v.o.viewer.window;
        EXPECT_EQ(w.window_mode, c.mode);
        EXPECT_EQ(w.frame_bottom, c.frame_bottom);
        EXPECT_EQ(w.layout_rows, c.to);
        EXPECT_EQ(int(v.screen.size()), c.to);
        EXPECT_EQ(v.o.viewer.view.first_line, c.first_line);
        EXPECT_EQ(v.cells(w.text_top, 1, int(c.first_text.size())), c.first_text);
        EXPECT_EQ(v.cells(w.frame_bottom, 0, 2), "╘═");
        EXPECT_EQ(v.cells(w.frame_bottom, 2, 8), c.lower_mark ? kLowerMark : kMarkErased);
        if (c.first_line > 0) {  // the cursor stayed on the last link, now on the window's last row
            const int row = w.frame_bottom - 1;
            const size_t at = v.screen[size_t(row)].find("Far");
            ASSERT_NE(at, std::string::npos) << row;
            EXPECT_EQ(v.attr(row, int(at) - 2), 0x70);  // after the frame's 3-byte bar
        }
    }
}

TEST(ViewerWindow, AChangeOfRowsUnderABoxKeepsTheBoxOverThePageLaidOutAgain) {
    struct BoxCase {
        const char* keys;
        const char* shown;  // text of the box
    };
    for (BoxCase c : {BoxCase{"F8 wait:3", "Written from scratch"}, BoxCase{"F7 wait:3", "use setup for this session"},
                      BoxCase{"F1 wait:3", "Exits and clears the screen."},
                      BoxCase{"F1 F3 wait:3", "The arrow keys move the cursor."},
                      BoxCase{"F6 wait:3", "Only one hypertext database"},
                      BoxCase{"F7 Enter wait:3", "to select a color for:"}}) {
        SCOPED_TRACE(c.keys);
        Viewer v({"--rows", "25"});
        bool changed = false;
        v.on_input_point = [&](pc::Machine& m) {
            if (changed || !screen_shows(m, c.shown)) return;
            pc::bios::set_text_rows(m, 50);
            changed = true;
        };
        EXPECT_EQ(v.keys(c.keys), 3);
        ASSERT_TRUE(changed);
        ASSERT_EQ(v.screen.size(), 50u);
        EXPECT_EQ(v.cells(49, 0, 2), "╘═");
        EXPECT_EQ(v.cells(25, 0, 1), "│");
        bool box = false;
        for (const std::string& row : v.screen) box |= row.find(c.shown) != std::string::npos;
        EXPECT_TRUE(box) << c.shown;
    }
}

// The function keys' instruction screen with the pointer on a key cap: a change of rows draws the
// screen again with that key cap still highlighted.
TEST(ViewerWindow, AChangeOfRowsKeepsTheHighlightOfTheKeyCapUnderThePointer) {
    auto find_f2 = [](const std::vector<std::string>& screen, int& row, int& column) {
        for (row = 0; row < int(screen.size()); ++row) {
            const size_t at = pc::cp437::decode_utf8(screen[size_t(row)]).find(U"\u2502F2 ");
            if (at != std::u32string::npos) {
                column = int(at) + 2;  // the cap's "2": the pointer goes on its "F"
                return true;
            }
        }
        return false;
    };
    Viewer plain({"--rows", "25"});
    plain.keys("F1 wait:3");
    int row = 0, column = 0;
    ASSERT_TRUE(find_f2(plain.screen, row, column));
    const int unlit = plain.attr(row, column);

    Viewer v({"--rows", "25"});
    bool changed = false;
    int lit = -1;
    v.on_input_point = [&](pc::Machine& m) {
        const pc::bios::VideoState video = pc::bios::video_state(m);
        const uint8_t* cells = m.memory().data(pc::linear(video.segment, video.page_offset));
        const int attr = cells[size_t(row * 80 + column) * 2 + 1];
        if (changed || !screen_shows(m, "Selects the Main Menu") || attr == unlit) return;
        lit = attr;
        pc::bios::set_text_rows(m, 50);
        changed = true;
    };
    v.keys("F1 wait:2 move:" + std::to_string(column - 1) + "," + std::to_string(row) + " wait:3");
    ASSERT_TRUE(changed) << "the pointer did not light the key cap";
    ASSERT_EQ(v.screen.size(), 50u);
    int row_now = 0, column_now = 0;
    ASSERT_TRUE(find_f2(v.screen, row_now, column_now));
    EXPECT_EQ(v.attr(row_now, column_now), lit);
    EXPECT_NE(lit, unlit);
}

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
// over it shows which one it is.
struct EffectLog {
    std::vector<std::string> kinds;
    bool probe = false;
    int probes = 0;
    void watch(ViewerRun& run) {
        run.on_input_point = [this](pc::Machine& m) {
            const auto cell = [&](int row, int col) -> uint8_t {
                return m.memory().read8(pc::linear(0xB800, uint16_t((row * 80 + col) * 2)));
            };
            if (cell(2, 4) == 0xDA || cell(3, 24) == 0xDA || cell(3, 19) == 0xDA) {
                armed_ = probe;
                return;
            }
            if (armed_ && window_blank(cell)) {
                armed_ = false;
                ++probes;
                for (int row = 4; row <= 23; ++row)
                    for (int col = 1; col <= 78; ++col)
                        m.memory().write8(pc::linear(0xB800, uint16_t((row * 80 + col) * 2)), uint8_t('a' + (row - 3)));
                return;
            }
            int blank = 0, letters = 0;
            bool column_blank[80];
            for (int col = 1; col <= 78; ++col) {
                column_blank[col] = true;
                for (int row = 4; row <= 23; ++row) {
                    const uint8_t ch = cell(row, col);
                    const bool b = ch == ' ';
                    blank += b;
                    letters += ch == 'a' + (row - 3);
                    if (!b) column_blank[col] = false;
                }
            }
            // A few matching letters are page text of another page, not the full page being replaced.
            if (blank == 0 || letters < 78) return;
            // An end of the window counts as swept when one of its two outer columns is wholly blank:
            // a probe written after the sweep's first column gives that column back its letters.
            const bool left_end = column_blank[1] || column_blank[2];
            const bool right_end = column_blank[77] || column_blank[78];
            const std::string kind = left_end && !right_end   ? "left-to-right"
                                     : right_end && !left_end ? "right-to-left"
                                                              : "zoom";
            if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
        };
    }

private:
    bool armed_ = false;
    template <typename Cell>
    static bool window_blank(const Cell& cell) {
        for (int row = 3; row <= 23; ++row)
            for (int col = 1; col <= 78; ++col)
                if (cell(row, col) != ' ') return false;
        return cell(0, 0) == 0xD5 && cell(24, 79) == 0xBE;  // in a whole frame
    }
};

using Kinds = std::vector<std::string>;

TEST(ViewerEffects, SweepsForPagingAndTheirMirrorsOnGoBack) {
    Viewer plus;
    EffectLog log;
    log.watch(plus);
    plus.start.topic = kFull;
    plus.keys("+ Esc");
    EXPECT_EQ(log.kinds, (Kinds{"right-to-left", "left-to-right"}));

    Viewer minus;
    EffectLog mlog;
    mlog.watch(minus);
    minus.start.topic = kFull + 1;
    minus.keys("- Esc");
    EXPECT_EQ(mlog.kinds, (Kinds{"left-to-right", "right-to-left"}));
}

// What the user sees: a link zooms; a menu's box gives way to the blank window in its frame and then
// the page, with no effect to be seen; F2 clears. The probe shows the right-to-left sweep that runs
// over the blank window when a menu hands the page back through the history.
TEST(ViewerEffects, LinksZoomMenusComeBackWithASweepAndF2Clears) {
    struct Case {
        const char* keys;
        Kinds seen;
        Kinds probed;
    };
    const std::vector<Case> cases = {
        {"Enter", {"zoom"}, {"zoom"}},
        {"F1 Esc", {}, {"right-to-left"}},
        {"F1 x x x x", {}, {"right-to-left"}},  // the four instruction screens, then the page
        {"F7 Esc", {}, {"right-to-left"}},
        {"F6 x", {}, {"right-to-left"}},  // one manual: the notice, then the page
        {"F2", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        for (const bool probe : {false, true}) {
            Viewer v;
            EffectLog log;
            log.probe = probe;
            log.watch(v);
            v.start.topic = kFull;
            v.keys(c.keys);
            EXPECT_EQ(log.kinds, probe ? c.probed : c.seen) << (probe ? "probed" : "seen");
            EXPECT_EQ(log.probes, probe && !c.probed.empty() && c.probed != c.seen ? 1 : 0);
            EXPECT_NE(v.screen[1].find(c.keys[1] == '2' ? "Main Menu" : c.keys[0] == 'E' ? "Chain 1" : "Full"),
                      std::string::npos);
        }
    }
}

TEST(ViewerEffects, DisablePagingZoomOnlyClears) {
    Viewer v({"--no-mouse"}, "@options no-zoom\n");
    EffectLog log;
    // The function menu's way back only clears too: no effect runs over the blank window, so no input
    // point ever finds it blank for the probe.
    log.probe = true;
    log.watch(v);
    v.start.topic = kFull;
    v.keys("+ Esc Enter Esc F1 Esc");
    EXPECT_EQ(log.kinds, Kinds{});
    EXPECT_EQ(log.probes, 0);
    EXPECT_EQ(v.o.viewer.history_depth, 1);
    EXPECT_NE(v.screen[1].find("Full"), std::string::npos);
}

}  // namespace
}  // namespace orvex::viewer

namespace orvex::viewer {
namespace {

namespace fs = std::filesystem;

TEST(ViewerMouse, ClicksFollowLinksPageScrollAndGoBack) {
    struct Case {
        const char* keys;
        const char* title;
        int first_line;
        int depth;
    };
    const std::vector<Case> cases = {
        {"move:3,6 click:3,6", "Links", 0, 2},           // the Links entry of the Main Menu
        {"click:3,7", "Columns", 0, 2},                  // a click with no move before it: that link
        {"click:79,10", "Exact", 0, 2},                  // the right side: next page
        {"click:0,10", "Index", 0, 1},                   // the left side on the Main Menu: the index
        {"Down Down Enter wait:4 click:40,24", "No links", 1, 2},          // the bottom frame line: one line
        {"Down Down Enter wait:4 click:40,24 click:40,2", "No links", 0, 2},  // the line above the text: up
        {"Down Down Enter wait:4 move:40,24 press:left wait:12 release", "No links", 9, 2},  // held: it repeats
        {"Down Down Enter wait:4 rclick:40,10", "Main Menu", 0, 1},         // the right button goes back
    };
    for (const Case& c : cases) {
        Viewer v(std::vector<std::string>{});
        v.keys(c.keys);
        SCOPED_TRACE(c.keys);
        EXPECT_NE(v.screen[1].find(c.title), std::string::npos) << v.screen[1];
        EXPECT_EQ(v.o.viewer.view.first_line, c.first_line);
        EXPECT_EQ(v.o.viewer.history_depth, c.depth);
    }
}

TEST(ViewerPages, TheBundledManualsLoadEveryTopic) {
    const std::string source_dir = std::getenv("ORVEX_SOURCE") ? std::getenv("ORVEX_SOURCE") : "/work/main";
    int manuals = 0;
    for (const auto& f : fs::directory_iterator(fs::path(source_dir) / "manuals")) {
        if (f.path().extension() != ".oxs") continue;
        ++manuals;
        ViewerRun r;
        r.put_source(test::read_file(f.path()));
        r.run("", [&](Engine& e) {
            const uint16_t topics = e.g.database.db.topic_count;
            EXPECT_GE(topics, 3) << f.path();
            for (uint16_t t = 0; t < topics; ++t) EXPECT_EQ(database::load_page(e, int16_t(t)), 1) << f.path() << " topic " << t;
        });
        EXPECT_EQ(r.status, 0) << f.path() << r.err;
    }
    EXPECT_GE(manuals, 1);
}

}  // namespace
}  // namespace orvex::viewer
