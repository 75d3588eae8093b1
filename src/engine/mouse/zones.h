// Hot zones: rectangles of a ZoneTable that turn a click into a KeyCode, the tracking of a held
// button with pointer feedback, and the auto-repeat of the viewer's scroll lines.
#pragma once

#include <cstdint>

#include "engine/mouse/driver_calls.h"
#include "engine/mouse/mouse_globals.h"
#include "engine/services/keyboard.h"

namespace orvex::mouse {
struct Engine;
}

namespace orvex::mouse {

constexpr uint16_t kButtonLeft = 1, kButtonRight = 2, kButtonsBoth = 3;
constexpr uint16_t kRepeatDelayTicks = 6;
constexpr uint16_t kRepeatFastTicks = 2;
constexpr uint16_t kRepeatPageCount = 45;  // from the 45th firing on, lines become pages

// The number of zones of a table (its header's flags word).
inline int zone_count(const HotZone* table) { return table[0].flags; }

// 1 when (column, row) lies in the zone, bytes compared as unsigned.
uint16_t zone_contains(const HotZone& zone, uint16_t column, uint16_t row);

// For a tracked zone: follows the pointer while the button state stays `buttons`, showing the
// feedback character while it is inside, and returns 1 when the state changed with the pointer inside,
// else 0. An untracked zone returns 1 at once.
uint16_t zone_track(Engine& e, const HotZone& zone, uint16_t buttons);

// The KeyCode of the first enabled zone of `table` at (column, row) that answers the button state
// (1 or 3; 2 gives the right-button code), with the repeat rule for auto-repeat zones; 0 when none
// answers. In the viewer's table the rows follow the viewer's window.
services::KeyCode zone_dispatch(Engine& e, const HotZone* table, uint16_t buttons, uint16_t column, uint16_t row);

// zone_dispatch for a click that was pressed and released between two looks at the buttons: the zone
// is the one at the pressed cell, and a tracked zone answers when the release lay inside it too.
services::KeyCode zone_dispatch_click(Engine& e, const HotZone* table, const Click& click);

// The viewer window's top and bottom frame rows, from the text window the layout keeps.
uint16_t viewer_frame_top(Engine& e);
uint16_t viewer_frame_bottom(Engine& e);

// Rows FFh (the bottom frame row) and 0-2 (counted from the window's top row) of the viewer's table,
// resolved for a window whose frame spans rows frame_top to frame_bottom.
HotZone viewer_zone_rows(const HotZone& zone, uint16_t frame_top, uint16_t frame_bottom);

// whole_screen_zone as it is tracked while the right or both buttons are held: its bottom row is the
// screen's last row, so that the feedback shows on screens of more than 25 rows too.
HotZone whole_screen(Engine& e);

}  // namespace orvex::mouse
