// The page window: its three sizes (full screen, upper half, lower half), the double-line frame with
// the manual name and the status labels, the More marks that tell the page goes on above or below,
// and the Printing mark. The geometry lives in ViewerGlobals::window; text_window in VideoGlobals.
#pragma once

#include <cstdint>

namespace orvex {
struct Engine;
}

namespace orvex::viewer {

constexpr uint8_t kPrintingAttr = 0x8F;  // blinking bright white on black

// Lays the window out for mode m (0 full, 1 upper half, 2 lower half; above 2 becomes 0) on the
// screen's current row count and limits the mouse pointer to the screen. Draws nothing.
void set_window_mode(Engine& e, uint16_t m);

// F5: the next window mode; uncovers the saved screen beside a half window, then redraws frame and
// page. Full screen starts the page from its top again.
void toggle_window(Engine& e);

// Draws the whole frame with the labels and the manual name, clears the text area, restores the saved
// screen outside a half window and sets the border colour.
void draw_frame(Engine& e);

// Draws or erases the two More marks for the current first_line.
void draw_more_marks(Engine& e);

// Draws (on) or erases (off) the blinking Printing mark on the bottom frame line.
void show_printing(Engine& e, bool on);

}  // namespace orvex::viewer
