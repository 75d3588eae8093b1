// Int 16h, the keyboard service: read and peek keys from the buffer that int 09h fills
// (keyboard_buffer.h), shift flags, and storing a key.
//
// The basic functions (00h, 01h) serve programs written for the 83-key keyboard: they skip keys it
// could not produce and hand out grey keys as the keys they duplicate (AL 00h, and the keypad's Enter
// and / as 1Ch and 35h). The enhanced functions (10h, 11h) return every key as stored, with only the
// F0h marker cleared. The service enables interrupts, as the BIOS does, so that waiting works.
#include <optional>

#include "pc/bios/keyboard_buffer.h"
#include "pc/bios/state.h"

namespace pc::bios {

namespace {

constexpr uint8_t kVector = 0x16;
constexpr uint8_t kMarkGrey = 0xE0, kMarkExtended = 0xF0;
constexpr uint8_t kLastBasicScan = 0x84;

// 0040:0018 and 0040:0096 bits that 12h reports in AH.
constexpr uint8_t kLeftCtrlDown = 0x01, kLeftAltDown = 0x02, kSysReqDown = 0x04;
constexpr uint8_t kRightCtrlDown = 0x04, kRightAltDown = 0x08;
constexpr uint8_t kLocksHeld = 0x70;  // Scroll, Num and Caps held: the same bits in 0040:0018 and AH
// The bits of AH that 12h returns.
constexpr uint8_t kAhLeftCtrl = 0x01, kAhLeftAlt = 0x02, kAhRightCtrl = 0x04, kAhRightAlt = 0x08, kAhSysReq = 0x80;
// The keypad's grey keys as the 83-key keyboard knew them: / on 35h, Enter on 1Ch.
constexpr uint16_t kKeypadSlashScan = 0x3500, kEnterScan = 0x1C00;
constexpr uint8_t kSlash = '/';
constexpr uint16_t kScanByte = 0xFF00;

enum class Service { basic, enhanced };

// The key as `service` hands it out, or nothing when that service does not know the key.
std::optional<uint16_t> translate(uint16_t key, Service service) {
    uint8_t scan = uint8_t(key >> 8), ch = uint8_t(key);
    if (service == Service::enhanced) {
        if (ch == kMarkExtended && scan) return uint16_t(key & kScanByte);
        return key;
    }
    if (scan == kMarkGrey) return uint16_t((ch == kSlash ? kKeypadSlashScan : kEnterScan) | ch);
    if (scan > kLastBasicScan || (ch == kMarkExtended && scan)) return std::nullopt;
    if (ch == kMarkGrey && scan) return uint16_t(key & kScanByte);
    return key;
}

// 00h/10h: waits while the buffer holds no key for `service`.
uint16_t read_key(Machine& m, Service service) {
    KeyboardBuffer buffer(m.memory());
    for (;;) {
        while (buffer.empty()) m.halt();
        if (auto key = translate(buffer.pop(), service)) return *key;
    }
}

// 01h/11h: the next key for `service`, left in the buffer; keys that service does not know are
// dropped, as the BIOS does. Before answering "none" the program's poll is shown to the host, and a
// key that arrives during it is answered at once.
std::optional<uint16_t> peek_key(Machine& m, Service service) {
    KeyboardBuffer buffer(m.memory());
    for (bool polled = false;;) {
        if (buffer.empty()) {
            if (polled) return std::nullopt;
            m.idle();
            polled = true;
            continue;
        }
        if (auto key = translate(buffer.peek(), service)) return key;
        buffer.pop();
    }
}

uint8_t extended_shift_flags(const BiosData& d) {
    uint8_t ah = 0;
    if (d.shift_flags2 & kLeftCtrlDown) ah |= kAhLeftCtrl;
    if (d.shift_flags2 & kLeftAltDown) ah |= kAhLeftAlt;
    if (d.kb_flags3 & kRightCtrlDown) ah |= kAhRightCtrl;
    if (d.kb_flags3 & kRightAltDown) ah |= kAhRightAlt;
    ah |= d.shift_flags2 & kLocksHeld;
    if (d.shift_flags2 & kSysReqDown) ah |= kAhSysReq;
    return ah;
}

void int16(Machine& m, Cpu& cpu) {
    m.sti();
    switch (cpu.ah()) {
    case 0x00: cpu.ax = read_key(m, Service::basic); break;     // read key
    case 0x10: cpu.ax = read_key(m, Service::enhanced); break;  // read enhanced key
    case 0x01:                                                  // key waiting?
    case 0x11: {                                                // enhanced key waiting?
        auto key = peek_key(m, cpu.ah() == 0x01 ? Service::basic : Service::enhanced);
        cpu.set_zero(!key);
        if (key) cpu.ax = *key;
        break;
    }
    case 0x02: cpu.set_al(bda(m).shift_flags); break;  // shift flags
    case 0x12:                                         // extended shift flags
        cpu.set_al(bda(m).shift_flags);
        cpu.set_ah(extended_shift_flags(bda(m)));
        break;
    case 0x05:  // store key CX: AL 0 stored, 1 buffer full
        cpu.set_al(KeyboardBuffer(m.memory()).push(cpu.cx) ? 0 : 1);
        break;
    default: unknown_service(m, kVector, cpu);
    }
}

}  // namespace

void install_keyboard_service(Machine& m) {
    m.add_routine(kInt16Keyboard, "BIOS int 16h keyboard", int16);
    m.set_vector(kVector, kInt16Keyboard);
}

}  // namespace pc::bios
