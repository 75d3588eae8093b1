// function_menu: the instruction screens and the function keys of screen 0.
#include "engine/screens/function_menu.h"

#include "engine/mouse/menu_input.h"
#include "engine/screens/about.h"
#include "engine/screens/instructions.h"
#include "engine/screens/screens_engine.h"
#include "engine/services/keyboard.h"
#include "engine/viewer/history.h"
#include "engine/viewer/page_display.h"
#include "engine/viewer/print.h"
#include "engine/viewer/view_loop.h"
#include "engine/viewer/window.h"

namespace orvex::screens {

namespace {

using services::KeyCode;

// Extended keys arrive as negative codes, here the BIOS scan code negated: F4 has scan code 62, so
// it is -62.
constexpr KeyCode kKeyF4 = -62, kKeyF5 = -63, kKeyF7 = -65, kKeyF8 = -66;
constexpr uint8_t kEqualColoursHighlight = 0x0F;
constexpr uint16_t kFirstZone = 1;

// A command for the viewer loop, pushed with no cursor, first line 0 and no transition.
void push_command(Engine& e, int16_t command) { viewer::history_push(e, command, 0, 0, viewer::Transition::none()); }

// The page again under what the menu drew.
void redraw_page(Engine& e) {
    viewer::draw_frame(e);
    viewer::draw_page(e);
}

// stay draws screen 0 again and waits for another input, next_screen turns to screen 1, leave goes
// to the closing draw_frame, and done returns at once because the page is already redrawn.
enum class Outcome { stay, next_screen, leave, done };

// One input of screen 0 and what it does.
Outcome screen_zero(Engine& e, uint16_t& zone) {
    // This must equal the attribute draw_instruction_screen paints with, or a key cap that loses
    // the highlight would stand out from the box.
    const uint8_t normal = uint8_t(e.g.database.colours.cursor_attr & video::kNoBlink);
    viewer::WindowLayout layout(e, [&] { draw_instruction_screen(e, 0); });
    const KeyCode k = mouse::menu_input(e, e.g.mouse.function_key_zones, zone,
                                        key_cap_highlight(e.g.database.colours.cursor_attr), normal, &layout);
    switch (k) {
    case services::kKeyF2:
        push_command(e, viewer::kMainMenuTopic);
        return Outcome::leave;
    case kKeyF4:
    case services::kKeyShiftF4:
        // The box covers the page at this point, so the page is drawn first and the printing
        // notice appears over it; the menu comes back when stay restarts the loop.
        redraw_page(e);
        viewer::show_printing(e, true);
        if (!viewer::print_topic(e, k == kKeyF4 ? viewer::kPrintLinesF4 : viewer::kPrintLinesShiftF4))
            services::beep(e);
        viewer::show_printing(e, false);
        viewer::draw_more_marks(e);
        return Outcome::stay;
    case kKeyF5:
        viewer::toggle_window(e);
        return Outcome::stay;
    case services::kKeyF6:
        push_command(e, viewer::kCommandManuals);
        return Outcome::leave;
    case kKeyF7:
        push_command(e, viewer::kCommandOptions);
        return Outcome::leave;
    case kKeyF8:
        redraw_page(e);
        about_box(e);
        return Outcome::stay;
    case services::kKeyF9:
        push_command(e, viewer::kCommandExit);
        return Outcome::leave;
    case services::kKeyF10:
        push_command(e, viewer::kCommandLeave);
        // The whole page is drawn here because done skips the draw_frame at the end of
        // function_menu, and F10 leaves this page on the screen.
        redraw_page(e);
        return Outcome::done;
    case services::kKeyBackspace:
    case services::kKeyEsc:
    case mouse::kClickOutside:
        return Outcome::leave;
    default:
        // F1, F3, every other key and a click in the box on no key cap turn to the next screen.
        return Outcome::next_screen;
    }
}

}  // namespace

uint8_t key_cap_highlight(uint8_t cursor_attr) {
    // Both colours are cut to three bits before they are compared. 1Eh gives f = 6, b = 1 and so
    // 61h; 19h, bright blue on blue, gives 1 and 1 and falls back to 0Fh.
    const uint8_t f = cursor_attr & 0x07, b = (cursor_attr >> 4) & 0x07;
    return f == b ? kEqualColoursHighlight : uint8_t(f << 4 | b);
}

uint16_t function_menu(Engine& e) {
    uint16_t screen = 0;
    // It lives outside the loop, so screen 0 resumes with the zone it last had after F4, F5 or F8.
    uint16_t zone = kFirstZone;
    while (screen < kInstructionsScreens) {
        draw_instruction_screen(e, screen);
        if (screen == 0) {
            const Outcome o = screen_zero(e, zone);
            if (o == Outcome::done) return 0;
            if (o == Outcome::leave) break;
            if (o == Outcome::next_screen) screen = 1;
            continue;
        }
        // The number is captured by value because screen is incremented next; a reference would
        // make a redraw show the following picture, or nothing after screen 3.
        viewer::WindowLayout layout(e, [&e, shown = screen] { draw_instruction_screen(e, shown); });
        ++screen;
        uint16_t page_zone = kFirstZone;
        const uint8_t attr = uint8_t(e.g.database.colours.cursor_attr & video::kNoBlink);
        // The same attribute serves as highlight and normal colour, so the page zone never changes
        // its look.
        const KeyCode k = mouse::menu_input(e, e.g.mouse.instructions_page_zone, page_zone, attr, attr, &layout);
        if (k == services::kKeyBackspace || k == services::kKeyEsc || k == mouse::kClickOutside) break;
    }
    viewer::draw_frame(e);
    return 0;
}

}  // namespace orvex::screens
