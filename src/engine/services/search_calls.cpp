// search_present, search_start and search_hit.
#include "engine/services/search_calls.h"

#include "engine/services/services_engine.h"
#include "pc/interrupts.h"
#include "wire/search.h"

namespace orvex::services {

namespace {

pc::Cpu search_call(Engine& e, uint8_t function) {
    pc::Cpu cpu;
    cpu.set_ah(wire::search::kMultiplexFunction);
    cpu.set_al(function);
    cpu.ds = cpu.es = e.ds;
    return cpu;
}

}  // namespace

bool search_present(Engine& e) {
    pc::Cpu cpu = search_call(e, wire::search::kPresence);
    e.m.interrupt(pc::kIntMultiplex, cpu);
    return cpu.al() == wire::search::kInstalled;
}

int search_start(Engine& e, uint16_t request) {
    if (!search_present(e)) return -1;
    pc::Cpu cpu = search_call(e, wire::search::kSearch);
    cpu.si = request;
    e.m.interrupt(pc::kIntMultiplex, cpu);
    return cpu.carry() ? -1 : int(cpu.ax);
}

bool search_hit(Engine& e, uint16_t n, uint16_t record) {
    pc::Cpu cpu = search_call(e, wire::search::kHit);
    cpu.bx = n;
    cpu.di = record;
    e.m.interrupt(pc::kIntMultiplex, cpu);
    return !cpu.carry();
}

}  // namespace orvex::services
