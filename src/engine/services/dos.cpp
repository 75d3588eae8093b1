// The service calls (a register record of their own, and the register block's wrappers over them)
// and the DOS helpers built on them.
#include "engine/services/dos.h"

#include <cstring>

#include "engine/services/services_engine.h"

namespace orvex::services {

namespace {
// A well-formed environment block is shorter than this; a block without its closing empty entry is
// not followed past it.
constexpr uint32_t kEnvironmentLimit = 0x8000;
}  // namespace

namespace {

// The register block as a call's inputs, DS = ES = the data segment.
pc::Cpu from_block(Engine& e) {
    const Regs& r = e.g.services.regs;
    // The record is filled by value before the interrupt is issued, so a nested use of the shared
    // block cannot disturb inputs already taken.
    pc::Cpu cpu = registers(e, r.ah(), r.al());
    cpu.bx = r.bx;
    cpu.cx = r.cx;
    cpu.dx = r.dx;
    cpu.si = r.si;
    cpu.di = r.di;
    return cpu;
}

// What came back, into the register block.
void into_block(Engine& e, const pc::Cpu& cpu) {
    // DS and ES are dropped here, so an answer that DOS gives in ES, such as a vector's segment,
    // cannot be had through the block.
    Regs& r = e.g.services.regs;
    r.ax = cpu.ax;
    r.bx = cpu.bx;
    r.cx = cpu.cx;
    r.dx = cpu.dx;
    r.si = cpu.si;
    r.di = cpu.di;
    r.cflag = cpu.carry() ? 1 : 0;
}

}  // namespace

pc::Cpu registers(Engine& e, uint8_t ah, uint8_t al) {
    pc::Cpu cpu;
    cpu.ax = uint16_t((ah << 8) | al);
    cpu.ds = cpu.es = e.ds;
    return cpu;
}

void service(Engine& e, uint8_t n, pc::Cpu& cpu) { e.m.interrupt(n, cpu); }

DosResult dos(Engine& e, pc::Cpu& cpu) {
    // Cleared first, because a code left by an earlier call would otherwise turn this one into a
    // failure.
    e.g.services.crit_error_code = 0;
    service(e, kIntDos, cpu);
    DosResult r;
    r.value = cpu.ax;
    r.high = cpu.dx;
    r.failed = cpu.carry();
    if (r.failed) r.error = cpu.ax;
    // A critical error outranks the carry flag: the call counts as failed even if DOS came back
    // with carry clear, and this code replaces the one from AX.
    if (e.g.services.crit_error_code != 0) {
        r.failed = true;
        r.error = e.g.services.crit_error_code;
    }
    return r;
}

uint16_t call_interrupt(Engine& e, uint16_t n) {
    pc::Cpu cpu = from_block(e);
    service(e, uint8_t(n), cpu);
    into_block(e, cpu);
    return e.g.services.regs.cflag;
}

uint16_t dos_call(Engine& e, uint8_t function) {
    Regs& r = e.g.services.regs;
    // Only AH is set; AL stays as the caller left it in regs, which is how a subfunction or an
    // exit code gets through.
    r.set_ah(function);
    pc::Cpu cpu = from_block(e);
    const DosResult d = dos(e, cpu);
    into_block(e, cpu);
    // This has to follow into_block, which would overwrite it with the AX that came back.
    if (d.failed) r.ax = d.error;
    // After a critical error with carry clear, regs.cflag is 0 but the result is still 1, so
    // callers should test the result and not the flag.
    return uint16_t(r.cflag | (d.failed ? 1 : 0));
}

uint16_t dos_print(Engine& e, uint16_t text) {
    char* s = e.text(text);
    size_t n = std::strlen(s);
    // Function 09h stops at '$', so the closing NUL is swapped for one during the call and put
    // back afterwards; the text must therefore lie in writable memory.
    s[n] = '$';
    e.g.services.regs.dx = text;
    uint16_t r = dos_call(e, kDosPrint);
    e.text(text)[n] = 0;
    return r;
}

uint16_t env_lookup(Engine& e, const char* name, uint16_t buffer, uint16_t max) {
    uint16_t seg = e.g.services.env_segment;
    uint32_t at = 0;
    // An empty environment starts with a NUL.
    if (far_peek_byte(e, seg, 0) == 0) return 0;
    const size_t name_len = std::strlen(name);
    while (at < kEnvironmentLimit) {
        size_t i = 0;
        while (i < name_len && far_peek_byte(e, seg, uint16_t(at + i)) == uint8_t(name[i])) ++i;
        // The '=' must follow directly, so looking for PAT passes over PATH=. With "A=1", NUL,
        // "PATH=C:" and name PATH, the second entry starts at 4, '=' is at 8 and the value is
        // copied from 9.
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
        // Steps over the entry's NUL; a second NUL right there is the empty entry that closes the
        // block.
        ++at;
        if (at >= kEnvironmentLimit || far_peek_byte(e, seg, uint16_t(at)) == 0) return 0;
    }
    return 0;
}

void terminate_program(Engine& e, uint8_t code) {
    // AL carries the exit code, and dos_call leaves it alone when it sets AH again.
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
    // For a string of max bytes or more this is the only terminator; a shorter one already ended
    // at its own copied NUL.
    out[max] = 0;
}

}  // namespace orvex::services
