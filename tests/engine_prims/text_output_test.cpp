// put_string, put_cell, set_attr_run and the text-window operations: where cells land, what snow
// control costs, detection on first use, and the mouse pointer's visibility around every primitive.
#include <string>

#include "prims_fixture.h"
#include "engine/mouse/driver_calls.h"
#include "engine/video/adapter.h"
#include "engine/video/effects.h"
#include "engine/video/screen_save.h"
#include "engine/video/text_output.h"

namespace orvex::test {
namespace {

TEST(PutString, CellsAndWrapping) {
    Prims p;
    video::video_detect(p.e());
    p.fill('.', 0x07);
    const std::string row80(80, 'r');
    video::put_string(p.e(), row80.c_str(), 2, 0, 0x1F);
    for (int c = 0; c < 80; ++c) ASSERT_EQ(p.ch(2, c), 'r');
    EXPECT_EQ(p.attr(2, 79), 0x1F);
    EXPECT_EQ(p.ch(3, 0), '.');

    video::put_string(p.e(), "ABCDEF", 5, 77, 0x2E);
    EXPECT_EQ(p.ch(5, 77), 'A');
    EXPECT_EQ(p.ch(5, 79), 'C');
    EXPECT_EQ(p.ch(6, 0), 'D');
    EXPECT_EQ(p.ch(6, 2), 'F');
    EXPECT_EQ(p.attr(6, 2), 0x2E);
    EXPECT_EQ(p.ch(6, 3), '.');

    // No byte is interpreted: CR, LF and BEL are glyphs.
    video::put_string(p.e(), "\r\n\x07", 8, 0, 0x07);
    EXPECT_EQ(p.ch(8, 0), '\r');
    EXPECT_EQ(p.ch(8, 2), 0x07);
    EXPECT_EQ(p.port.bells, 0);
}

TEST(PutString, FirstUseRunsDetection) {
    Prims p(pc::Adapter::cga);
    p.bios(0x10, 0x0004);  // a graphics mode
    ASSERT_EQ(p.g().video.video_segment, 0);
    video::put_string(p.e(), "Hi", 0, 0, 0x07);
    EXPECT_EQ(p.g().video.video_segment, 0xB800);
    EXPECT_EQ(pc::BiosData::at(p.m().memory()).video_mode, 3);
    EXPECT_EQ(p.ch(0, 0), 'H');
}

// Virtual time spent by `write` with snow control on and off (mouse absent, so nothing else costs).
template <class F>
uint64_t cost(bool snow, F write) {
    Prims p(pc::Adapter::cga, false);
    video::video_detect(p.e());
    video::set_snow_control(p.e(), snow);
    const uint64_t t = p.m().now();
    write(p.e());
    EXPECT_TRUE(p.m().interrupts_enabled());
    return p.m().now() - t;
}

TEST(SnowControl, WaitsOnlyWhenThereIsSomethingToWrite) {
    auto empty = [](Engine& e) { video::put_string(e, "", 0, 0, 0x07); };
    EXPECT_EQ(cost(true, empty), cost(false, empty));
    // A string waits once, however long; a run waits before each of its cells.
    auto text = [](Engine& e) { video::put_string(e, "ABCD", 0, 0, 0x07); };
    auto long_text = [](Engine& e) { video::put_string(e, "ABCDEFGHIJKLMNOP", 0, 0, 0x07); };
    EXPECT_GT(cost(true, text), cost(false, text));
    EXPECT_EQ(cost(true, long_text) - cost(false, long_text), cost(true, text) - cost(false, text));
    auto cell = [](Engine& e) { video::put_cell(e, 'A', 0, 0, 0x07); };
    auto run = [](Engine& e) { video::set_attr_run(e, 0, 0, 4, 0x70); };
    const uint64_t cell_wait = cost(true, cell) - cost(false, cell);
    EXPECT_GT(cell_wait, 0u);
    EXPECT_GT(cost(true, run) - cost(false, run), 2 * cell_wait);  // four waits, each at least two reads
}

TEST(SetAttrRun, KeepsCharacters) {
    for (bool snow : {false, true}) {
        SCOPED_TRACE(snow);
        Prims p(pc::Adapter::cga);
        video::video_detect(p.e());
        video::set_snow_control(p.e(), snow);
        video::put_string(p.e(), "link", 4, 10, 0x0F);
        video::set_attr_run(p.e(), 4, 10, 4, 0x70);
        EXPECT_EQ(p.ch(4, 10), 'l');
        EXPECT_EQ(p.ch(4, 13), 'k');
        EXPECT_EQ(p.attr(4, 13), 0x70);
        EXPECT_EQ(p.attr(4, 14), 0x07);
    }
}

TEST(TextWindow, ScrollAndClear) {
    Prims p;
    video::video_detect(p.e());
    p.g().database.colours.text_attr = 0x1E;
    p.fill('.', 0x07);
    for (int r = 3; r <= 23; ++r) video::put_string(p.e(), std::string(78, char('a' + r - 3)).c_str(), uint16_t(r), 1, 0x07);
    video::scroll_text_window(p.e(), 1);
    EXPECT_EQ(p.ch(3, 1), ' ');
    EXPECT_EQ(p.attr(3, 1), 0x1E);
    EXPECT_EQ(p.ch(4, 1), 'a');
    EXPECT_EQ(p.ch(23, 78), 'a' + 19);
    EXPECT_EQ(p.ch(3, 0), '.');   // the frame columns stay
    EXPECT_EQ(p.ch(24, 1), '.');
    video::scroll_text_window(p.e(), 0);
    EXPECT_EQ(p.ch(3, 1), 'a');
    EXPECT_EQ(p.ch(23, 1), ' ');
    video::clear_text_window(p.e());
    EXPECT_EQ(p.ch(12, 40), ' ');
    EXPECT_EQ(p.attr(12, 40), 0x1E);
    EXPECT_EQ(p.ch(12, 79), '.');
}

// Every primitive leaves the pointer's hide counter as it found it, shown or hidden, and the pointer's
// image never ends up in a save or under fresh text.
TEST(Pointer, VisibilityIsKeptByEveryPrimitive) {
    Prims p;
    Engine& e = p.e();
    video::video_detect(e);
    mouse::mouse_reset(e);
    ASSERT_EQ(p.g().mouse.state.mouse_present, 1);
    mouse::mouse_set_pointer(e, 0);
    const uint16_t save = services::mem_alloc(e, video::screen_save_size(e));
    struct Primitive {
        const char* name;
        std::function<void()> run;
    } primitives[] = {
        {"put_string", [&] { video::put_string(e, "text", 12, 40, 0x07); }},
        {"put_cell", [&] { video::put_cell(e, 'c', 12, 40, 0x07); }},
        {"set_attr_run", [&] { video::set_attr_run(e, 12, 38, 5, 0x70); }},
        {"scroll_text_window", [&] { video::scroll_text_window(e, 1); }},
        {"clear_text_window", [&] { video::clear_text_window(e); }},
        {"clear_screen", [&] { video::clear_screen(e, 0x07); }},
        {"save_screen", [&] { video::save_screen(e, save); }},
        {"restore_screen", [&] { video::restore_screen(e, save); }},
        {"restore_rows", [&] { video::restore_rows(e, save, 12, 12); }},
        {"outline_rect", [&] { video::outline_rect(e, video::Rect{30, 10, 50, 14}, 0x0720); }},
        {"clear_rect", [&] { video::clear_rect(e, video::Rect{30, 10, 50, 14}, 0x07); }},
        {"zoom_transition", [&] { video::zoom_transition(e, video::Rect{40, 12, 40, 12}, video::Rect{30, 10, 50, 14}); }},
        {"sweep_transition", [&] { video::sweep_transition(e, 1, 0x07); }},
    };
    for (int shown : {1, 0}) {
        if (shown) mouse::show_pointer(e);
        mouse::mouse_set_position(e, 40, 12);  // on the cells the primitives write
        for (const Primitive& prim : primitives) {
            SCOPED_TRACE(std::string(prim.name) + (shown ? " shown" : " hidden"));
            const int16_t before = p.driver().hide_counter;
            prim.run();
            EXPECT_EQ(p.driver().hide_counter, before);
            EXPECT_EQ(p.driver().drawn, shown);
        }
        if (shown) mouse::hide_pointer(e);
    }

    // The saved cell under the pointer is the screen's own, not the inverted image.
    video::put_string(e, "Z", 12, 40, 0x1E);
    mouse::show_pointer(e);
    EXPECT_EQ(p.attr(12, 40), 0x1E ^ 0x77);
    video::save_screen(e, save);
    EXPECT_EQ(e.at(uint16_t(save + video::kScreenSaveCells + (12 * 80 + 40) * 2))[1], 0x1E);
    // Text written over the pointer is shown under it, and stays when the pointer moves off.
    video::put_string(e, "Y", 12, 40, 0x2A);
    mouse::mouse_set_position(e, 0, 0);
    EXPECT_EQ(p.ch(12, 40), 'Y');
    EXPECT_EQ(p.attr(12, 40), 0x2A);
}

}  // namespace
}  // namespace orvex::test
