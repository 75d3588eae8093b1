// The globals of the screens subsystem, one record in the data segment (services/engine.h).
#pragma once

#include <cstdint>

namespace orvex::screens {

struct ScreensGlobals {
    uint8_t reserved = 0;
};

}  // namespace orvex::screens
