// The mouse driver's int 33h functions, by AX, and the answers they give: what the driver
// (pc/mouse/driver.cpp) serves and what the engine's mouse layer and LINUX.COM call.
#pragma once

#include <cstdint>

namespace pc::mouse {

enum Function : uint16_t {
    kReset = 0x00,
    kShow = 0x01,
    kHide = 0x02,
    kGetPosition = 0x03,
    kSetPosition = 0x04,
    kPressData = 0x05,
    kReleaseData = 0x06,
    kHorizontalRange = 0x07,
    kVerticalRange = 0x08,
    kTextPointer = 0x0A,
    kMotionCounters = 0x0B,
    kSetRoutine = 0x0C,
    kMickeyRatio = 0x0F,
    kSwapRoutine = 0x14,
    kStateSize = 0x15,
    kSaveState = 0x16,
    kRestoreState = 0x17,
    kWheelApi = 0x11,
    kSetSensitivity = 0x1A,
    kGetSensitivity = 0x1B,
    kSoftwareReset = 0x21,
    kVersion = 0x24,
};

constexpr uint16_t kResetAnswer = 0xFFFF;  // AX after function 00h or 21h: a mouse is present
constexpr uint16_t kWheelApiAnswer = 0x574D;  // AX after function 11h: the wheel interface is there
constexpr uint16_t kWheelPresent = 0x0001;    // CX bit 0 after function 11h

}  // namespace pc::mouse
