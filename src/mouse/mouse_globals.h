// The globals of the engine's mouse layer, one record in the data segment (services/engine.h).
#pragma once

#include <cstdint>

namespace orvex::mouse {

constexpr uint16_t kZoneTrack = 0x0001;
constexpr uint16_t kZoneDisabled = 0x0002;
constexpr uint16_t kZoneRepeat = 0x0004;
// In the viewer's table a row of FFh is the window's bottom frame row and 0-2 count from its top row.
constexpr uint8_t kZoneBottomRow = 0xFF;

struct HotZone {
    uint8_t left, top, right, bottom;
    uint16_t flags;
    int16_t left_key;
    int16_t right_key;
};
static_assert(sizeof(HotZone) == 10);

constexpr int kViewerZoneCount = 9;
constexpr int kManualNameZone = 6;  // the manual's name in the frame; its right column follows the name

struct MouseGlobals {
    // Record 0 is the header (bounds, zone count in flags); records 1-9 the viewer's zones.
    HotZone viewer_zones[kViewerZoneCount + 1] = {
        {0, 0, 79, 24, kViewerZoneCount, 0, 0},
        {0, 0, 0, 0, kZoneTrack, 13, 27},
        {0, 2, 79, 2, kZoneRepeat, -72, 27},
        {0, kZoneBottomRow, 79, kZoneBottomRow, kZoneRepeat, -80, 27},
        {0, 2, 0, kZoneBottomRow, 0, 45, 27},
        {79, 2, 79, kZoneBottomRow, 0, 43, 27},
        {2, 0, 30, 0, kZoneTrack, -64, 27},
        {50, 0, 57, 0, kZoneTrack, -59, 27},
        {58, 0, 66, 0, kZoneTrack, -68, 27},
        {67, 0, 77, 0, kZoneTrack, 27, 27},
    };
};

}  // namespace orvex::mouse
