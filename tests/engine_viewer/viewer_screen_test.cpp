// The viewer end to end on a fixture manual (viewer_screen_fixture.h): the frame and its marks, the
// window sizes, and the window laid out again when the screen's rows change.
#include <gtest/gtest.h>

#include "viewer_screen_fixture.h"

namespace orvex::viewer {
namespace {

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

}  // namespace
}  // namespace orvex::viewer
