// DOS open, close, seek and read through the register block.
#include "services/files.h"

#include "services/dos.h"
#include "services/engine.h"

namespace orvex::services {

uint16_t file_open(Engine& e, uint16_t path, uint8_t access) {
    Regs& r = e.g.services.regs;
    r.dx = path;
    r.set_al(access);
    return dos_call(e, kDosOpen);
}

uint16_t file_close(Engine& e, uint16_t handle) {
    e.g.services.regs.bx = handle;
    return dos_call(e, kDosClose);
}

uint16_t file_seek(Engine& e, uint16_t handle, uint8_t mode, uint32_t offset) {
    Regs& r = e.g.services.regs;
    r.set_al(mode);
    r.bx = handle;
    // DOS takes the offset as CX:DX, high word in CX: 0x00012345 gives cx = 0x0001 and dx =
    // 0x2345.
    r.cx = uint16_t(offset >> 16);
    r.dx = uint16_t(offset);
    return dos_call(e, kDosSeek);
}

uint16_t file_read(Engine& e, uint16_t handle, uint16_t buffer, uint16_t count) {
    Regs& r = e.g.services.regs;
    r.bx = handle;
    r.cx = count;
    r.dx = buffer;
    return dos_call(e, kDosRead);
}

}  // namespace orvex::services
