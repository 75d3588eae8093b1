// An engine over a data segment of a bare virtual PC (no BIOS, no DOS): for the services that need
// nothing but memory and the register block.
#pragma once

#include <memory>
#include <new>

#include "pc/machine.h"
#include "engine/services/arena.h"
#include "engine/engine.h"

namespace orvex::test {

struct BareEngine {
    static constexpr uint16_t kDs = 0x2000;
    std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>();
    Engine e;

    explicit BareEngine(uint16_t paragraphs = kMaxSegmentParagraphs) : e(place(*machine), 0x1000, 0x1100, kDs) {
        services::setup_arenas(e, paragraphs);
    }

    // Puts a fresh program image at the data segment, as program entry does.
    static pc::Machine& place(pc::Machine& m) {
        new (m.memory().data(pc::linear(kDs, 0))) DataSegment();
        return m;
    }
};

}  // namespace orvex::test
