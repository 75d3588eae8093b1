// The page window: its three sizes (full screen, upper half, lower half), the double-line frame with
// the manual name and the status labels, the More marks that tell the page goes on above or below,
// and the Printing mark. The geometry lives in ViewerGlobals::window; text_window in VideoGlobals.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/services/keyboard.h"

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

constexpr uint8_t kPrintingAttr = 0x8F;  // blinking bright white on black

// Lays the window out for mode m (0 full, 1 upper half, 2 lower half; above 2 becomes 0) on the
// screen's current row count and limits the mouse pointer to the screen. Draws nothing.
void set_window_mode(Engine& e, uint16_t m);

// True when the screen's row count is no longer the one the window was laid out for.
bool window_out_of_date(Engine& e);

// Lays the window out again for the screen's row count in the same window mode and draws frame,
// page and More marks: the page keeps its scroll position, pulled back when the window has grown so that it ends at
// the last line, and moved on only as far as keeps the hyperlink cursor in view when it has shrunk.
void relayout_window(Engine& e);

// The page window as a ScreenLayout for the input routines: out of date when window_out_of_date;
// laid out again by relayout_window, then `over` (a menu or box shown over the page, the cursor's
// highlight) is drawn again.
class WindowLayout final : public services::ScreenLayout {
public:
    WindowLayout(Engine& e, std::function<void()> over) : e_(e), over_(std::move(over)) {}
    bool out_of_date() override { return window_out_of_date(e_); }
    void lay_out_again() override {
        relayout_window(e_);
        if (over_) over_();
    }

private:
    Engine& e_;
    std::function<void()> over_;
};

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
