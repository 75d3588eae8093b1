// The typed file, directory and device calls: a register record each, issued by dos() with its fold.
#include "engine/services/files.h"

#include "engine/services/dos.h"
#include "engine/services/services_engine.h"

namespace orvex::services {

namespace {

constexpr uint8_t kIoctlOutputStatus = 0x07;

}  // namespace

DosResult file_open(Engine& e, uint16_t path, uint8_t access) {
    pc::Cpu cpu = registers(e, kDosOpen, access);
    cpu.dx = path;
    return dos(e, cpu);
}

DosResult file_create(Engine& e, uint16_t path, uint16_t attributes) {
    pc::Cpu cpu = registers(e, kDosCreate);
    cpu.cx = attributes;
    cpu.dx = path;
    return dos(e, cpu);
}

DosResult file_close(Engine& e, uint16_t handle) {
    pc::Cpu cpu = registers(e, kDosClose);
    cpu.bx = handle;
    return dos(e, cpu);
}

DosResult file_seek(Engine& e, uint16_t handle, uint8_t mode, uint32_t offset) {
    pc::Cpu cpu = registers(e, kDosSeek, mode);
    cpu.bx = handle;
    cpu.cx = uint16_t(offset >> 16);
    cpu.dx = uint16_t(offset);
    return dos(e, cpu);
}

DosResult file_read(Engine& e, uint16_t handle, uint16_t buffer, uint16_t count) {
    pc::Cpu cpu = registers(e, kDosRead);
    cpu.bx = handle;
    cpu.cx = count;
    cpu.dx = buffer;
    return dos(e, cpu);
}

DosResult file_write(Engine& e, uint16_t handle, uint16_t buffer, uint16_t count) {
    pc::Cpu cpu = registers(e, kDosWrite);
    cpu.bx = handle;
    cpu.cx = count;
    cpu.dx = buffer;
    return dos(e, cpu);
}

DosResult output_status(Engine& e, uint16_t handle) {
    pc::Cpu cpu = registers(e, kDosIoctl, kIoctlOutputStatus);
    cpu.bx = handle;
    return dos(e, cpu);
}

uint8_t current_drive(Engine& e) { return uint8_t(dos(e, registers(e, kDosCurrentDrive)).value); }

DosResult current_directory(Engine& e, uint8_t drive, uint16_t buffer) {
    pc::Cpu cpu = registers(e, kDosCurrentDirectory);
    cpu.set_dl(drive);
    cpu.si = buffer;
    return dos(e, cpu);
}

void set_data_dta(Engine& e, uint16_t dta) {
    pc::Cpu cpu = registers(e, kDosSetDta);
    cpu.dx = dta;
    dos(e, cpu);
}

DosResult find_first(Engine& e, uint16_t pattern, uint16_t attributes) {
    pc::Cpu cpu = registers(e, kDosFindFirst);
    cpu.dx = pattern;
    cpu.cx = attributes;
    return dos(e, cpu);
}

DosResult find_next(Engine& e) { return dos(e, registers(e, kDosFindNext)); }

}  // namespace orvex::services
