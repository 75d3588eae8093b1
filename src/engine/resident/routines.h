// Registering a routine of the engine at an offset of its code segment, for the engine whose
// segments it was registered with (each activation gets its own copy of that Engine, over that data
// segment, as a DOS handler loads its own DS); and the conversions between ResidentState's stored vectors and
// the machine's far addresses.
#pragma once

#include <cstdint>
#include <utility>

#include "pc/machine.h"
#include "engine/resident/resident_globals.h"
#include "engine/resident/resident_engine.h"

namespace orvex::resident {

template <class Work>
void register_engine_routine(Engine& e, uint16_t offset, const char* name, Work work) {
    e.m.add_routine(pc::FarAddress{e.cs, offset}, name, [registered = Engine(e), work](pc::Machine&, pc::Cpu& cpu) {
        Engine engine = registered;
        work(engine, cpu);
    });
}

inline pc::FarAddress far(Vector v) { return {v.segment, v.offset}; }
inline Vector stored(pc::FarAddress a) { return {a.offset, a.segment}; }

// Calls the routine at `previous` as an interrupt would (flags pushed, interrupts disabled, a far
// call); the interrupt flag comes back as it was, as IRET restores it.
inline void chain_interrupt(pc::Machine& m, Vector previous, pc::Cpu& cpu) {
    const bool enabled = m.interrupts_enabled();
    m.cli();
    m.far_call(far(previous), cpu);
    if (enabled)
        m.sti();
    else
        m.cli();
}

}  // namespace orvex::resident
