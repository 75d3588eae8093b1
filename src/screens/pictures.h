// The small pictures of the program: the boxes of the manual menu, the Option Menu and the error
// notices, the viewer's frame lines, and the frame lines of the two framed notices printed through
// DOS. A picture is an array of run-length coded lines (01h n ch: n copies of ch; 06h-FEh: the byte
// itself; 00h: the end), drawn with draw_line; every line of a picture expands to the same width.
// The larger pictures (about box, instruction pages, colour screen) live beside their screens.
#pragma once

#include <cstdint>

namespace orvex::screens {

using PictureLine = const uint8_t*;

// Lines x width; placement and line roles are the owners' (manual menu, Option Menu, pop-up errors,
// critical-error box).
constexpr int kManualMenuLines = 5, kManualMenuWidth = 42;  // 0 top, 1 title, 2 separator, 3 interior, 4 bottom
constexpr int kSingleManualLines = 5, kSingleManualWidth = 31;
constexpr int kOptionMenuLines = 5, kOptionMenuWidth = 30;  // 0 top, 1 title, 2 separator, 3 interior, 4 bottom
constexpr int kFileErrorLines = 8, kFileErrorWidth = 50;
constexpr int kLookupFailedLines = 7, kLookupFailedWidth = 32;  // line 3 takes the word; line 0 erases
constexpr int kDeviceErrorLines = 8, kDeviceErrorWidth = 36;

extern const PictureLine manual_menu_picture[kManualMenuLines];
extern const PictureLine single_manual_picture[kSingleManualLines];
extern const PictureLine option_menu_picture[kOptionMenuLines];
extern const PictureLine file_error_picture[kFileErrorLines];
extern const PictureLine lookup_failed_picture[kLookupFailedLines];
extern const PictureLine device_error_picture[kDeviceErrorLines];

// The viewer's frame, 80 wide, drawn with pad 0: top line, title row, separator, bottom line (the
// text rows between are the title row's sides).
constexpr int kFrameLines = 4, kFrameWidth = 80;
constexpr int kFrameTop = 0, kFrameTitle = 1, kFrameSeparator = 2, kFrameBottom = 3;
extern const PictureLine frame_picture[kFrameLines];

// The framed notices printed through DOS when the resident engine becomes active and when it is
// removed: three lines each, each ended by CR LF, the first begun by a CR. Expand them with
// expand_lines (draw_line.h) into a buffer of at least kNoticeBufferSize bytes.
constexpr int kNoticeLines = 3;
constexpr uint16_t kNoticeBufferSize = 160;
extern const PictureLine resident_active_notice[kNoticeLines];
extern const PictureLine resident_removed_notice[kNoticeLines];

}  // namespace orvex::screens
