// The typed DOS calls: each builds its own register record, issues the interrupt through service()
// and returns what came back. None folds a critical error: none of these touches a device, except
// load-and-execute, whose failure is DOS's own answer.
#include "engine/services/dos_calls.h"

#include "wire/shell_context.h"

#include "engine/services/dos.h"
#include "engine/services/services_engine.h"
#include "pc/interrupts.h"
#include "wire/multiplex.h"

namespace orvex::services {

using pc::kIntMultiplex;

uint16_t dos_version(Engine& e) {
    // Version 3.30 comes back as 1E03h: 3 in the low byte, 30 in the high byte.
    pc::Cpu cpu = registers(e, kDosVersion);
    service(e, kIntDos, cpu);
    return cpu.ax;
}

void terminate_dos1(Engine& e) {
    pc::Cpu cpu = registers(e, 0);
    service(e, kIntDosTerminate, cpu);
    // The function is declared noreturn, so control must not run past this point.
    e.m.fault("int 20h returned to ORVEX.EXE");
}

bool load_and_execute(Engine& e, uint16_t path, uint16_t block) {
    constexpr uint8_t kDosExec = 0x4B, kLoadAndRun = 0x00;
    pc::Cpu cpu = registers(e, kDosExec, kLoadAndRun);
    // DX and BX are offsets that DOS reads against DS and ES, both already set to the data segment
    // by registers.
    cpu.dx = path;
    cpu.bx = block;
    service(e, kIntDos, cpu);
    return !cpu.carry();
}

pc::FarAddress get_vector(Engine& e, uint8_t n) {
    pc::Cpu r = registers(e, kDosGetVector, n);
    service(e, kIntDos, r);
    // ES now holds the routine's segment and no longer the data segment the record started with.
    return {r.es, r.bx};
}

void set_vector(Engine& e, uint8_t n, pc::FarAddress routine) {
    pc::Cpu cpu = registers(e, kDosSetVector, n);
    // DOS takes the new vector from DS:DX, so the default DS must give way to the routine's own
    // segment.
    cpu.ds = routine.segment;
    cpu.dx = routine.offset;
    service(e, kIntDos, cpu);
}

pc::FarAddress get_dta(Engine& e) {
    pc::Cpu r = registers(e, kDosGetDta);
    service(e, kIntDos, r);
    // The pair has the form set_dta takes, so a caller can save it and later hand it back
    // unchanged.
    return {r.es, r.bx};
}

void set_dta(Engine& e, pc::FarAddress dta) {
    pc::Cpu cpu = registers(e, kDosSetDta);
    cpu.ds = dta.segment;
    cpu.dx = dta.offset;
    service(e, kIntDos, cpu);
}

pc::FarAddress indos_address(Engine& e) {
    pc::Cpu r = registers(e, kDosInDosAddress);
    service(e, kIntDos, r);
    return {r.es, r.bx};
}

bool resize_block(Engine& e, uint16_t segment, uint16_t paragraphs) {
    pc::Cpu cpu = registers(e, kDosResize);
    cpu.es = segment;
    // BX is the new total size in paragraphs of 16 bytes, not a change in size: 100h keeps 4,096
    // bytes.
    cpu.bx = paragraphs;
    service(e, kIntDos, cpu);
    return !cpu.carry();
}

bool free_block(Engine& e, uint16_t segment) {
    pc::Cpu cpu = registers(e, kDosFree);
    // ES names the block by its first segment, replacing the data segment set by registers.
    cpu.es = segment;
    service(e, kIntDos, cpu);
    return !cpu.carry();
}

void keep_process(Engine& e, uint8_t code, uint16_t paragraphs) {
    pc::Cpu cpu = registers(e, kDosKeep, code);
    // AL already holds the exit code; DX counts the paragraphs to keep from the start of the
    // program's block.
    cpu.dx = paragraphs;
    service(e, kIntDos, cpu);
    e.m.fault("DOS returned from keep-process");
}

ResidentAnswer ask_resident_copy(Engine& e) {
    pc::Cpu cpu = registers(e, wire::multiplex::kFunction, wire::multiplex::kPresence);
    service(e, kIntMultiplex, cpu);
    // Any other AX means no resident copy answered, and the empty result has present false and all
    // three key values 0.
    if (cpu.ax != wire::multiplex::kPresent) return {};
    return {true, cpu.bx, cpu.cx, cpu.dx};
}

bool read_shell_context(Engine& e, uint16_t block) {
    pc::Cpu cpu = registers(e, wire::kShellContextFunction, wire::kShellContextPresence);
    service(e, kIntMultiplex, cpu);
    // Asking for presence first means the read request is issued only once a program has answered.
    if (cpu.ax != wire::kShellContextPresent) return false;
    // A fresh record is needed because the first call's answer has replaced AX and may have
    // changed other registers; it also sets ES to the data segment again, to go with the offset in
    // DI.
    cpu = registers(e, wire::kShellContextFunction, wire::kShellContextRead);
    cpu.di = block;
    service(e, kIntMultiplex, cpu);
    // False can also come from here, when the program is present but does not report the block as
    // filled.
    return cpu.ax == wire::kShellContextFilled;
}

}  // namespace orvex::services
