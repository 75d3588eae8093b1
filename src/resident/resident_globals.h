// The globals of the resident subsystem, one record in the data segment (services/engine.h).
#pragma once

#include <cstdint>

namespace orvex::resident {

struct ResidentGlobals {
    uint8_t reserved = 0;
};

}  // namespace orvex::resident
