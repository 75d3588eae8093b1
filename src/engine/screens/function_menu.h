// The function menu (F1 on a page, or both mouse buttons): the four instruction screens over the
// viewer, the first of which is also a menu of the function keys. view_loop pushes the page before
// the menu and pops one entry after it; the menu hands a command back by pushing an entry whose topic
// is that command (or topic 2 for F2), and pushes nothing to return to the page.
#pragma once

#include <cstdint>

namespace orvex::screens {
struct Engine;
}

namespace orvex::screens {

// Runs the menu from screen 0. F4/Shift-F4 print the page, F5 changes the window and F8 shows the
// about box, each over the page and then screen 0 again; F2, F6, F7, F9 and F10 push their command
// and leave; Backspace, Esc, the right button and a click outside the box leave; anything else turns
// to the next screen, and the sequence ends after screen 3. Returns 0 with the frame redrawn.
uint16_t function_menu(Engine& e);

// The highlight of the key cap under the pointer on screen 0, for `cursor_attr`: the cursor colours
// swapped (blink and intensity dropped), or 0Fh when they are equal.
uint8_t key_cap_highlight(uint8_t cursor_attr);

}  // namespace orvex::screens
