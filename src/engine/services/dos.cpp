// The register block's two call wrappers and the DOS helpers built on them.
#include "engine/services/dos.h"

#include <cstring>

#include "engine/services/services_engine.h"

namespace orvex::services {

namespace {
// A well-formed environment block is shorter than this; a block without its closing empty entry is
// not followed past it.
constexpr uint32_t kEnvironmentLimit = 0x8000;
}  // namespace

uint16_t call_interrupt(Engine& e, uint16_t n) {
    Regs& r = e.g.services.regs;
    pc::Cpu cpu;
    cpu.ax = r.ax;
    cpu.bx = r.bx;
    cpu.cx = r.cx;
    cpu.dx = r.dx;
    cpu.si = r.si;
    cpu.di = r.di;
    cpu.ds = e.ds;
    cpu.es = e.ds;
    e.m.interrupt(uint8_t(n), cpu);
    Regs& out = r;
    out.ax = cpu.ax;
    out.bx = cpu.bx;
    out.cx = cpu.cx;
    out.dx = cpu.dx;
    out.si = cpu.si;
    out.di = cpu.di;
    out.cflag = cpu.carry() ? 1 : 0;
    return out.cflag;
}

uint16_t dos_call(Engine& e, uint8_t function) {
    e.g.services.crit_error_code = 0;
    e.g.services.regs.set_ah(function);
    uint16_t r = call_interrupt(e, kIntDos);
    if (e.g.services.crit_error_code != 0) {
        e.g.services.regs.ax = e.g.services.crit_error_code;
        r |= 1;
    }
    return r;
}

uint16_t dos_print(Engine& e, uint16_t text) {
    char* s = e.text(text);
    size_t n = std::strlen(s);
    s[n] = '$';
    e.g.services.regs.dx = text;
    uint16_t r = dos_call(e, kDosPrint);
    e.text(text)[n] = 0;
    return r;
}

uint16_t env_lookup(Engine& e, const char* name, uint16_t buffer, uint16_t max) {
    uint16_t seg = e.g.services.env_segment;
    uint32_t at = 0;
    if (far_peek_byte(e, seg, 0) == 0) return 0;
    const size_t name_len = std::strlen(name);
    while (at < kEnvironmentLimit) {
        size_t i = 0;
        while (i < name_len && far_peek_byte(e, seg, uint16_t(at + i)) == uint8_t(name[i])) ++i;
        if (i == name_len && far_peek_byte(e, seg, uint16_t(at + i)) == '=') {
            uint16_t from = uint16_t(at + i + 1);
            char* out = e.text(buffer);
            uint16_t k = 0;
            for (; k < max; ++k) {
                uint8_t c = uint8_t(far_peek_byte(e, seg, uint16_t(from + k)));
                if (c == 0) break;
                out[k] = char(c);
            }
            out[k] = 0;
            return 1;
        }
        while (at < kEnvironmentLimit && far_peek_byte(e, seg, uint16_t(at)) != 0) ++at;
        ++at;
        if (at >= kEnvironmentLimit || far_peek_byte(e, seg, uint16_t(at)) == 0) return 0;
    }
    return 0;
}

void terminate_program(Engine& e, uint8_t code) {
    e.g.services.regs.ax = uint16_t((kDosTerminate << 8) | code);
    dos_call(e, kDosTerminate);
    e.m.fault("DOS returned from terminate");
}

uint16_t far_peek_byte(Engine& e, uint16_t segment, uint16_t offset) { return e.m.peek8(segment, offset); }

uint16_t far_peek_word(Engine& e, uint16_t segment, uint16_t offset) { return e.m.peek16(segment, offset); }

void far_copy_string(Engine& e, uint16_t segment, uint16_t offset, uint16_t buffer, uint16_t max) {
    char* out = e.text(buffer);
    for (uint16_t i = 0; i < max; ++i) {
        uint8_t c = e.m.peek8(segment, uint16_t(offset + i));
        out[i] = char(c);
        if (c == 0) break;
    }
    out[max] = 0;
}

}  // namespace orvex::services
