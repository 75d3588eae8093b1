// The mouse layer through the virtual PC's real driver: the event handler, the hot-zone tables, the
// menu and viewer input loops with their pointer feedback, auto-repeat, and lending the driver.
#include <string>
#include <vector>

#include "engine/mouse/driver_calls.h"
#include "engine/mouse/menu_input.h"
#include "engine/mouse/viewer_input.h"
#include "engine/mouse/zones.h"
#include "prims_fixture.h"
#include "engine/video/adapter.h"

namespace orvex::test {
namespace {

using services::KeyCode;

struct MouseFixture : ::testing::Test {
    Prims p;
    void SetUp() override {
        Engine& e = p.e();
        video::video_detect(e);
        p.fill(' ', 0x70);
        mouse::mouse_reset(e);
        ASSERT_EQ(p.g().mouse.state.mouse_present, 1);
        mouse::mouse_install(e, mouse::kEventMaskAll);
        mouse::mouse_set_pointer(e, 0);
        mouse::show_pointer(e);
        mouse::mouse_set_position(e, 0, 0);
    }
    mouse::MouseState& state() { return p.g().mouse.state; }
    uint8_t pointer_character() {
        const auto& d = p.driver();
        return d.screen_mask == 0xFFFF ? 0 : uint8_t(d.cursor_mask & 0xFF);
    }
};

TEST_F(MouseFixture, HandlerStoresCellAndButtons) {
    EXPECT_EQ(p.driver().routine_segment, Prims::kCs);
    EXPECT_EQ(p.driver().routine_offset, mouse::kEventHandlerOffset);
    EXPECT_EQ(p.driver().event_mask, 0x1F);
    p.port.mouse(10, 5, 3);
    while (!state().mouse_event) p.m().idle();
    EXPECT_EQ(state().mouse_col, 10);
    EXPECT_EQ(state().mouse_row, 5);
    EXPECT_EQ(state().mouse_buttons, 3);
    EXPECT_EQ(mouse::mouse_button_down(p.e()), 1);
    // The pointer is the cell inverted in its colours.
    EXPECT_EQ(p.attr(5, 10), 0x70 ^ 0x77);
}

TEST_F(MouseFixture, PointerShapesAndRange) {
    mouse::mouse_set_pointer(p.e(), mouse::kPointerTracked);
    EXPECT_EQ(p.driver().screen_mask, 0xFF00);
    EXPECT_EQ(p.driver().cursor_mask, 0x77FB);
    EXPECT_EQ(p.ch(0, 0), 0xFB);
    mouse::mouse_set_pointer(p.e(), 0);
    EXPECT_EQ(p.driver().screen_mask, 0xFFFF);
    EXPECT_EQ(p.driver().cursor_mask, 0x7700);
    mouse::mouse_set_range(p.e(), 0, 79, 0, 49);
    EXPECT_EQ(p.driver().max_x, 79 * 8);
    EXPECT_EQ(p.driver().max_y, 49 * 8);
    mouse::mouse_set_position(p.e(), 12, 7);
    EXPECT_EQ(p.driver().x, 96);
    EXPECT_EQ(p.driver().y, 56);
}

TEST_F(MouseFixture, LendingTheDriverToAPopUp) {
    // The interrupted program's own routine and a state buffer for the engine.
    const pc::FarAddress theirs{0x3000, 0x0040};
    p.m().add_routine(theirs, "their routine", [](pc::Machine&, pc::Cpu&) {});
    pc::Cpu cpu;
    cpu.ax = 0x000C;
    cpu.cx = 0x0002;
    cpu.es = theirs.segment;
    cpu.dx = theirs.offset;
    p.m().interrupt(0x33, cpu);
    const uint16_t size = mouse::mouse_state_size(p.e());
    ASSERT_GT(size, 0);
    const uint16_t buffer = services::mem_alloc(p.e(), size);
    mouse::mouse_install_resident(p.e(), buffer);
    EXPECT_EQ(p.driver().routine_segment, Prims::kCs);
    mouse::mouse_restore_driver(p.e(), buffer);
    EXPECT_EQ(p.driver().routine_segment, theirs.segment);
    EXPECT_EQ(p.driver().routine_offset, theirs.offset);
    EXPECT_EQ(p.driver().event_mask, 0x0002);
}

TEST(MouseAbsent, EverythingIsAKey) {
    Prims p(pc::Adapter::vga, false);
    mouse::mouse_reset(p.e());
    EXPECT_EQ(p.g().mouse.state.mouse_present, 0);
    EXPECT_EQ(mouse::mouse_state_size(p.e()), 0);
    mouse::show_pointer(p.e());
    mouse::mouse_wait_release(p.e());
    p.port.key(scan::kF1).key(scan::kUp, true);
    uint16_t current = 1;
    EXPECT_EQ(mouse::menu_input(p.e(), p.g().mouse.option_menu_zones, current, 0x0F, 0x70), services::kKeyF1);
    struct NoView : mouse::ViewerView {
        uint16_t first_line() override { return 0; }
        bool more_than_window() override { return false; }
        bool lines_below() override { return false; }
        uint16_t first_visible_link() override { return 0; }
        uint16_t next_visible_link(uint16_t) override { return 0; }
        mouse::LinkPlace link_place(uint16_t) override { return {}; }
    } view;
    uint16_t cursor = 0;
    EXPECT_EQ(mouse::viewer_input(p.e(), view, cursor), services::kKeyUp);
}

// On a 50-row screen the right button's feedback shows on the lower rows as well.
TEST(MouseTallScreen, RightButtonFeedbackReachesTheLastRow) {
    Prims p(pc::Adapter::vga, true, 50);
    Engine& e = p.e();
    video::video_detect(e);
    p.fill(' ', 0x07, 50);
    mouse::mouse_reset(e);
    mouse::mouse_install(e, mouse::kEventMaskAll);
    mouse::mouse_set_range(e, 0, 79, 0, 49);
    mouse::show_pointer(e);
    std::vector<uint8_t> seen;
    p.port.on_input = [&](pc::Machine&, pc::InputPoint) {
        const auto& d = p.driver();
        const uint8_t ch = d.screen_mask == 0xFFFF ? 0 : uint8_t(d.cursor_mask & 0xFF);
        if (seen.empty() || seen.back() != ch) seen.push_back(ch);
    };
    p.port.mouse(40, 40, 2).mouse(40, 49, 2).mouse(40, 49, 0);
    uint16_t current = 1;
    EXPECT_EQ(mouse::menu_input(e, p.g().mouse.option_menu_zones, current, 0x0F, 0x70), 27);
    EXPECT_EQ(seen, (std::vector<uint8_t>{0, mouse::kPointerRightButton}));
    EXPECT_EQ(p.driver().screen_mask, 0xFFFF);  // the plain pointer after the release
}

// --- menus

struct MenuFixture : MouseFixture {
    uint16_t current = 1;
    KeyCode input(const mouse::HotZone* table) { return mouse::menu_input(p.e(), table, current, 0x0F, 0x70); }
    const mouse::HotZone* option_zones() { return p.g().mouse.option_menu_zones; }
};

TEST_F(MenuFixture, ClickOnAZoneAndReleasesElsewhere) {
    struct Case {
        const char* name;
        int press_col, press_row, release_col, release_row;
        KeyCode result;
    } cases[] = {
        {"click on a line", 30, 8, 30, 8, 13},
        {"released inside the box on no line", 30, 6, 30, 7, -1},
        {"released outside the box", 30, 6, 5, 1, -2},
        {"click inside the box on no line", 24, 11, 24, 11, -1},
        {"click outside the box", 70, 20, 70, 20, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.port.mouse(c.press_col, c.press_row, 1)
            .mouse((c.press_col + c.release_col) / 2, (c.press_row + c.release_row) / 2, 1)
            .mouse(c.release_col, c.release_row, 1)
            .mouse(c.release_col, c.release_row, 0);
        EXPECT_EQ(input(option_zones()), c.result);
        EXPECT_EQ(state().mouse_buttons, 0);
        EXPECT_EQ(pointer_character(), 0);
    }
}

TEST_F(MenuFixture, TrackedZoneShowsTheCheckMarkWhileInside) {
    std::vector<uint8_t> seen;
    p.port.on_input = [&](pc::Machine&, pc::InputPoint) {
        if (seen.empty() || seen.back() != pointer_character()) seen.push_back(pointer_character());
    };
    p.port.mouse(30, 8, 1).mouse(30, 7, 1).mouse(30, 8, 1).mouse(30, 8, 0);
    EXPECT_EQ(input(option_zones()), 13);
    EXPECT_EQ(seen, (std::vector<uint8_t>{0, mouse::kPointerTracked, 0, mouse::kPointerTracked}));
    EXPECT_EQ(pointer_character(), 0);
}

TEST_F(MenuFixture, RightButtonIsEscAnywhere) {
    p.port.mouse(70, 20, 2).mouse(71, 21, 2).mouse(71, 21, 0);
    EXPECT_EQ(input(option_zones()), 27);
}

TEST_F(MenuFixture, HighlightFollowsThePointerAndStaysOffZones) {
    p.port.mouse(30, 9, 0).mouse(60, 20, 0).key(0x1C);
    EXPECT_EQ(input(option_zones()), 13);  // Enter from the keyboard
    EXPECT_EQ(current, 3);
    for (int c = 25; c <= 52; ++c) ASSERT_EQ(p.attr(9, c), 0x0F) << c;
    EXPECT_EQ(p.attr(9, 24), 0x70);
    EXPECT_EQ(p.attr(9, 53), 0x70);
    EXPECT_EQ(p.attr(6, 30), 0x70);
}

// A click that comes with no move before it: the highlight goes to the zone clicked, since the caller
// acts on the highlighted zone. It is pressed during the key check, after the hover has looked.
TEST_F(MenuFixture, ClickWithNoMoveBeforeItHighlightsTheZoneClicked) {
    struct Case {
        const char* name;
        const mouse::HotZone* table;
        uint16_t from;
        int col, row;
        KeyCode key;
        uint16_t zone;
    } cases[] = {
        {"option menu line 3", option_zones(), 1, 30, 9, 13, 3},
        {"option menu line 8", option_zones(), 3, 40, 16, 13, 8},
        {"colour marker 5", p.g().mouse.colour_zones, 1, 29, 6, 2, 22},
        {"colour item 7", p.g().mouse.colour_zones, 22, 20, 19, 1, 7},
        {"F6 key cap", p.g().mouse.function_key_zones, 1, 43, 10, -64, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = c.from;
        p.port.mouse(c.col, c.row, 1).mouse(c.col, c.row, 0);
        EXPECT_EQ(input(c.table), c.key);
        EXPECT_EQ(current, c.zone);
        const mouse::HotZone& z = c.table[c.zone];
        EXPECT_EQ(p.attr(z.top, z.right), 0x0F);
        const mouse::HotZone& old = c.table[c.from];
        EXPECT_EQ(p.attr(old.top, old.right), 0x70);
    }
}

TEST_F(MenuFixture, DisabledZoneIsPassedOver) {
    // Zone 1 lies over zone 2 but is disabled: zone 2 highlights and answers.
    const mouse::HotZone table[] = {
        {0, 0, 79, 24, 2, 0, 0},
        {10, 5, 20, 5, mouse::kZoneTrack | mouse::kZoneDisabled, 100, 27},
        {10, 5, 30, 5, mouse::kZoneTrack, 101, 27},
    };
    current = 0;
    p.port.mouse(15, 5, 0).mouse(15, 5, 1).mouse(15, 5, 0);
    EXPECT_EQ(input(table), 101);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(p.attr(5, 30), 0x0F);

    // The colour screen's blink button is stored disabled: it neither highlights nor answers.
    current = 1;
    p.port.mouse(60, 23, 0).mouse(60, 23, 1).mouse(60, 23, 0);
    EXPECT_EQ(input(p.g().mouse.colour_zones), -1);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(p.attr(23, 55), 0x70);
}

TEST_F(MenuFixture, FunctionKeyCaps) {
    const struct {
        int col, row;
        KeyCode key;
    } cases[] = {{37, 4, -59}, {43, 3, -60}, {35, 8, -61}, {45, 11, -64}, {39, 17, -67}, {41, 15, -68}};
    for (auto c : cases) {
        p.port.mouse(c.col, c.row, 1).mouse(c.col, c.row, 0);
        EXPECT_EQ(input(p.g().mouse.function_key_zones), c.key) << c.col << "," << c.row;
    }
}

// --- the viewer

// A press and its release that both arrive between two looks at the buttons (a quick click on a
// busy host) are answered as the same click held would be: the zone pressed, the highlight moved to
// it, a tracked zone only when the release lies inside it, -1 or -2 by where the release was.
TEST_F(MenuFixture, QuickClickBetweenTwoLooksIsAnswered) {
    struct Case {
        const char* name;
        int press_col, press_row, release_col, release_row;
        unsigned buttons;
        KeyCode result;
        uint16_t highlighted;
    } cases[] = {
        {"click on line 3", 30, 9, 30, 9, 1, 13, 3},
        {"click on line 8", 40, 16, 40, 16, 1, 13, 8},
        {"released off the line, inside the box", 30, 9, 30, 7, 1, -1, 3},
        {"released outside the box", 30, 9, 5, 1, 1, -2, 3},
        {"click inside the box on no line", 24, 11, 24, 11, 1, -1, 1},
        {"click outside the box", 70, 20, 70, 20, 1, -2, 1},
        {"right button", 70, 20, 70, 20, 2, 27, 1},
        {"both buttons on a line", 30, 12, 30, 12, 3, services::kKeyF1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = 1;
        p.port.quick_click(c.press_col, c.press_row, c.buttons, c.release_col, c.release_row);
        EXPECT_EQ(input(option_zones()), c.result);
        EXPECT_EQ(current, c.highlighted);
        // The click is taken once: the next input is the key.
        p.port.key(scan::kA);
        EXPECT_EQ(input(option_zones()), 'a');
    }
}

// A click seen held is answered once; its press and release, which the driver counts too, do not
// come back as a second, quick click.
TEST_F(MenuFixture, HeldClickIsNotTakenTwice) {
    p.port.mouse(30, 8, 1).mouse(30, 8, 0);
    EXPECT_EQ(input(option_zones()), 13);
    p.port.mouse(70, 20, 2).mouse(70, 20, 0);
    EXPECT_EQ(input(option_zones()), 27);
    p.port.mouse(24, 11, 1).mouse(24, 11, 0);
    EXPECT_EQ(input(option_zones()), -1);
    p.port.key(scan::kA);
    EXPECT_EQ(input(option_zones()), 'a');
    // wait_any_input takes a held press the same way, and a quick one too.
    p.port.mouse(10, 10, 1).mouse(10, 10, 0);
    mouse::wait_any_input(p.e());
    p.port.quick_click(10, 10, 1);
    mouse::wait_any_input(p.e());
    p.port.key(scan::kA);
    EXPECT_EQ(input(option_zones()), 'a');
}

struct FakeView : mouse::ViewerView {
    uint16_t first = 0;
    bool more = false, below = false;
    std::vector<std::pair<uint16_t, mouse::LinkPlace>> links;  // the visible ones, in table order

    uint16_t first_line() override { return first; }
    bool more_than_window() override { return more; }
    bool lines_below() override { return below; }
    uint16_t first_visible_link() override { return links.empty() ? 0 : links.front().first; }
    uint16_t next_visible_link(uint16_t link) override {
        for (size_t i = 0; i + 1 < links.size(); ++i)
            if (links[i].first == link) return links[i + 1].first;
        return 0;
    }
    mouse::LinkPlace link_place(uint16_t link) override {
        for (auto& l : links)
            if (l.first == link) return l.second;
        return {};
    }
};

struct ViewerFixture : MouseFixture {
    FakeView view;
    uint16_t cursor = 0;
    KeyCode input() { return mouse::viewer_input(p.e(), view, cursor); }
    uint32_t ticks() { return pc::BiosData::at(p.m().memory()).timer_ticks; }
};

TEST_F(ViewerFixture, FrameZonesFollowTheWindow) {
    struct Case {
        const char* name;
        video::Rect window;
        int col, row;
        KeyCode key;
    } cases[] = {
        {"line above the text at column 0 is zone 2", {1, 3, 78, 23}, 0, 2, -72},
        {"left side", {1, 3, 78, 23}, 0, 10, 45},
        {"right side", {1, 3, 78, 23}, 79, 23, 43},
        {"bottom frame line", {1, 3, 78, 23}, 40, 24, -80},
        {"manual name", {1, 3, 78, 23}, 5, 0, -64},
        {"F1 Help", {1, 3, 78, 23}, 52, 0, -59},
        {"F10 Exit", {1, 3, 78, 23}, 60, 0, -68},
        {"Esc GoBack", {1, 3, 78, 23}, 77, 0, 27},
        {"lower half: line above the text", {1, 16, 78, 23}, 0, 15, -72},
        {"lower half: left side", {1, 16, 78, 23}, 0, 16, 45},
        {"lower half: F1 on the top frame row", {1, 16, 78, 23}, 52, 13, -59},
        {"upper half: bottom frame line", {1, 3, 78, 11}, 40, 12, -80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.g().video.text_window = c.window;
        p.g().mouse.state.repeat_count = 0;
        p.port.mouse(c.col, c.row, 1).mouse(c.col, c.row, 0);
        EXPECT_EQ(input(), c.key);
        // Let the release arrive before the next case.
        p.port.key(scan::kA);
        EXPECT_EQ(input(), 'a');
    }
}

TEST_F(ViewerFixture, ClickOnNoZoneGivesNothing) {
    p.g().video.text_window = {1, 16, 78, 23};
    p.port.mouse(52, 0, 1).mouse(52, 0, 0).mouse(40, 10, 1).mouse(40, 10, 0).key(scan::kA);
    EXPECT_EQ(input(), 'a');
}

TEST_F(ViewerFixture, RightAndBothButtons) {
    std::vector<uint8_t> seen;
    p.port.on_input = [&](pc::Machine&, pc::InputPoint) {
        if (seen.empty() || seen.back() != pointer_character()) seen.push_back(pointer_character());
    };
    p.port.mouse(30, 10, 3).pause(2).mouse(30, 10, 1).pause(1).mouse(30, 10, 0);
    EXPECT_EQ(input(), services::kKeyF1);
    EXPECT_EQ(state().mouse_buttons, 0);
    // The feedback ends when the first button comes up; the wait for the second shows the plain pointer.
    EXPECT_EQ(seen, (std::vector<uint8_t>{0, mouse::kPointerBothButtons, 0}));
    seen.clear();
    p.port.mouse(5, 0, 2).mouse(70, 20, 2).mouse(70, 20, 0);
    EXPECT_EQ(input(), 27);
    EXPECT_EQ(state().mouse_buttons, 0);
    EXPECT_EQ(seen, (std::vector<uint8_t>{0, mouse::kPointerRightButton}));
    EXPECT_EQ(pointer_character(), 0);
}

TEST_F(ViewerFixture, HeldScrollLineRepeatsThenPages) {
    view.more = view.below = true;
    p.port.mouse(40, 24, 1).pause(30).mouse(40, 24, 0).pause(2).mouse(40, 24, 1).pause(10).mouse(40, 24, 0);
    std::vector<std::pair<KeyCode, uint32_t>> got;
    try {
        for (;;) got.push_back({input(), ticks()});
    } catch (const pc::InputExhausted&) {
    }
    ASSERT_GT(got.size(), 50u);
    const uint32_t t0 = got[0].second;
    size_t i = 0;
    // One Down at once, then nothing for 6 ticks, then Downs up to 44 in all, at every poll.
    EXPECT_EQ(got[0].first, services::kKeyDown);
    for (i = 1; i < 44; ++i) {
        ASSERT_EQ(got[i].first, services::kKeyDown) << i;
        ASSERT_EQ(got[i].second, t0 + 6) << i;
    }
    // Then PgDn: the first at once, the rest every 2 ticks until the release.
    ASSERT_EQ(got[44].first, services::kKeyPgDn);
    EXPECT_EQ(got[44].second, t0 + 6);
    for (i = 45; i < got.size() && got[i].first == services::kKeyPgDn; ++i)
        ASSERT_EQ(got[i].second - got[i - 1].second, 2u) << i;
    EXPECT_GE(got[i - 1].second, t0 + 28);
    // Pressed again: it starts over.
    ASSERT_LT(i, got.size());
    EXPECT_EQ(got[i].first, services::kKeyDown);
    ASSERT_LT(i + 1, got.size());
    EXPECT_EQ(got[i + 1].second - got[i].second, 6u);
}

TEST_F(ViewerFixture, PointerCharactersOnTheFrame) {
    view.first = 4;
    view.more = view.below = true;
    struct Case {
        int col, row;
        uint8_t ch;
    } cases[] = {
        {0, 3, mouse::kPointerLeft},   {0, 23, mouse::kPointerLeft},   {0, 1, 0}, {0, 24, mouse::kPointerDown},
        {79, 10, mouse::kPointerRight}, {40, 2, mouse::kPointerUp},     {40, 24, mouse::kPointerDown},
        {40, 10, 0},
    };
    for (const Case& c : cases) {
        p.port.mouse(c.col, c.row, 0).key(scan::kA);
        EXPECT_EQ(input(), 'a');
        EXPECT_EQ(pointer_character(), c.ch) << c.col << "," << c.row;
    }
    // At the top of the page there is nothing to scroll back to, and at its end nothing below.
    view.first = 0;
    view.below = false;
    for (int row : {2, 24}) {
        p.port.mouse(40, row, 0).key(scan::kA);
        EXPECT_EQ(input(), 'a');
        EXPECT_EQ(pointer_character(), 0) << row;
    }
}

TEST_F(ViewerFixture, HoverMovesTheCursorAndZoneOne) {
    auto& c = p.g().database.colours;
    c.link_attr = 0x0F;
    c.cursor_attr = 0x4E;
    view.links = {{100, {2, 10, 5}}, {200, {2, 20, 4}}};
    // No cursor yet: the link zone is off, so the frame's zones behind it answer.
    p.port.mouse(52, 0, 1).mouse(52, 0, 0);
    EXPECT_EQ(input(), services::kKeyF1);
    EXPECT_EQ(cursor, 0);

    p.port.mouse(22, 5, 0).mouse(12, 5, 0).key(scan::kA);
    EXPECT_EQ(input(), 'a');
    EXPECT_EQ(cursor, 100);
    for (int col = 20; col < 26; ++col) EXPECT_EQ(p.attr(5, col), 0x0F) << col;
    for (int col = 10; col < 17; ++col)
        if (col != 12) {  // the pointer stands on column 12
            EXPECT_EQ(p.attr(5, col), 0x4E) << col;
        }
    const mouse::HotZone& z = p.g().mouse.viewer_zones[mouse::kLinkZone];
    EXPECT_EQ(z.left, 10);
    EXPECT_EQ(z.right, 15);
    EXPECT_EQ(z.top, 5);
    EXPECT_EQ(z.bottom, 5);

    // A click on the link follows it.
    p.port.mouse(15, 5, 1).mouse(15, 5, 0);
    EXPECT_EQ(input(), 13);
    // Off every link the cursor stays, and so does its zone.
    p.port.mouse(40, 12, 0).mouse(40, 12, 1).mouse(40, 12, 0).key(scan::kA);
    EXPECT_EQ(input(), 'a');
    EXPECT_EQ(cursor, 100);
}

// A click on a hyperlink that is not the cursor, with no move before it: the press arrives during the
// key check, and the cursor and zone 1 follow it before the zones are searched.
TEST_F(ViewerFixture, ClickWithNoMoveBeforeItFollowsTheLinkClicked) {
    auto& c = p.g().database.colours;
    c.link_attr = 0x0F;
    c.cursor_attr = 0x4E;
    view.links = {{100, {2, 10, 5}}, {200, {2, 20, 4}}};
    p.port.mouse(12, 5, 0).key(scan::kA);
    EXPECT_EQ(input(), 'a');
    ASSERT_EQ(cursor, 100);

    p.port.mouse(22, 5, 1).mouse(22, 5, 0);
    EXPECT_EQ(input(), 13);
    EXPECT_EQ(cursor, 200);
    EXPECT_EQ(p.attr(5, 21), 0x4E);
    EXPECT_EQ(p.attr(5, 11), 0x0F);
}

// Quick clicks in the viewer: a hyperlink that is not the cursor is followed, a scroll line gives one
// line, the frame's zones answer, the right and both buttons give Esc and F1; each click only once.
TEST_F(ViewerFixture, QuickClickBetweenTwoLooksIsAnswered) {
    auto& c = p.g().database.colours;
    c.link_attr = 0x0F;
    c.cursor_attr = 0x4E;
    view.more = view.below = true;
    view.first = 4;
    view.links = {{100, {6, 10, 5}}, {200, {6, 20, 4}}};
    p.port.mouse(12, 5, 0).key(scan::kA);
    EXPECT_EQ(input(), 'a');
    ASSERT_EQ(cursor, 100);
    struct Case {
        const char* name;
        int press_col, press_row, release_col, release_row;
        unsigned buttons;
        KeyCode key;
    } cases[] = {
        {"the other hyperlink", 22, 5, 22, 5, 1, 13},
        {"released off the hyperlink", 12, 5, 30, 5, 1, 0},
        {"bottom frame line", 40, 24, 40, 24, 1, services::kKeyDown},
        {"line above the text", 40, 2, 40, 2, 1, services::kKeyUp},
        {"left side", 0, 10, 0, 10, 1, 45},
        {"F10 Exit", 60, 0, 60, 0, 1, -68},
        {"right button", 40, 12, 40, 12, 2, 27},
        {"both buttons", 40, 12, 40, 12, 3, services::kKeyF1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        p.port.quick_click(k.press_col, k.press_row, k.buttons, k.release_col, k.release_row);
        p.port.key(scan::kA);
        if (k.key != 0) {
            EXPECT_EQ(input(), k.key);
        }
        EXPECT_EQ(input(), 'a');
    }
    EXPECT_EQ(cursor, 100);  // the last hyperlink pressed
    EXPECT_EQ(p.attr(5, 11), 0x4E);
    EXPECT_EQ(p.attr(5, 21), 0x0F);
}

// A held click on a hyperlink and on the frame's side is answered; the driver's counts of it do not
// come back as a quick click afterwards.
TEST_F(ViewerFixture, HeldClickIsNotTakenTwice) {
    view.links = {{100, {2, 10, 5}}};
    p.port.mouse(12, 5, 0).mouse(12, 5, 1).mouse(12, 5, 0);
    EXPECT_EQ(input(), 13);
    p.port.mouse(0, 10, 1).mouse(0, 10, 0).key(scan::kA);
    EXPECT_EQ(input(), 45);
    EXPECT_EQ(input(), 'a');
}

}  // namespace
}  // namespace orvex::test
