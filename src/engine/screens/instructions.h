// The instruction screens of the function menu: four pictures of 22 lines, 72 characters each, drawn
// over the viewer from row 2, column 3 (pad 1) in the cursor colour without its blink bit. Screen 0
// shows the ten function keys as key caps (function_menu turns it into a menu of the viewer's
// commands); screens 1-3 explain the page keys, the mouse and the resident operation.
#pragma once

#include <array>
#include <cstdint>

#include "engine/screens/pictures.h"

namespace orvex::screens {
struct Engine;
}

namespace orvex::screens {

constexpr uint16_t kInstructionsScreens = 4;
constexpr uint16_t kInstructionsLines = 22;  // 0 top border, 1-19 text, 20 bottom border, 21 shadow
constexpr uint16_t kInstructionsWidth = 72;

extern const std::array<std::array<PictureLine, kInstructionsLines>, kInstructionsScreens> instructions_pictures;

// Draws the 22 lines of screen 0-3 (any other number draws nothing). Covers columns 3-76, rows 2-23.
void draw_instruction_screen(Engine& e, uint16_t screen);

}  // namespace orvex::screens
