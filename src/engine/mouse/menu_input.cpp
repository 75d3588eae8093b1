// menu_input and menu_hover.
#include "engine/mouse/menu_input.h"

#include "engine/mouse/driver_calls.h"
#include "engine/mouse/zones.h"
#include "engine/mouse/mouse_engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/text_output.h"

namespace orvex::mouse {

namespace {
// Repaints the attribute of every cell of the zone's rectangle, its bytes taken as signed.
void paint_zone(Engine& e, const HotZone& z, uint8_t attr) {
    const int left = int8_t(z.left), right = int8_t(z.right);
    const int top = int8_t(z.top), bottom = int8_t(z.bottom);
    if (left < 0 || right < left) return;
    for (int row = top < 0 ? 0 : top; row <= bottom; ++row)
        video::set_attr_run(e, uint16_t(row), uint16_t(left), uint16_t(right - left + 1), attr);
}


// Sleeps until the next interrupt unless a key or a mouse event is already waiting.
void wait_for_input(Engine& e) {
    if (!services::bios_key_pending(e) && !e.g.mouse.state.mouse_event) services::await_interrupt(e);
}

// The highlight for the pointer on (column, row).
void hover_at(Engine& e, const HotZone* table, uint16_t& current, uint8_t highlight, uint8_t normal,
              uint16_t column, uint16_t row) {
    const int n = zone_count(table);
    const bool has_current = current >= 1 && current <= n;
    if (has_current && zone_contains(table[current], column, row)) return;
    for (int i = 1; i <= n; ++i) {
        if (table[i].flags & kZoneDisabled) continue;
        if (!zone_contains(table[i], column, row)) continue;
        if (has_current) paint_zone(e, table[current], normal);
        paint_zone(e, table[i], highlight);
        current = uint16_t(i);
        return;
    }
}

// A click pressed and released between two looks at the buttons, answered as the same click held
// would have been: the right button gives Esc wherever it was; the left or both act on the zone
// pressed, highlighted first, and on no zone give -1 or -2 by where the release was.
services::KeyCode finished_click(Engine& e, const HotZone* table, uint16_t& current, uint8_t highlight,
                                 uint8_t normal, const Click& click) {
    if (click.buttons == kButtonRight) return services::kKeyEsc;
    hover_at(e, table, current, highlight, normal, click.press_col, click.press_row);
    // The pointer has moved on since the press: the next hover looks where it is now.
    e.g.mouse.state.mouse_event = 1;
    const services::KeyCode k = zone_dispatch_click(e, table, click);
    if (k != 0) return k;
    return zone_contains(table[0], click.release_col, click.release_row) ? kClickInDialog : kClickOutside;
}
}  // namespace

void menu_hover(Engine& e, const HotZone* table, uint16_t& current, uint8_t highlight, uint8_t normal) {
    MouseState& s = e.g.mouse.state;
    if (!s.mouse_event) return;
    s.mouse_event = 0;
    hover_at(e, table, current, highlight, normal, s.mouse_col, s.mouse_row);
}

services::KeyCode menu_input(Engine& e, const HotZone* table, uint16_t& current, uint8_t highlight, uint8_t normal,
                             services::ScreenLayout* layout) {
    MouseState& s = e.g.mouse.state;
    if (!s.mouse_present) return services::read_key(e, layout);
    for (;;) {
        menu_hover(e, table, current, highlight, normal);
        if (services::key_waiting(e)) return services::read_key(e);
        // A press can arrive during the key check, with no move before it: the highlight follows it
        // first, so that the caller, which acts on the highlighted zone, acts on the one clicked. The
        // buttons are read after it, since its drawing lets a release arrive too.
        menu_hover(e, table, current, highlight, normal);
        const uint16_t buttons = s.mouse_buttons;
        if (buttons == 0) {
            const Click click = mouse_take_click(e);
            if (click.buttons) return finished_click(e, table, current, highlight, normal, click);
            if (layout && layout->out_of_date()) {
                layout->lay_out_again();
                // The screen was drawn again in its plain colours: the zone the pointer lit is lit again.
                const int n = zone_count(table);
                if (current >= 1 && current <= n && zone_contains(table[current], s.mouse_col, s.mouse_row))
                    paint_zone(e, table[current], highlight);
                continue;
            }
            wait_for_input(e);
            continue;
        }
        services::KeyCode k;
        if (buttons == kButtonRight) {
            zone_track(e, whole_screen(e), kButtonRight);
            k = services::kKeyEsc;
        } else {
            k = zone_dispatch(e, table, buttons, s.mouse_col, s.mouse_row);
        }
        if (k != 0) {
            // The click is answered: its counts must not come back as a quick one.
            mouse_take_click(e);
            return k;
        }
        mouse_wait_release(e);
        return zone_contains(table[0], s.mouse_col, s.mouse_row) ? kClickInDialog : kClickOutside;
    }
}

void wait_any_input(Engine& e, services::ScreenLayout* layout) {
    for (;;) {
        if (services::key_waiting(e)) {
            services::read_key(e);
            return;
        }
        if (mouse_button_down(e)) {
            mouse_wait_release(e);
            return;
        }
        // A click pressed and released since the last look counts as one held.
        if (mouse_take_click(e).buttons) return;
        if (layout && layout->out_of_date()) {
            layout->lay_out_again();
            continue;
        }
        // Nothing yet: sleep until the next interrupt (a key, a mouse event or the timer).
        if (!services::bios_key_pending(e)) services::await_interrupt(e);
    }
}

}  // namespace orvex::mouse
