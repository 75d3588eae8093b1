// The 1 MiB real-mode address space of the virtual PC.
//
// Everything a DOS program, the BIOS or DOS itself keeps in memory lives in this one byte array,
// addressed segment * 16 + offset with the 8086's wrap at 1 MiB (A20 off). Typed views (bda.h,
// dos/psp.h, ...) read and write these bytes in place; nothing keeps a shadow copy.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pc {

constexpr uint32_t kMemorySize = 0x100000;

struct FarAddress {
    uint16_t segment = 0;
    uint16_t offset = 0;

    constexpr uint32_t linear() const { return ((uint32_t(segment) << 4) + offset) & (kMemorySize - 1); }
    constexpr uint32_t as_dword() const { return (uint32_t(segment) << 16) | offset; }
    static constexpr FarAddress from_dword(uint32_t v) { return {uint16_t(v >> 16), uint16_t(v)}; }
    constexpr bool is_null() const { return segment == 0 && offset == 0; }
    friend constexpr bool operator==(FarAddress, FarAddress) = default;
};

std::string to_string(FarAddress a);  // "F000:E82E"

constexpr uint32_t linear(uint16_t segment, uint16_t offset) { return FarAddress{segment, offset}.linear(); }

class Memory {
public:
    Memory() { bytes_.fill(0); }

    uint8_t read8(uint32_t at) const { return bytes_[at & (kMemorySize - 1)]; }
    void write8(uint32_t at, uint8_t v) { bytes_[at & (kMemorySize - 1)] = v; }
    uint16_t read16(uint32_t at) const { return uint16_t(read8(at) | (read8(at + 1) << 8)); }
    void write16(uint32_t at, uint16_t v) { write8(at, uint8_t(v)); write8(at + 1, uint8_t(v >> 8)); }
    uint32_t read32(uint32_t at) const { return read16(at) | (uint32_t(read16(at + 2)) << 16); }
    void write32(uint32_t at, uint32_t v) { write16(at, uint16_t(v)); write16(at + 2, uint16_t(v >> 16)); }

    uint8_t read8(uint16_t seg, uint16_t off) const { return read8(linear(seg, off)); }
    uint16_t read16(uint16_t seg, uint16_t off) const { return read16(linear(seg, off)); }
    uint32_t read32(uint16_t seg, uint16_t off) const { return read32(linear(seg, off)); }
    void write8(uint16_t seg, uint16_t off, uint8_t v) { write8(linear(seg, off), v); }
    void write16(uint16_t seg, uint16_t off, uint16_t v) { write16(linear(seg, off), v); }
    void write32(uint16_t seg, uint16_t off, uint32_t v) { write32(linear(seg, off), v); }

    FarAddress read_far(uint32_t at) const { return {read16(at + 2), read16(at)}; }
    void write_far(uint32_t at, FarAddress a) { write16(at, a.offset); write16(at + 2, a.segment); }

    // Raw access for block copies and typed views. The caller keeps inside the 1 MiB array;
    // `span_ok` tells whether [at, at + n) lies inside it without wrapping.
    uint8_t* data(uint32_t at) { return bytes_.data() + (at & (kMemorySize - 1)); }
    const uint8_t* data(uint32_t at) const { return bytes_.data() + (at & (kMemorySize - 1)); }
    static constexpr bool span_ok(uint32_t at, uint32_t n) { return at < kMemorySize && n <= kMemorySize - at; }

    void copy_in(uint32_t at, const void* src, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) write8(at + i, static_cast<const uint8_t*>(src)[i]);
    }
    void copy_out(uint32_t at, void* dst, uint32_t n) const {
        for (uint32_t i = 0; i < n; ++i) static_cast<uint8_t*>(dst)[i] = read8(at + i);
    }
    // Reads a NUL-terminated string of at most `max` bytes.
    std::string read_string(uint32_t at, uint32_t max = 256) const {
        std::string s;
        for (uint32_t i = 0; i < max; ++i) {
            uint8_t c = read8(at + i);
            if (!c) break;
            s.push_back(char(c));
        }
        return s;
    }
    void write_string(uint32_t at, const std::string& s, bool nul = true) {
        copy_in(at, s.data(), uint32_t(s.size()));
        if (nul) write8(at + uint32_t(s.size()), 0);
    }

    void clear() { bytes_.fill(0); }

private:
    std::array<uint8_t, kMemorySize> bytes_;
};

}  // namespace pc
