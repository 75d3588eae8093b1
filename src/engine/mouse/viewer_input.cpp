// viewer_input, viewer_hover and hover_link.
#include "engine/mouse/viewer_input.h"

#include "engine/mouse/driver_calls.h"
#include "engine/mouse/zones.h"
#include "engine/mouse/mouse_engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/text_output.h"

namespace orvex::mouse {

namespace {
constexpr uint16_t kLastColumn = 79;
constexpr uint16_t kLinkPaintExtra = 2;  // a link is painted on its length + 2 cells

uint16_t screen_row(Engine& e, ViewerView& view, const LinkPlace& p) {
    return uint16_t(e.g.video.text_window.top + p.line - view.first_line());
}

void paint_link(Engine& e, ViewerView& view, uint16_t link, uint8_t attr) {
    const LinkPlace p = view.link_place(link);
    video::set_attr_run(e, screen_row(e, view, p), p.column, uint16_t(p.length + kLinkPaintExtra), attr);
}

uint8_t pointer_character(Engine& e, ViewerView& view, uint16_t column, uint16_t row) {
    const uint16_t frame_top = viewer_frame_top(e), frame_bottom = viewer_frame_bottom(e);
    const uint16_t text_top = e.g.video.text_window.top;
    const bool text_rows = row >= text_top && row < frame_bottom;
    if (column == 0 && text_rows) return kPointerLeft;
    if (column == kLastColumn && text_rows) return kPointerRight;
    if (view.more_than_window()) {
        if (row == frame_top + 2 && view.first_line() > 0) return kPointerUp;
        if (row == frame_bottom && view.lines_below()) return kPointerDown;
    }
    return kPointerPlain;
}
// hover_link for the pointer on (column, row).
void hover_link_at(Engine& e, ViewerView& view, uint16_t& cursor, uint16_t column, uint16_t row) {
    for (uint16_t link = view.first_visible_link(); link; link = view.next_visible_link(link)) {
        const LinkPlace p = view.link_place(link);
        if (screen_row(e, view, p) != row) continue;
        if (column < p.column || column > p.column + p.length) continue;
        const video::ColourSet& c = e.colours;
        if (cursor) paint_link(e, view, cursor, c.link_attr);
        paint_link(e, view, link, c.cursor_attr);
        cursor = link;
        return;
    }
}

// The pointer feedback, the cursor and zone 1 for the pointer on (column, row).
void hover_at(Engine& e, ViewerView& view, uint16_t& cursor, uint16_t column, uint16_t row) {
    const uint8_t ch = pointer_character(e, view, column, row);
    mouse_set_pointer(e, ch);
    if (ch != kPointerPlain) return;
    hover_link_at(e, view, cursor, column, row);
    HotZone& zone = e.g.mouse.viewer_zones[kLinkZone];
    // Without a current hyperlink the zone is switched off, so that a click on the frame's labels
    // behind it still reaches their zones.
    if (cursor) {
        const LinkPlace p = view.link_place(cursor);
        const uint16_t link_row = screen_row(e, view, p);
        zone.left = uint8_t(p.column);
        zone.right = uint8_t(p.column + p.length);
        zone.top = zone.bottom = uint8_t(link_row);
        zone.flags = kZoneTrack;
    } else {
        zone.flags = kZoneTrack | kZoneDisabled;
    }
}

// A click pressed and released between two looks at the buttons, answered as the same click held
// would have been: both buttons give F1 and the right one Esc wherever they were, and the left one
// acts on the zone it was pressed on, the cursor and zone 1 first following the pressed cell.
services::KeyCode finished_click(Engine& e, ViewerView& view, uint16_t& cursor, const Click& click) {
    if (click.buttons == kButtonsBoth) return services::kKeyF1;
    if (click.buttons & kButtonRight) return services::kKeyEsc;
    hover_at(e, view, cursor, click.press_col, click.press_row);
    // The pointer has moved on since the press: the next hover shows it where it is now.
    e.g.mouse.state.mouse_event = 1;
    return zone_dispatch_click(e, e.g.mouse.viewer_zones, click);
}
}  // namespace

void hover_link(Engine& e, ViewerView& view, uint16_t& cursor) {
    const MouseState& s = e.g.mouse.state;
    hover_link_at(e, view, cursor, s.mouse_col, s.mouse_row);
}

void viewer_hover(Engine& e, ViewerView& view, uint16_t& cursor) {
    MouseState& s = e.g.mouse.state;
    if (!s.mouse_event) return;
    hover_at(e, view, cursor, s.mouse_col, s.mouse_row);
    s.mouse_event = 0;
}

services::KeyCode viewer_input(Engine& e, ViewerView& view, uint16_t& cursor, services::ScreenLayout* layout) {
    MouseState& s = e.g.mouse.state;
    if (!s.mouse_present) return services::read_key(e, layout);
    for (;;) {
        viewer_hover(e, view, cursor);
        if (services::key_waiting(e)) return services::read_key(e);
        // A press can arrive during the key check, with no move before it: the cursor and zone 1
        // follow it first, so that a click on a hyperlink follows that hyperlink. The buttons are read
        // after it, since its drawing lets a release arrive too.
        viewer_hover(e, view, cursor);
        const uint16_t buttons = s.mouse_buttons;
        services::KeyCode k = 0;
        if (buttons == 0) {
            s.repeat_count = 0;
            const Click click = mouse_take_click(e);
            if (click.buttons) k = finished_click(e, view, cursor, click);
            // A scroll line's one line for the click; the count starts over at the next press.
            s.repeat_count = 0;
        } else if (buttons & kButtonRight) {
            k = buttons == kButtonsBoth ? services::kKeyF1 : services::kKeyEsc;
            zone_track(e, whole_screen(e), buttons);
            mouse_wait_release(e);
        } else {
            k = zone_dispatch(e, e.g.mouse.viewer_zones, kButtonLeft, s.mouse_col, s.mouse_row);
            // The press seen held is answered: its counts must not come back as a quick click.
            mouse_take_click(e);
        }
        if (k != 0) return k;
        // Looked at here, not between the key check and the reading of the buttons, so that a press
        // and its release arriving meanwhile cannot slip between the two.
        if (layout && layout->out_of_date()) {
            layout->lay_out_again();
            continue;
        }
        // Nothing to act on yet (no button, or a held scroll line in its pause): sleep until the next
        // interrupt unless a key or a mouse event is already waiting.
        if (!services::bios_key_pending(e) && !s.mouse_event) services::await_interrupt(e);
    }
}

}  // namespace orvex::mouse
