// The small pictures of the screens: the boxes of the Option Menu and the error notices, and the frame
// lines of the two framed notices printed through DOS. A picture is an array of run-length coded lines
// (01h n ch: n copies of ch; 06h-FEh: the byte itself; 00h: the end), drawn with draw_line
// (viewer/draw_line.h); every line of a picture expands to the same width. The viewer's own pictures
// (its frame and the Manual Selection Menu's boxes) are in viewer/viewer_pictures.h; the larger
// pictures (about box, instruction pages, colour screen) live beside their screens.
#pragma once

#include <cstdint>

#include "engine/viewer/draw_line.h"

namespace orvex::screens {

using viewer::PictureLine;

// Lines x width; placement and line roles are the owners' (Option Menu, pop-up errors, critical-error
// box).
constexpr int kOptionMenuLines = 5, kOptionMenuWidth = 30;  // 0 top, 1 title, 2 separator, 3 interior, 4 bottom
constexpr int kFileErrorLines = 8, kFileErrorWidth = 50;
constexpr int kLookupFailedLines = 7, kLookupFailedWidth = 32;  // line 3 takes the word; line 0 erases
constexpr int kDeviceErrorLines = 8, kDeviceErrorWidth = 36;
constexpr int kFormatErrorLines = 7, kFormatErrorWidth = 55;  // line 2 takes the message; line 0 is blank

extern const PictureLine option_menu_picture[kOptionMenuLines];
extern const PictureLine file_error_picture[kFileErrorLines];
extern const PictureLine lookup_failed_picture[kLookupFailedLines];
extern const PictureLine device_error_picture[kDeviceErrorLines];
extern const PictureLine format_error_picture[kFormatErrorLines];

// The framed notices printed through DOS when the resident engine becomes active and when it is
// removed: three lines each, each ended by CR LF, the first begun by a CR. Expand them with
// expand_lines (viewer/draw_line.h) into a buffer of at least kNoticeBufferSize bytes.
constexpr int kNoticeLines = 3;
constexpr uint16_t kNoticeBufferSize = 160;
extern const PictureLine resident_active_notice[kNoticeLines];
extern const PictureLine resident_removed_notice[kNoticeLines];

}  // namespace orvex::screens
