// The engine as the services layer sees it: the machine, the program's segments, where the data
// segment's parts lie, and the services' own record.
//
// Each layer of the engine has an `Engine` of its own in its namespace (services::Engine,
// video::Engine, ... resident::Engine), each the one below it plus the layer's record (`g.<layer>`)
// and whatever the layers above lend it by reference. A layer's operations take its own Engine, so
// the compiler, not a review, keeps a lower layer from reaching a higher layer's record. The whole
// engine (engine/engine.h) assembles the data segment's record and converts to every layer's Engine.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "engine/services/services_globals.h"
#include "pc/machine.h"

namespace orvex {

// A real-mode segment: the engine's data segment is at most this large.
constexpr uint32_t kMaxSegmentBytes = 0x10000;
constexpr uint16_t kMaxSegmentParagraphs = 0x1000;

}  // namespace orvex

namespace orvex::services {

// Where the parts of the data segment lie, as the top of the engine lays the segment out: the
// start-up region (arena A once the program is resident), the stack reserve's top (where arena B,
// the main arena, starts) and the paragraphs of the program image (the record and its stack).
struct SegmentLayout {
    uint16_t startup_region_start = 0;
    uint16_t startup_region_end = 0;  // the byte after the region
    uint16_t stack_top = 0;
    uint16_t image_paragraphs = 0;
};

// The records of the data segment the services layer reaches: its own.
struct Records {
    ServicesGlobals& services;
};

struct Engine {
    pc::Machine& m;
    uint16_t psp;  // the program segment prefix
    uint16_t cs;   // the code segment: routines the engine registers stand at cs:offset
    uint16_t ds;   // the data segment
    SegmentLayout layout;
    Records g;

    // The byte at `offset` of the data segment.
    uint8_t* at(uint16_t offset) const { return m.memory().data(pc::linear(ds, 0)) + offset; }
    char* text(uint16_t offset) const { return reinterpret_cast<char*>(at(offset)); }
    // The offset in the data segment of a byte of the record or of an arena block.
    uint16_t offset_of(const void* p) const {
        auto d = static_cast<const uint8_t*>(p) - at(0);
        assert(d >= 0 && d < ptrdiff_t(kMaxSegmentBytes));
        return uint16_t(d);
    }
};

}  // namespace orvex::services
