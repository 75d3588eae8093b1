// The input loop of the menus and dialogs: keys and mouse alike become KeyCodes, and the pointer
// moving over a zone moves the menu's highlight there.
#pragma once

#include <cstdint>

#include "engine/mouse/mouse_globals.h"
#include "engine/services/keyboard.h"

namespace orvex::mouse {
struct Engine;
}

namespace orvex::mouse {

constexpr services::KeyCode kClickInDialog = -1;   // a click inside the dialog but on no zone
constexpr services::KeyCode kClickOutside = -2;    // a click outside the dialog

// The next input of a menu whose zones are `table`: a key (read_key), a zone's KeyCode, 27 for the
// right button, or -1/-2 for a click on no zone, inside or outside the table's header rectangle (by
// where the button was released). `current` is the highlighted zone's index and follows the pointer
// (menu_hover), repainting the highlight in `highlight` and the old zone in `normal`. Without a mouse
// this is read_key. `layout`, when given, is looked at each time round the wait
// (services::ScreenLayout).
services::KeyCode menu_input(Engine& e, const HotZone* table, uint16_t& current, uint8_t highlight, uint8_t normal,
                             services::ScreenLayout* layout = nullptr);

// After a mouse event: when the pointer lies on an enabled zone other than `current`, repaints the two
// zones' rectangles and makes it current. Off every zone the highlight stays.
void menu_hover(Engine& e, const HotZone* table, uint16_t& current, uint8_t highlight, uint8_t normal);

// Returns after a key, which it removes, or after a mouse button press once every button is up.
// `layout`, when given, is looked at each time round the wait.
void wait_any_input(Engine& e, services::ScreenLayout* layout = nullptr);

}  // namespace orvex::mouse
