// The display adapter: where text video memory lies, snow control, the row count and the video mode.
#pragma once

#include <cstdint>

namespace orvex {
struct Engine;
}

namespace orvex::video {

// Sets video_segment and snow_control; on a colour adapter in a mode other than 2 or 3 sets mode 3.
void video_detect(Engine& e);

}  // namespace orvex::video
