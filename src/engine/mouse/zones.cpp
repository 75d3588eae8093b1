// zone_contains, zone_track, zone_dispatch and the repeat rule.
#include "engine/mouse/zones.h"

#include "engine/mouse/driver_calls.h"
#include "engine/services/delay.h"
#include "engine/mouse/mouse_engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/adapter.h"

namespace orvex::mouse {

namespace {
constexpr int kLastTopRelativeRow = 2;

uint8_t feedback_for(uint16_t buttons) {
    switch (buttons) {
    case kButtonsBoth: return kPointerBothButtons;
    case kButtonLeft: return kPointerTracked;
    default: return kPointerRightButton;
    }
}

uint32_t now(Engine& e) {
    services::Ticks t;
    services::read_ticks(e, t);
    return t.value();
}

// The 32-bit comparison of tick counts: `a` lies before `b`.
bool before(uint32_t a, uint32_t b) { return a < b; }

// The count holds how far a press has got: 0 fires at once and starts a pause of 6 ticks, and 0
// returned during the pause means nothing yet. viewer_input sets the count back to 0 once no
// button is down, so that the next press fires at once again.
services::KeyCode repeat_rule(Engine& e, services::KeyCode k) {
    MouseState& s = e.g.mouse.state;
    if (s.repeat_count == 0) {
        s.repeat_deadline = now(e) + kRepeatDelayTicks;
        s.repeat_count = 1;
        return k;
    }
    if (before(now(e), s.repeat_deadline)) return 0;
    // Firings 2 to 44 leave the deadline in the past, so each call fires; only from the 45th on is
    // it moved, by 2 ticks each time.
    ++s.repeat_count;
    if (s.repeat_count < kRepeatPageCount) return k;
    // Held at the limit, so that a long press neither overflows the count nor leaves the page
    // branch.
    s.repeat_count = kRepeatPageCount;
    if (k == services::kKeyDown) k = services::kKeyPgDn;
    if (k == services::kKeyUp) k = services::kKeyPgUp;
    s.repeat_deadline = now(e) + kRepeatFastTicks;
    return k;
}

uint8_t resolve_row(uint8_t row, uint16_t frame_top, uint16_t frame_bottom) {
    // FFh must be resolved first: as a signed byte it is -1 and would pass the next test as a
    // top-relative row. With a frame on rows 4 to 20, FFh gives 20 and 2 gives 6, while a row such
    // as 9 stays as it is.
    if (row == kZoneBottomRow) row = uint8_t(frame_bottom);
    if (int8_t(row) <= kLastTopRelativeRow) row = uint8_t(row + frame_top);
    return row;
}
}  // namespace

// The text starts three rows below the top frame line and ends one row above the bottom one.
uint16_t viewer_frame_top(Engine& e) { return uint16_t(e.g.video.text_window.top - 3); }
uint16_t viewer_frame_bottom(Engine& e) { return uint16_t(e.g.video.text_window.bottom + 1); }

uint16_t zone_contains(const HotZone& zone, uint16_t column, uint16_t row) {
    return zone.left <= column && column <= zone.right && zone.top <= row && row <= zone.bottom ? 1 : 0;
}

uint16_t zone_track(Engine& e, const HotZone& zone, uint16_t buttons) {
    if (!(zone.flags & kZoneTrack)) return 1;
    const MouseState& s = e.g.mouse.state;
    uint16_t inside = 0;
    // If the buttons have already changed on entry, the loop is skipped and the answer is 0.
    while (s.mouse_buttons == buttons) {
        const bool in = zone_contains(zone, s.mouse_col, s.mouse_row);
        if (in && !inside) {
            inside = 1;
            mouse_set_pointer(e, feedback_for(buttons));
        } else if (!in && inside) {
            inside = 0;
            mouse_set_pointer(e, kPointerPlain);
        }
        services::await_interrupt(e);
    }
    mouse_set_pointer(e, kPointerPlain);
    return inside;
}

HotZone whole_screen(Engine& e) {
    // Changed in a copy, so the stored zone keeps its own bottom row.
    HotZone z = e.g.mouse.whole_screen_zone;
    z.bottom = uint8_t(video::screen_rows(e) - 1);
    return z;
}

HotZone viewer_zone_rows(const HotZone& zone, uint16_t frame_top, uint16_t frame_bottom) {
    HotZone z = zone;
    z.top = resolve_row(z.top, frame_top, frame_bottom);
    z.bottom = resolve_row(z.bottom, frame_top, frame_bottom);
    return z;
}

namespace {
// The zone search shared by a held button and a finished click: `tracked(zone)` tells whether a
// zone under the pressed cell keeps the click (for a tracked zone, the release inside it).
template <class Tracked>
services::KeyCode dispatch(Engine& e, const HotZone* table, uint16_t buttons, uint16_t column, uint16_t row,
                           Tracked tracked) {
    const bool viewer_table = table == e.g.mouse.viewer_zones;
    const int n = zone_count(table);
    for (int i = 1; i <= n; ++i) {
        // A copy, since resolving the rows in the table itself would tie it to the window's
        // present place.
        HotZone zone = table[i];
        if (zone.flags & kZoneDisabled) continue;
        if (viewer_table) zone = viewer_zone_rows(zone, viewer_frame_top(e), viewer_frame_bottom(e));
        // The cell is tested first because tracked may wait for the button to change. A zone that
        // loses the click this way doesn't end the search; later zones are still tried.
        if (!zone_contains(zone, column, row) || !tracked(zone)) continue;
        if (buttons == kButtonsBoth) return services::kKeyF1;
        if (buttons == kButtonRight) return zone.right_key;
        if (!(zone.flags & kZoneRepeat)) return zone.left_key;
        // A 0 from the pause also ends the search, so no zone behind this one answers meanwhile.
        return repeat_rule(e, zone.left_key);
    }
    return 0;
}
}  // namespace

services::KeyCode zone_dispatch(Engine& e, const HotZone* table, uint16_t buttons, uint16_t column, uint16_t row) {
    return dispatch(e, table, buttons, column, row, [&](const HotZone& zone) { return zone_track(e, zone, buttons); });
}

services::KeyCode zone_dispatch_click(Engine& e, const HotZone* table, const Click& click) {
    return dispatch(e, table, click.buttons, click.press_col, click.press_row, [&](const HotZone& zone) {
        // The zone arrives with its rows already resolved, so press and release are tested against
        // the same rectangle.
        return !(zone.flags & kZoneTrack) || zone_contains(zone, click.release_col, click.release_row);
    });
}

}  // namespace orvex::mouse
