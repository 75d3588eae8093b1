// A DOS program of a test's own that carries a fresh engine: the program segment prefix, the code
// segment and the data segment laid out as ORVEX.EXE's entry lays them out, the record's initial
// values, the arenas over the rest of the block and the process values. Engine tests register one and
// run their body inside it, so that the body runs as a DOS program on the booted PC with an engine of
// its own and nothing of the start-up sequence.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <string>

#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "engine/services/arena.h"
#include "engine/engine.h"
#include "engine/startup/startup.h"

namespace orvex::test {

// Registers `name` with the PC's DOS; `body` runs with the program's engine, then the program ends
// with exit code 0.
inline void register_engine_program(pc::Machine& m, const std::string& name, std::function<void(Engine&)> body) {
    pc::dos::register_program(m, name, [body = std::move(body)](pc::Machine& mm, pc::Cpu& cpu) {
        const uint16_t psp = cpu.ds;
        const uint16_t cs = uint16_t(psp + startup::kPspParagraphs);
        const uint16_t ds = uint16_t(cs + startup::kCodeParagraphs);
        new (mm.memory().data(pc::linear(ds, 0))) DataSegment();
        Engine e(mm, psp, cs, ds);
        const uint16_t top = mm.memory().read16(psp, 2);
        services::setup_arenas(e, uint16_t(std::min<uint32_t>(uint32_t(top - ds), kMaxSegmentParagraphs)));
        e.g.services.env_segment = mm.memory().read16(psp, 0x2C);
        e.g.startup.psp_segment = psp;
        body(e);
        startup::terminate(e, 0);
    });
}

}  // namespace orvex::test
