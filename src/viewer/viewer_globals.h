// The globals of the viewer subsystem, one record in the data segment (services/engine.h).
#pragma once

#include <cstdint>

namespace orvex::viewer {

struct ViewerGlobals {
    uint8_t reserved = 0;
};

}  // namespace orvex::viewer
