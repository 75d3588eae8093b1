// The typed file, directory and device calls: a register record each, the interrupt, the fold.
#include "engine/services/files.h"

#include "engine/services/dos.h"
#include "engine/services/services_engine.h"

namespace orvex::services {

namespace {

constexpr uint8_t kIoctlOutputStatus = 0x07;

pc::Cpu registers(Engine& e, uint8_t function, uint8_t al = 0) {
    pc::Cpu cpu;
    cpu.ax = uint16_t((function << 8) | al);
    cpu.ds = cpu.es = e.ds;
    return cpu;
}

// Issues the call and folds a critical error recorded meanwhile into its failure, as dos_call does.
DosResult call(Engine& e, pc::Cpu cpu) {
    e.g.services.crit_error_code = 0;
    e.m.interrupt(kIntDos, cpu);
    DosResult r;
    r.value = cpu.ax;
    r.high = cpu.dx;
    r.failed = cpu.carry();
    if (r.failed) r.error = cpu.ax;
    if (e.g.services.crit_error_code != 0) {
        r.failed = true;
        r.error = e.g.services.crit_error_code;
    }
    return r;
}

}  // namespace

DosResult file_open(Engine& e, uint16_t path, uint8_t access) {
    pc::Cpu cpu = registers(e, kDosOpen, access);
    cpu.dx = path;
    return call(e, cpu);
}

DosResult file_close(Engine& e, uint16_t handle) {
    pc::Cpu cpu = registers(e, kDosClose);
    cpu.bx = handle;
    return call(e, cpu);
}

DosResult file_seek(Engine& e, uint16_t handle, uint8_t mode, uint32_t offset) {
    pc::Cpu cpu = registers(e, kDosSeek, mode);
    cpu.bx = handle;
    cpu.cx = uint16_t(offset >> 16);
    cpu.dx = uint16_t(offset);
    return call(e, cpu);
}

DosResult file_read(Engine& e, uint16_t handle, uint16_t buffer, uint16_t count) {
    pc::Cpu cpu = registers(e, kDosRead);
    cpu.bx = handle;
    cpu.cx = count;
    cpu.dx = buffer;
    return call(e, cpu);
}

DosResult file_write(Engine& e, uint16_t handle, uint16_t buffer, uint16_t count) {
    pc::Cpu cpu = registers(e, kDosWrite);
    cpu.bx = handle;
    cpu.cx = count;
    cpu.dx = buffer;
    return call(e, cpu);
}

DosResult output_status(Engine& e, uint16_t handle) {
    pc::Cpu cpu = registers(e, kDosIoctl, kIoctlOutputStatus);
    cpu.bx = handle;
    return call(e, cpu);
}

uint8_t current_drive(Engine& e) { return uint8_t(call(e, registers(e, kDosCurrentDrive)).value); }

DosResult current_directory(Engine& e, uint8_t drive, uint16_t buffer) {
    pc::Cpu cpu = registers(e, kDosCurrentDirectory);
    cpu.set_dl(drive);
    cpu.si = buffer;
    return call(e, cpu);
}

void set_data_dta(Engine& e, uint16_t dta) {
    pc::Cpu cpu = registers(e, kDosSetDta);
    cpu.dx = dta;
    call(e, cpu);
}

DosResult find_first(Engine& e, uint16_t pattern, uint16_t attributes) {
    pc::Cpu cpu = registers(e, kDosFindFirst);
    cpu.dx = pattern;
    cpu.cx = attributes;
    return call(e, cpu);
}

DosResult find_next(Engine& e) { return call(e, registers(e, kDosFindNext)); }

}  // namespace orvex::services
