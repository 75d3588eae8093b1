// The about box: a framed box over the viewer naming the open manual, optionally up to five lines of
// the manual's leading text, and the engine's name, version and credits below a separator.
#pragma once

#include <cstdint>

#include "engine/screens/pictures.h"

namespace orvex::screens {
struct Engine;
}

namespace orvex::screens {

// 0 top margin, 1 top of the frame, 2 interior, 3 separator, 4-7 the credit lines, 8 bottom of the
// frame, 9 bottom margin; each 50 wide, drawn at column 13 with pad 2.
constexpr int kAboutLines = 10, kAboutWidth = 50;
extern const PictureLine about_picture[kAboutLines];

constexpr uint16_t kAboutBufferSize = 80;

// Line n of the manual's text for the box into `buffer` (kAboutBufferSize bytes): 0 is the manual's
// name; 1 to 5 the lines of the leading text at the start of the file, offered only when manual flag
// bit 2 is set, each at most 70 characters (the rest of a longer line is the next line), a carriage
// return before its line feed dropped. Returns 1 with the line in the buffer, 0 when there is none.
uint16_t about_text_line(Engine& e, char* buffer, uint16_t n);

// Draws the box in cursor_attr without blink and waits for a key or a click. Returns 0; the caller
// repaints the viewer.
uint16_t about_box(Engine& e);

}  // namespace orvex::screens
