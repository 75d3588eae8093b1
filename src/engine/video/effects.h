// The page-change effects: a blank outline that zooms between a hyperlink's rectangle and the text
// window, and a sweep of blank columns across the window; with the rectangle helpers they draw with.
#pragma once

#include <cstdint>

#include "engine/video/video_globals.h"

namespace orvex::video {
struct Engine;
}

namespace orvex::video {

struct Point {
    uint8_t column, row;
};

// Clips `r` to `limits` in place. On an axis where r lies wholly outside the limits, the result spans
// the limits' whole range on that axis.
void clip_rect(Rect& r, const Rect& limits);

// Writes `cell` (character low, attribute high) into every cell of the outline of `r`, pointer hidden.
void outline_rect(Engine& e, const Rect& r, uint16_t cell);

// Blanks `r`, clipped to text_window, in `attr` through the BIOS, pointer hidden.
void clear_rect(Engine& e, Rect r, uint8_t attr);

// Writes `cell` into column `column` from row `top` to row `bottom` (inclusive).
void fill_column(Engine& e, uint16_t column, uint16_t top, uint16_t bottom, uint16_t cell);

// Moves `current` one step along the straight line from `start` to `target`: one cell along the longer
// axis (the column axis on a tie), the other coordinate following the line in proportion.
void step_corner(Point& current, Point start, Point target);

// The zoom effect from `from` to `to`, both clipped to text_window, in blanks of the text colour, one
// millisecond per step (no wait while a key is waiting); ends with `from` (clipped) blanked.
void zoom_transition(Engine& e, Rect from, Rect to);

// Direction 0: clear_text_window. Direction 1: blank columns of text_window swept left to right in
// `attr`, one millisecond per column; any other direction right to left.
void sweep_transition(Engine& e, uint16_t direction, uint8_t attr);

}  // namespace orvex::video
