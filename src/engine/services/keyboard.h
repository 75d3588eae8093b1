// Keys as KeyCode values: a key's character code 1-255, or minus its BIOS scan code for a key
// without a character. read_key, the two cheap tests for a waiting key, the bell, and the wait for
// the next interrupt. The delay and the timer are delay.h; the wait for a key or a click is
// mouse/menu_input.h (it asks the mouse layer, which lies above this one).
#pragma once

#include <cstdint>

#include "pc/interrupts.h"

namespace orvex::services {
struct Engine;
}

namespace orvex::services {

using KeyCode = int16_t;

constexpr KeyCode kKeyBackspace = 8, kKeyEnter = 13, kKeyEsc = 27, kKeySpace = 32;
constexpr KeyCode kKeyPlus = 43, kKeyEquals = 61, kKeyMinus = 45;
constexpr KeyCode kKeyF1 = -59, kKeyF2 = -60, kKeyF6 = -64, kKeyF9 = -67, kKeyF10 = -68, kKeyShiftF4 = -87;
constexpr KeyCode kKeyHome = -71, kKeyUp = -72, kKeyPgUp = -73, kKeyLeft = -75, kKeyRight = -77;
constexpr KeyCode kKeyEnd = -79, kKeyDown = -80, kKeyPgDn = -81, kKeyCtrlEnd = -117, kKeyCtrlHome = -119;

using pc::kIntKeyboard;

// A screen that lays itself out again when the screen's row count changes while it waits for input
// (the terminal was resized, as a font of another height would change it on an EGA or VGA). The input
// routines given one ask it each time round their wait, so that the change shows at once; the screen
// itself learns the row count as it always does (screen_rows, from the BIOS), never by a message.
class ScreenLayout {
public:
    virtual ~ScreenLayout() = default;
    // True when the screen no longer has the row count this screen was drawn for.
    virtual bool out_of_date() = 0;
    // Lays the screen out for the row count it has now and draws it again, its state kept.
    virtual void lay_out_again() = 0;
};

// The next key, waiting for one (BIOS keyboard service 00h).
KeyCode read_key(Engine& e);

// The next key, waiting for one with `layout` looked at each time round the wait (service 01h and a
// halt until the next interrupt); without a layout this is read_key.
KeyCode read_key(Engine& e, ScreenLayout* layout);

// 1 when a key is waiting (service 01h), else 0; the key stays.
uint16_t key_waiting(Engine& e);

// 1 when the head and tail words of the BIOS keyboard buffer differ, else 0. No BIOS call.
uint16_t bios_key_pending(Engine& e);

// Rings the bell (BIOS teletype output of 07h).
void beep(Engine& e);

// Sleeps until the next hardware interrupt has been served (HLT), the way a program waits for a key
// or a mouse event; interrupts are enabled for the wait, as the BIOS's own key wait does, and the
// interrupt flag is put back afterwards.
void await_interrupt(Engine& e);

}  // namespace orvex::services
