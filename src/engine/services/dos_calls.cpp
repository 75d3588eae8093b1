// The typed DOS calls: each builds its own register record, issues the interrupt and returns what
// came back.
#include "engine/services/dos_calls.h"

#include "engine/services/dos.h"
#include "engine/services/services_engine.h"
#include "pc/interrupts.h"
#include "wire/multiplex.h"

namespace orvex::services {

namespace {

using pc::kIntMultiplex;

pc::Cpu registers(Engine& e, uint8_t function, uint8_t al = 0) {
    pc::Cpu cpu;
    cpu.ax = uint16_t((function << 8) | al);
    cpu.ds = cpu.es = e.ds;
    return cpu;
}

pc::Cpu dos(Engine& e, pc::Cpu cpu) {
    e.m.interrupt(kIntDos, cpu);
    return cpu;
}

}  // namespace

bool load_and_execute(Engine& e, uint16_t path, uint16_t block) {
    constexpr uint8_t kDosExec = 0x4B, kLoadAndRun = 0x00;
    pc::Cpu cpu = registers(e, kDosExec, kLoadAndRun);
    cpu.dx = path;
    cpu.bx = block;
    return !dos(e, cpu).carry();
}

pc::FarAddress get_vector(Engine& e, uint8_t n) {
    const pc::Cpu r = dos(e, registers(e, kDosGetVector, n));
    return {r.es, r.bx};
}

void set_vector(Engine& e, uint8_t n, pc::FarAddress routine) {
    pc::Cpu cpu = registers(e, kDosSetVector, n);
    cpu.ds = routine.segment;
    cpu.dx = routine.offset;
    dos(e, cpu);
}

pc::FarAddress get_dta(Engine& e) {
    const pc::Cpu r = dos(e, registers(e, kDosGetDta));
    return {r.es, r.bx};
}

void set_dta(Engine& e, pc::FarAddress dta) {
    pc::Cpu cpu = registers(e, kDosSetDta);
    cpu.ds = dta.segment;
    cpu.dx = dta.offset;
    dos(e, cpu);
}

pc::FarAddress indos_address(Engine& e) {
    const pc::Cpu r = dos(e, registers(e, kDosInDosAddress));
    return {r.es, r.bx};
}

bool resize_block(Engine& e, uint16_t segment, uint16_t paragraphs) {
    pc::Cpu cpu = registers(e, kDosResize);
    cpu.es = segment;
    cpu.bx = paragraphs;
    return !dos(e, cpu).carry();
}

bool free_block(Engine& e, uint16_t segment) {
    pc::Cpu cpu = registers(e, kDosFree);
    cpu.es = segment;
    return !dos(e, cpu).carry();
}

void keep_process(Engine& e, uint8_t code, uint16_t paragraphs) {
    pc::Cpu cpu = registers(e, kDosKeep, code);
    cpu.dx = paragraphs;
    dos(e, cpu);
    e.m.fault("DOS returned from keep-process");
}

ResidentAnswer ask_resident_copy(Engine& e) {
    pc::Cpu cpu;
    cpu.set_ah(wire::multiplex::kFunction);
    cpu.set_al(wire::multiplex::kPresence);
    cpu.ds = cpu.es = e.ds;
    e.m.interrupt(kIntMultiplex, cpu);
    if (cpu.ax != wire::multiplex::kPresent) return {};
    return {true, cpu.bx, cpu.cx, cpu.dx};
}

}  // namespace orvex::services
