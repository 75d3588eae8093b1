// The globals of the screen and video subsystem, one record in the data segment (engine.h).
#pragma once

#include <cstdint>

namespace orvex::video {

constexpr uint16_t kVideoMonoSegment = 0xB000;
constexpr uint16_t kVideoColourSegment = 0xB800;

struct VideoGlobals {
    uint16_t video_segment = 0;  // 0 until video_detect has run
    uint8_t snow_control = 0;
    uint16_t current_save = 0;   // offset of the ScreenSave now in force (start-up or pop-up), 0 for none
};

}  // namespace orvex::video
