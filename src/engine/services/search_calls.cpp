// search_present, search_start and search_hit.
#include "engine/services/search_calls.h"

#include "engine/services/dos.h"
#include "engine/services/services_engine.h"
#include "wire/search.h"

namespace orvex::services {

bool search_present(Engine& e) {
    pc::Cpu cpu = registers(e, wire::search::kMultiplexFunction, wire::search::kPresence);
    service(e, pc::kIntMultiplex, cpu);
    return cpu.al() == wire::search::kInstalled;
}

int search_start(Engine& e, uint16_t request) {
    if (!search_present(e)) return -1;
    pc::Cpu cpu = registers(e, wire::search::kMultiplexFunction, wire::search::kSearch);
    cpu.si = request;
    service(e, pc::kIntMultiplex, cpu);
    return cpu.carry() ? -1 : int(cpu.ax);
}

bool search_hit(Engine& e, uint16_t n, uint16_t record) {
    pc::Cpu cpu = registers(e, wire::search::kMultiplexFunction, wire::search::kHit);
    cpu.bx = n;
    cpu.di = record;
    service(e, pc::kIntMultiplex, cpu);
    return !cpu.carry();
}

}  // namespace orvex::services
