// What the BIOS keeps beside memory, its entry points in segment F000h, and the installers of its
// service families. Internal to pc/bios: everything a program can see lives in the BIOS data area
// (pc/bda.h) or video memory; this record only holds what a real PC keeps in its adapter's registers.
#pragma once

#include <array>
#include <cstdint>

#include "pc/bda.h"
#include "pc/config.h"
#include "pc/machine.h"

namespace pc::bios {

constexpr uint16_t kBiosSegment = 0xF000;

// Entry points at the IBM PC/AT offsets, so that a program which compares a vector with the ROM
// address sees what it expects.
constexpr FarAddress kInt08Timer{kBiosSegment, 0xFEA5};
constexpr FarAddress kInt09Keyboard{kBiosSegment, 0xE987};
constexpr FarAddress kInt10Video{kBiosSegment, 0xF065};
constexpr FarAddress kInt11Equipment{kBiosSegment, 0xF84D};
constexpr FarAddress kInt12MemorySize{kBiosSegment, 0xF841};
constexpr FarAddress kInt13Disk{kBiosSegment, 0xEC59};
constexpr FarAddress kInt15System{kBiosSegment, 0xF859};
constexpr FarAddress kInt16Keyboard{kBiosSegment, 0xE82E};
constexpr FarAddress kInt1ATime{kBiosSegment, 0xFE6E};
constexpr FarAddress kInt05PrintScreen{kBiosSegment, 0xFF54};
constexpr FarAddress kDummyIret{kBiosSegment, 0xFF53};
constexpr FarAddress kMasterIrqDefault{kBiosSegment, 0xFF23};  // unexpected IRQ 2-7
constexpr FarAddress kSlaveIrqDefault{kBiosSegment, 0xFF2B};   // unexpected IRQ 8-15
// Vectors 1Dh and 1Eh hold tables, not code: the CGA video parameters and the diskette parameters.
constexpr FarAddress kVideoParameters{kBiosSegment, 0xF0A4};
constexpr FarAddress kDisketteParameters{kBiosSegment, 0xEFC7};
// Where the font information service points ES:BP; the glyph bitmaps themselves are not kept.
constexpr FarAddress kRomFont8x8{kBiosSegment, 0xFA6E};

constexpr uint16_t kMemoryKb = 640;
constexpr uint16_t kKeyboardBufferStart = 0x1E, kKeyboardBufferEnd = 0x3E;
constexpr uint16_t kLpt1Port = 0x378;

struct BiosState : Device {
    explicit BiosState(Adapter a) : adapter(a) {}
    Adapter adapter;
    uint8_t border = 0;                  // overscan colour 0-15
    std::array<uint8_t, 16> palette{};   // EGA/VGA attribute controller palette registers
};

inline BiosState& state(Machine& m) { return m.get<BiosState>(); }
inline BiosData& bda(Machine& m) { return BiosData::at(m.memory()); }
inline bool is_ega_class(Adapter a) { return a == Adapter::ega || a == Adapter::vga; }

// "int 10h with AX=1234h: no such service": the fault for a function the BIOS does not provide.
[[noreturn]] void unknown_service(Machine& m, uint8_t vector, const Cpu& cpu);

// The service families, each registering its routines and pointing its vectors at them.
void install_video(Machine& m);     // video.cpp: int 10h, video parameters, boot mode
void install_keyboard(Machine& m);  // keyboard.cpp and keyboard_service.cpp: int 09h, int 16h
void install_timer(Machine& m);     // timer.cpp: int 08h, int 1Ah
void install_system(Machine& m);    // system.cpp: int 05h, 11h, 12h, 13h, 15h, diskette table

}  // namespace pc::bios
