// The CPU register record that interrupt routines and far-called routines receive.
//
// A routine reads its inputs from this record and writes its results back into it, as an 8086
// handler would with the real registers. The interrupt-enable flag is not here: it is machine
// state (Machine::interrupts_enabled), because it decides when hardware interrupts arrive.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t kFlagCarry = 0x0001;
constexpr uint16_t kFlagZero = 0x0040;
constexpr uint16_t kFlagSign = 0x0080;
constexpr uint16_t kFlagInterrupt = 0x0200;

struct Cpu {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, bp = 0;
    uint16_t ds = 0, es = 0;
    uint16_t flags = 0;

    static uint8_t lo(uint16_t r) { return uint8_t(r); }
    static uint8_t hi(uint16_t r) { return uint8_t(r >> 8); }
    static void set_lo(uint16_t& r, uint8_t v) { r = uint16_t((r & 0xFF00) | v); }
    static void set_hi(uint16_t& r, uint8_t v) { r = uint16_t((r & 0x00FF) | (v << 8)); }

    uint8_t al() const { return lo(ax); }
    uint8_t ah() const { return hi(ax); }
    uint8_t bl() const { return lo(bx); }
    uint8_t bh() const { return hi(bx); }
    uint8_t cl() const { return lo(cx); }
    uint8_t ch() const { return hi(cx); }
    uint8_t dl() const { return lo(dx); }
    uint8_t dh() const { return hi(dx); }
    void set_al(uint8_t v) { set_lo(ax, v); }
    void set_ah(uint8_t v) { set_hi(ax, v); }
    void set_bl(uint8_t v) { set_lo(bx, v); }
    void set_bh(uint8_t v) { set_hi(bx, v); }
    void set_cl(uint8_t v) { set_lo(cx, v); }
    void set_ch(uint8_t v) { set_hi(cx, v); }
    void set_dl(uint8_t v) { set_lo(dx, v); }
    void set_dh(uint8_t v) { set_hi(dx, v); }

    bool carry() const { return flags & kFlagCarry; }
    bool zero() const { return flags & kFlagZero; }
    void set_carry(bool on) { flags = on ? (flags | kFlagCarry) : (flags & ~kFlagCarry); }
    void set_zero(bool on) { flags = on ? (flags | kFlagZero) : (flags & ~kFlagZero); }
};

}  // namespace pc
