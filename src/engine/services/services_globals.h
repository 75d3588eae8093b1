// The globals of the lowest layer: the register block through which every DOS and BIOS service is
// called, the critical-error code that DOS calls fold into failure, the environment segment, and the
// two mark/release arenas. One instance of ServicesGlobals lives in the data segment (engine.h).
#pragma once

#include <cstdint>

namespace orvex::services {

// The register block: inputs are read from it and all six registers and the carry come back into it.
// The segment registers are not part of it: a call through it runs with DS = ES = the data segment.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    uint16_t cflag = 0;  // 1 when the service returned with carry set

    uint8_t al() const { return uint8_t(ax); }
    uint8_t ah() const { return uint8_t(ax >> 8); }
    uint8_t bl() const { return uint8_t(bx); }
    uint8_t bh() const { return uint8_t(bx >> 8); }
    uint8_t cl() const { return uint8_t(cx); }
    uint8_t ch() const { return uint8_t(cx >> 8); }
    uint8_t dl() const { return uint8_t(dx); }
    uint8_t dh() const { return uint8_t(dx >> 8); }
    void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
    void set_cl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
    void set_ch(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
    void set_dl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
    void set_dh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
};

// One arena: `next` is the offset of its first free byte in the data segment, `left` the bytes still
// free, `limit` the offset its blocks may not reach.
struct Arena {
    uint16_t next = 0;
    uint16_t left = 0;
    uint16_t limit = 0;
};

// A far address as the engine stores it (an interrupt vector, a request's argument): offset, then segment.
struct Vector {
    uint16_t offset = 0;
    uint16_t segment = 0;
    bool is_null() const { return offset == 0 && segment == 0; }
};

struct ServicesGlobals {
    Regs regs;
    uint16_t crit_error_code = 0;  // written by the critical-error routine, cleared by dos_call
    uint16_t env_segment = 0;      // PSP:2Ch, valid until the resident kernel frees the block
    Arena arena_a;                 // the start-up region, opened when the program goes resident
    Arena arena_b;                 // the main arena, from the stack top to the end of the segment
    uint16_t segment_paragraphs = 0;  // size of the data segment (at most 1000h paragraphs)
    uint16_t delay_loops = 0;  // keyboard-buffer checks per millisecond; 0 until delay_ms calibrates
};

}  // namespace orvex::services
