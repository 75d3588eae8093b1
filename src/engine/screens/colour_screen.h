// The Option Menu's colour editor: a full screen with the eight colour items, a bar of the sixteen
// colours, and an example of the viewer painted in the edited colours. It edits the editor's values
// (EditorValues in screens_globals.h); option_menu applies them.
#pragma once

#include <array>
#include <cstdint>

#include "engine/database/database_globals.h"
#include "engine/screens/pictures.h"
#include "engine/screens/screens_globals.h"

namespace orvex::screens {
struct Engine;
}

namespace orvex::screens {

constexpr int kColourPictureLines = 22, kColourPictureWidth = 74;
extern const std::array<PictureLine, kColourPictureLines> colour_picture;

// Items, numbered 1-8 as on the screen and in colour_zones.
constexpr uint16_t kItemBackground = 1, kItemBorder = 2, kItemText = 3, kItemLink = 4, kItemHilite1 = 5,
                   kItemHilite2 = 6, kItemCursorBackground = 7, kItemCursorForeground = 8;

struct ColourItemInfo {
    const char* label;  // 17 characters
    uint8_t row;
    uint8_t highest;    // 7 or 15
    uint8_t may_blink;
};
inline constexpr uint8_t kItemLabelColumn = 12;
inline constexpr ColourItemInfo kColourItemInfo[8] = {
    {"   background    ", 11, 7, 0},  {"overscan (border)", 12, 7, 0}, {"  text & frame   ", 13, 15, 0},
    {"    hyperlink    ", 15, 15, 1}, {" hilite color #1 ", 16, 15, 1}, {" hilite color #2 ", 17, 15, 1},
    {"cursor background", 19, 7, 0},  {"cursor foreground", 20, 15, 1},
};

// The seven attributes the editor's values stand for: every foreground over its background with bit 7
// cleared, then the item's blink bit where it may blink; inverse is text over background swapped, so
// a bright text colour gives its plain colour as the inverse background; border is the overscan colour
// in the high nibble.
database::ColourSet editor_colours(const EditorValues& editor);

// Runs the editor from item 1. Returns 1 (Enter: keep the edits) or 0 (Esc, F9, F10, the right
// button or a click outside: the caller drops them).
uint16_t colour_screen(Engine& e);

// Repaints the example window and the F2 button in the edited colours, for the selected item 1-8.
void paint_example(Engine& e, uint16_t item);

}  // namespace orvex::screens
