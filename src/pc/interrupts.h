// The interrupt numbers of the PC's BIOS and DOS, one name for each vector. The virtual PC installs
// these services; the engine and the host's programs call them by these names.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint8_t kIntTimer = 0x08;           // IRQ 0, the timer tick
constexpr uint8_t kIntKeyboardHardware = 0x09;  // IRQ 1, a scan code on port 60h
constexpr uint8_t kIntVideo = 0x10;
constexpr uint8_t kIntEquipment = 0x11;
constexpr uint8_t kIntDisk = 0x13;
constexpr uint8_t kIntKeyboard = 0x16;        // the BIOS keyboard service
constexpr uint8_t kIntCtrlBreak = 0x1B;       // called by the BIOS on Ctrl-Break; DOS's routine by default
constexpr uint8_t kIntDosTerminate = 0x20;
constexpr uint8_t kIntDos = 0x21;
constexpr uint8_t kIntBreak = 0x23;
constexpr uint8_t kIntCritical = 0x24;
constexpr uint8_t kIntAbsRead = 0x25;
constexpr uint8_t kIntAbsWrite = 0x26;
constexpr uint8_t kIntIdle = 0x28;
constexpr uint8_t kIntFastConsole = 0x29;
constexpr uint8_t kIntMultiplex = 0x2F;
constexpr uint8_t kIntMouse = 0x33;

}  // namespace pc
