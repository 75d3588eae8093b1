// The viewer's own pictures: the boxes of the Manual Selection Menu and the frame lines of the page
// window, in the run-length coded form of screens/pictures.h, drawn with draw_line.
#pragma once

#include "engine/viewer/draw_line.h"

namespace orvex::viewer {

// Lines x width; placement and line roles are the owners' (manual menu, window).
constexpr int kManualMenuLines = 5, kManualMenuWidth = 42;  // 0 top, 1 title, 2 separator, 3 interior, 4 bottom
constexpr int kSingleManualLines = 5, kSingleManualWidth = 31;

extern const PictureLine manual_menu_picture[kManualMenuLines];
extern const PictureLine single_manual_picture[kSingleManualLines];

// The viewer's frame, 80 wide, drawn with pad 0: top line, title row, separator, bottom line (the
// text rows between are the title row's sides).
constexpr int kFrameLines = 4, kFrameWidth = 80;
constexpr int kFrameTop = 0, kFrameTitle = 1, kFrameSeparator = 2, kFrameBottom = 3;
extern const PictureLine frame_picture[kFrameLines];

}  // namespace orvex::viewer
