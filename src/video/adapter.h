// The display adapter: where text video memory lies, snow control, the row count and the video mode.
#pragma once

#include <cstdint>

namespace orvex {
struct Engine;
}

namespace orvex::video {

// Sets video_segment and snow_control; on a colour adapter in a mode other than 2 or 3 sets mode 3.
void video_detect(Engine& e);

// Sets snow_control to `flag` (0 or 1).
void set_snow_control(Engine& e, uint8_t flag);

// BIOS video function 00h with `mode`.
void set_video_mode(Engine& e, uint8_t mode);

// Blanks the whole screen in `attr`, sets the border from it and homes the cursor.
void clear_screen(Engine& e, uint8_t attr);

}  // namespace orvex::video
