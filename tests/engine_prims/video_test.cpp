// Adapter detection, the row count, the border, the screen save and its border estimate, and the
// page-change effects, against the virtual PC's BIOS and video memory.
#include <cstdlib>

#include "pc/bios/bios.h"
#include "pc/bios/state.h"
#include "prims_fixture.h"
#include "engine/video/adapter.h"
#include "engine/video/effects.h"
#include "engine/video/screen_save.h"
#include "engine/video/text_output.h"

namespace orvex::test {
namespace {

using pc::Adapter;

struct DetectCase {
    const char* name;
    Adapter adapter;
    int initial_mode;  // -1: as booted
    uint16_t segment;
    uint16_t snow;
    uint8_t mode_after;
    bool mode_set;  // detection called function 00h
};

TEST(VideoDetect, SegmentSnowAndMode) {
    const DetectCase cases[] = {
        {"mda", Adapter::mda, -1, 0xB000, 0, 7, false},
        {"cga in mode 3", Adapter::cga, -1, 0xB800, 1, 3, false},
        {"cga in graphics mode 4", Adapter::cga, 4, 0xB800, 1, 3, true},
        {"cga in mode 2 stays", Adapter::cga, 2, 0xB800, 1, 2, false},
        {"vga in graphics mode 0x12", Adapter::vga, 0x12, 0xB800, 0, 3, true},
        {"ega in mode 2 stays", Adapter::ega, 2, 0xB800, 0, 2, false},
    };
    for (const DetectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prims p(c.adapter);
        if (c.initial_mode >= 0) p.bios(0x10, uint16_t(c.initial_mode));
        auto& calls = p.count_video_calls();
        video::video_detect(p.e());
        EXPECT_EQ(p.g().video.video_segment, c.segment);
        EXPECT_EQ(p.g().video.snow_control, c.snow);
        EXPECT_EQ(pc::BiosData::at(p.m().memory()).video_mode, c.mode_after);
        EXPECT_EQ(calls[0x00] > 0, c.mode_set);
    }
}

TEST(VideoDetect, MonochromeSetsNoBorder) {
    Prims p(Adapter::mda);
    video::video_detect(p.e());
    auto& calls = p.count_video_calls();
    video::set_border(p.e(), 0x70);
    video::clear_screen(p.e(), 0x70);
    EXPECT_EQ(calls[0x0B], 0);
    EXPECT_EQ(calls[0x10], 0);
    EXPECT_EQ(p.attr(0, 0), 0x70);  // the clear itself happened
}

TEST(VideoAdapter, RowsAndBorder) {
    {
        Prims p(Adapter::cga);
        EXPECT_EQ(video::screen_rows(p.e()), 25);
    }
    {
        Prims p(Adapter::vga, true, 50);
        EXPECT_EQ(video::screen_rows(p.e()), 50);
        video::video_detect(p.e());
        // The blink bit becomes the border's intensity bit.
        video::set_border(p.e(), 0x9F);
        EXPECT_EQ(p.m().get<pc::bios::BiosState>().border, 0x09);
    }
}

TEST(VideoAdapter, ClearScreenHomesCursorAndSetsBorder) {
    Prims p;
    video::video_detect(p.e());
    p.fill('x', 0x07);
    video::set_cursor(p.e(), 10, 20);
    video::clear_screen(p.e(), 0x1E);
    for (int r : {0, 12, 24})
        for (int c : {0, 40, 79}) {
            EXPECT_EQ(p.ch(r, c), ' ');
            EXPECT_EQ(p.attr(r, c), 0x1E);
        }
    EXPECT_EQ(pc::BiosData::at(p.m().memory()).cursor_pos[0], 0);
    EXPECT_EQ(p.m().get<pc::bios::BiosState>().border, 0x01);
}

// Background colours of the screen's cells and the border estimate save_screen makes of them.
TEST(ScreenSave, BorderEstimate) {
    struct Case {
        const char* name;
        uint8_t even_attr, odd_attr;
        uint16_t border;
    } cases[] = {
        {"all background 1", 0x1F, 0x17, 0x17},
        {"half 0 half 1 rounds up", 0x07, 0x1E, 0x17},
        {"all background 0", 0x07, 0x0F, 0x07},
        {"blink bits are not background", 0x87, 0x8F, 0x07},
        {"all background 7", 0x70, 0x7F, 0x77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prims p;
        video::video_detect(p.e());
        for (int i = 0; i < 2000; ++i) p.poke_cell(i / 80, i % 80, 'a', i % 2 ? c.odd_attr : c.even_attr);
        const uint16_t save = services::mem_alloc(p.e(), video::screen_save_size(p.e()));
        ASSERT_NE(save, 0);
        video::save_screen(p.e(), save);
        EXPECT_EQ(video::screen_save(p.e(), save).border_attr, c.border);
        EXPECT_EQ(video::screen_save(p.e(), save).byte_count, 25 * 160);
    }
}

TEST(ScreenSave, RestoreScreenAndRows) {
    Prims p;
    video::video_detect(p.e());
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) p.poke_cell(r, c, uint8_t('A' + r), 0x1F);
    p.bios(0x10, 0x0200, 0, 0, 0x0C22);  // cursor at row 12, column 34
    p.bios(0x10, 0x0100, 0, 0x0107);     // cursor shape
    const uint16_t save = services::mem_alloc(p.e(), video::screen_save_size(p.e()));
    video::save_screen(p.e(), save);
    EXPECT_EQ(video::screen_save(p.e(), save).cursor_position, 0x0C22);
    EXPECT_EQ(video::screen_save(p.e(), save).cursor_shape, 0x0107);

    video::clear_screen(p.e(), 0x07);
    video::restore_rows(p.e(), save, 5, 5);
    for (int c = 0; c < 80; ++c) EXPECT_EQ(p.ch(5, c), 'A' + 5);
    EXPECT_EQ(p.ch(4, 0), ' ');
    EXPECT_EQ(p.ch(6, 79), ' ');
    EXPECT_EQ(pc::BiosData::at(p.m().memory()).cursor_pos[0], 0);  // the cursor stays

    video::restore_screen(p.e(), save);
    EXPECT_EQ(p.ch(0, 0), 'A');
    EXPECT_EQ(p.ch(24, 79), 'A' + 24);
    EXPECT_EQ(pc::BiosData::at(p.m().memory()).cursor_pos[0], 0x0C22);
    EXPECT_EQ(pc::BiosData::at(p.m().memory()).cursor_shape, 0x0107);
    EXPECT_EQ(p.m().get<pc::bios::BiosState>().border, 0x01);

    // The screen grew to 43 rows after the save, as when its terminal grows, and the viewer drew over
    // every row: the rows past what was saved come back blank, as the program had them.
    pc::bios::set_text_rows(p.m(), 43);
    for (int r = 0; r <= 43; ++r)  // row 43 is past the screen's last
        for (int c = 0; c < 80; ++c) p.poke_cell(r, c, 'V', 0x1F);
    video::restore_rows(p.e(), save, 22, 50);
    EXPECT_EQ(p.ch(21, 0), 'V');
    EXPECT_EQ(p.ch(24, 79), 'A' + 24);
    for (int r : {25, 42}) {
        EXPECT_EQ(p.ch(r, 0), ' ') << r;
        EXPECT_EQ(p.m().memory().read8(0xB800, uint16_t(r * 160 + 1)), 0x07) << r;
    }
    EXPECT_EQ(p.m().memory().read8(0xB800, 43 * 160), 'V');  // past the screen: untouched
    for (int r = 0; r < 43; ++r) p.poke_cell(r, 0, 'V', 0x1F);
    video::restore_screen(p.e(), save);
    EXPECT_EQ(p.ch(24, 0), 'A' + 24);
    EXPECT_EQ(p.ch(25, 0), ' ');
    EXPECT_EQ(p.ch(42, 0), ' ');
}

TEST(Effects, ClipRect) {
    const video::Rect limits{1, 3, 78, 23};
    struct Case {
        const char* name;
        video::Rect in, out;
    } cases[] = {
        {"inside stays", {10, 5, 20, 6}, {10, 5, 20, 6}},
        {"overlapping is cut", {0, 0, 79, 24}, {1, 3, 78, 23}},
        {"wholly below spans all rows", {10, 24, 20, 24}, {10, 3, 20, 23}},
        {"wholly above spans all rows", {10, 0, 20, 1}, {10, 3, 20, 23}},
        {"wholly right spans all columns", {79, 5, 79, 6}, {1, 5, 78, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        video::Rect r = c.in;
        video::clip_rect(r, limits);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
}

// Every corner path within an 80 x 50 screen reaches its target after exactly as many steps as its
// longer axis is long, one cell per step along that axis, never off the straight line by more than
// half a cell (plus the rounding of the fixed-point steps).
TEST(Effects, StepCornerFollowsTheLine) {
    for (int dc = -79; dc <= 79; ++dc)
        for (int dr = -49; dr <= 49; ++dr) {
            const video::Point start{uint8_t(dc < 0 ? 79 : 0), uint8_t(dr < 0 ? 49 : 0)};
            const video::Point target{uint8_t(start.column + dc), uint8_t(start.row + dr)};
            const int major = std::max(std::abs(dc), std::abs(dr));
            const bool row_major = std::abs(dr) > std::abs(dc);
            video::Point cur = start;
            for (int step = 1; step <= major; ++step) {
                const video::Point before = cur;
                video::step_corner(cur, start, target);
                const int moved_major = row_major ? std::abs(cur.row - before.row) : std::abs(cur.column - before.column);
                ASSERT_EQ(moved_major, 1) << dc << "," << dr << " step " << step;
                const double t = double(step) / major;
                const double ideal = row_major ? start.column + t * dc : start.row + t * dr;
                const int actual = row_major ? cur.column : cur.row;
                ASSERT_LE(std::abs(actual - ideal), 0.75) << dc << "," << dr << " step " << step;
            }
            ASSERT_EQ(cur.column, target.column) << dc << "," << dr;
            ASSERT_EQ(cur.row, target.row) << dc << "," << dr;
        }
}

struct EffectsFixture : ::testing::Test {
    Prims p;
    void SetUp() override {
        video::video_detect(p.e());
        p.g().database.colours.text_attr = 0x1E;
        p.fill('x', 0x07);
    }
    bool window_blank() {
        for (int r = 3; r <= 23; ++r)
            for (int c = 1; c <= 78; ++c)
                if (p.ch(r, c) != ' ' || p.attr(r, c) != 0x1E) return false;
        return true;
    }
    bool outside_untouched() {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                const bool inside = r >= 3 && r <= 23 && c >= 1 && c <= 78;
                if (!inside && (p.ch(r, c) != 'x' || p.attr(r, c) != 0x07)) return false;
            }
        return true;
    }
};

TEST_F(EffectsFixture, ZoomWindowToItselfIsOneOutlineAndAClear) {
    int polls = 0;
    p.port.on_input = [&](pc::Machine&, pc::InputPoint) { ++polls; };
    auto& calls = p.count_video_calls();
    video::zoom_transition(p.e(), p.g().video.text_window, p.g().video.text_window);
    EXPECT_TRUE(window_blank());
    EXPECT_TRUE(outside_untouched());
    EXPECT_EQ(calls[0x06], 1);
    EXPECT_EQ(polls, 0);  // no step, so no delay
}

TEST_F(EffectsFixture, ZoomFromOneCellToTheWindow) {
    // Watch the top-left corner at every delay step: it moves one column per step (the longer axis)
    // along the line from the cell to the window's corner.
    std::vector<std::pair<int, int>> tl_path;
    const video::Rect cell{40, 13, 40, 13};
    p.port.on_input = [&](pc::Machine&, pc::InputPoint) {
        // The outline's top-left corner is the first blank cell in reading order, since the corner
        // only moves up and left and earlier outlines lie below and right of it.
        for (int r = 3; r <= 13; ++r)
            for (int c = 1; c <= 40; ++c)
                if (p.ch(r, c) == ' ') {
                    if (tl_path.empty() || tl_path.back() != std::pair<int, int>{c, r}) tl_path.push_back({c, r});
                    return;
                }
    };
    video::zoom_transition(p.e(), cell, p.g().video.text_window);
    p.port.on_input = nullptr;
    EXPECT_TRUE(window_blank());
    EXPECT_TRUE(outside_untouched());
    ASSERT_FALSE(tl_path.empty());
    // The top-left corner travels from (40, 13) to (1, 3): 39 columns, 10 rows.
    for (auto [c, r] : tl_path) {
        const double t = (40.0 - c) / 39.0;
        EXPECT_LE(std::abs((13.0 - t * 10.0) - r), 1.0) << c << "," << r;
    }
    // One delay after each of the 39 steps, the last one with the corner on the window's.
    EXPECT_EQ(tl_path.size(), 39u);
    EXPECT_EQ(tl_path.back(), (std::pair<int, int>{1, 3}));
    for (size_t i = 1; i < tl_path.size(); ++i) EXPECT_EQ(tl_path[i - 1].first - tl_path[i].first, 1);
}

TEST_F(EffectsFixture, SweepDirections) {
    {
        auto& calls = p.count_video_calls();
        video::sweep_transition(p.e(), 0, 0x70);
        EXPECT_TRUE(window_blank());  // the text colour, not the given attribute
        EXPECT_TRUE(outside_untouched());
        EXPECT_EQ(calls[0x06], 1);
    }
    for (uint16_t direction : {1, 2}) {
        SCOPED_TRACE(direction);
        p.fill('x', 0x07);
        // At the first delay exactly one column is blank: the first of the sweep.
        int first_blank = -1, blank_count = 0;
        p.port.on_input = [&](pc::Machine&, pc::InputPoint) {
            if (first_blank >= 0) return;
            for (int c = 1; c <= 78; ++c)
                if (p.ch(10, c) == ' ') {
                    first_blank = c;
                    ++blank_count;
                }
        };
        video::sweep_transition(p.e(), direction, 0x4F);
        p.port.on_input = nullptr;
        EXPECT_EQ(first_blank, direction == 1 ? 1 : 78);
        EXPECT_EQ(blank_count, 1);
        for (int r = 3; r <= 23; ++r)
            for (int c = 1; c <= 78; ++c) ASSERT_EQ(p.attr(r, c), 0x4F);
        EXPECT_TRUE(outside_untouched());
    }
}

}  // namespace
}  // namespace orvex::test
