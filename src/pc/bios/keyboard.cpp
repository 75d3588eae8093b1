// Int 09h, the keyboard interrupt: reads a set-1 scan code from port 60h, acknowledges it, keeps the
// shift and lock state in 0040:0017, 0040:0018 and 0040:0096, and turns make codes into key words
// (scan code in the high byte, character in the low byte) stored in the keyboard buffer
// (keyboard_buffer.h), the way the PC/AT BIOS does for a 101/102-key keyboard.
//
// Keys an 83-key keyboard lacks, and combinations it could not make, are stored as the BIOS stores
// them for the enhanced service: grey keys with AL E0h, extended-only combinations with AL F0h or a
// scan code above 84h. Int 16h 00h/01h hide or convert those (keyboard_service.cpp).
#include <array>

#include "pc/bios/keyboard_buffer.h"
#include "pc/bios/state.h"

namespace pc::bios {

namespace {

constexpr uint8_t kAcknowledgeBit = 0x80;
constexpr uint8_t kPrefixE0 = 0xE0, kPrefixE1 = 0xE1, kBreakBit = 0x80;
constexpr uint8_t kOverrun = 0xFF;

// 0040:0018
constexpr uint8_t kLeftCtrlDown = 0x01, kLeftAltDown = 0x02, kSysReqDown = 0x04, kPaused = 0x08;
constexpr uint8_t kScrollDown = 0x10, kNumDown = 0x20, kCapsDown = 0x40, kInsertDown = 0x80;
// 0040:0096
constexpr uint8_t kLastE1 = 0x01, kLastE0 = 0x02, kRightCtrlDown = 0x04, kRightAltDown = 0x08;
// 0040:0071
constexpr uint8_t kBreakSeen = 0x80;

constexpr uint8_t kScanLeftShift = 0x2A, kScanRightShift = 0x36, kScanCtrl = 0x1D, kScanAlt = 0x38;
constexpr uint8_t kScanCaps = 0x3A, kScanNum = 0x45, kScanScroll = 0x46, kScanPrtSc = 0x37;
constexpr uint8_t kScanInsert = 0x52, kScanDelete = 0x53, kScanSysReq = 0x54;
constexpr uint8_t kVectorPrintScreen = 0x05, kVectorBreak = 0x1B;

constexpr uint16_t kNone = 0xFFFF;

struct KeyWords {
    uint16_t normal, shift, ctrl, alt;
};

// Key words by scan code, without prefix.
constexpr std::array<KeyWords, 0x59> kKeys = {{
    {kNone, kNone, kNone, kNone},       // 00
    {0x011B, 0x011B, 0x011B, 0x01F0},   // 01 Esc
    {0x0231, 0x0221, kNone, 0x7800},    // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},   // 03 2 @
    {0x0433, 0x0423, kNone, 0x7A00},    // 04 3 #
    {0x0534, 0x0524, kNone, 0x7B00},    // 05 4 $
    {0x0635, 0x0625, kNone, 0x7C00},    // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},   // 07 6 ^
    {0x0837, 0x0826, kNone, 0x7E00},    // 08 7 &
    {0x0938, 0x092A, kNone, 0x7F00},    // 09 8 *
    {0x0A39, 0x0A28, kNone, 0x8000},    // 0A 9 (
    {0x0B30, 0x0B29, kNone, 0x8100},    // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},   // 0C - _
    {0x0D3D, 0x0D2B, kNone, 0x8300},    // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0EF0},   // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},   // 0F Tab
    {0x1071, 0x1051, 0x1011, 0x1000},   // 10 Q
    {0x1177, 0x1157, 0x1117, 0x1100},   // 11 W
    {0x1265, 0x1245, 0x1205, 0x1200},   // 12 E
    {0x1372, 0x1352, 0x1312, 0x1300},   // 13 R
    {0x1474, 0x1454, 0x1414, 0x1400},   // 14 T
    {0x1579, 0x1559, 0x1519, 0x1500},   // 15 Y
    {0x1675, 0x1655, 0x1615, 0x1600},   // 16 U
    {0x1769, 0x1749, 0x1709, 0x1700},   // 17 I
    {0x186F, 0x184F, 0x180F, 0x1800},   // 18 O
    {0x1970, 0x1950, 0x1910, 0x1900},   // 19 P
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0},   // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0},   // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0},   // 1C Enter
    {kNone, kNone, kNone, kNone},       // 1D Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},   // 1E A
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},   // 1F S
    {0x2064, 0x2044, 0x2004, 0x2000},   // 20 D
    {0x2166, 0x2146, 0x2106, 0x2100},   // 21 F
    {0x2267, 0x2247, 0x2207, 0x2200},   // 22 G
    {0x2368, 0x2348, 0x2308, 0x2300},   // 23 H
    {0x246A, 0x244A, 0x240A, 0x2400},   // 24 J
    {0x256B, 0x254B, 0x250B, 0x2500},   // 25 K
    {0x266C, 0x264C, 0x260C, 0x2600},   // 26 L
    {0x273B, 0x273A, kNone, 0x27F0},    // 27 ; :
    {0x2827, 0x2822, kNone, 0x28F0},    // 28 ' "
    {0x2960, 0x297E, kNone, 0x29F0},    // 29 ` ~
    {kNone, kNone, kNone, kNone},       // 2A left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0},   // 2B \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},   // 2C Z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},   // 2D X
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},   // 2E C
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},   // 2F V
    {0x3062, 0x3042, 0x3002, 0x3000},   // 30 B
    {0x316E, 0x314E, 0x310E, 0x3100},   // 31 N
    {0x326D, 0x324D, 0x320D, 0x3200},   // 32 M
    {0x332C, 0x333C, kNone, 0x33F0},    // 33 , <
    {0x342E, 0x343E, kNone, 0x34F0},    // 34 . >
    {0x352F, 0x353F, kNone, 0x35F0},    // 35 / ?
    {kNone, kNone, kNone, kNone},       // 36 right Shift
    {0x372A, 0x372A, 0x9600, 0x37F0},   // 37 keypad *
    {kNone, kNone, kNone, kNone},       // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},   // 39 Space
    {kNone, kNone, kNone, kNone},       // 3A CapsLock
    {0x3B00, 0x5400, 0x5E00, 0x6800},   // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},   // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},   // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},   // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},   // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00},   // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},   // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},   // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},   // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},   // 44 F10
    {kNone, kNone, kNone, kNone},       // 45 NumLock
    {kNone, kNone, kNone, kNone},       // 46 ScrollLock
    {0x4700, 0x4737, 0x7700, kNone},    // 47 keypad 7 Home
    {0x4800, 0x4838, 0x8D00, kNone},    // 48 keypad 8 Up
    {0x4900, 0x4939, 0x8400, kNone},    // 49 keypad 9 PgUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4AF0},   // 4A keypad -
    {0x4B00, 0x4B34, 0x7300, kNone},    // 4B keypad 4 Left
    {0x4CF0, 0x4C35, 0x8F00, kNone},    // 4C keypad 5
    {0x4D00, 0x4D36, 0x7400, kNone},    // 4D keypad 6 Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4EF0},   // 4E keypad +
    {0x4F00, 0x4F31, 0x7500, kNone},    // 4F keypad 1 End
    {0x5000, 0x5032, 0x9100, kNone},    // 50 keypad 2 Down
    {0x5100, 0x5133, 0x7600, kNone},    // 51 keypad 3 PgDn
    {0x5200, 0x5230, 0x9200, kNone},    // 52 keypad 0 Ins
    {0x5300, 0x532E, 0x9300, kNone},    // 53 keypad . Del
    {kNone, kNone, kNone, kNone},       // 54 SysReq
    {kNone, kNone, kNone, kNone},       // 55
    {0x565C, 0x567C, kNone, kNone},     // 56 the 102nd key \ |
    {0x8500, 0x8700, 0x8900, 0x8B00},   // 57 F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},   // 58 F12
}};

// The grey keys that follow an E0 prefix. Shift does not change them.
struct GreyKey {
    uint8_t scan;
    KeyWords words;
};
constexpr std::array<GreyKey, 12> kGreyKeys = {{
    {0x1C, {0xE00D, 0xE00D, 0xE00A, 0xA600}},  // keypad Enter
    {0x35, {0xE02F, 0xE02F, 0x9500, 0xA400}},  // keypad /
    {0x47, {0x47E0, 0x47E0, 0x77E0, 0x9700}},  // Home
    {0x48, {0x48E0, 0x48E0, 0x8DE0, 0x9800}},  // Up
    {0x49, {0x49E0, 0x49E0, 0x84E0, 0x9900}},  // PgUp
    {0x4B, {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}},  // Left
    {0x4D, {0x4DE0, 0x4DE0, 0x74E0, 0x9D00}},  // Right
    {0x4F, {0x4FE0, 0x4FE0, 0x75E0, 0x9F00}},  // End
    {0x50, {0x50E0, 0x50E0, 0x91E0, 0xA000}},  // Down
    {0x51, {0x51E0, 0x51E0, 0x76E0, 0xA100}},  // PgDn
    {0x52, {0x52E0, 0x52E0, 0x92E0, 0xA200}},  // Insert
    {0x53, {0x53E0, 0x53E0, 0x93E0, 0xA300}},  // Delete
}};

const KeyWords* grey_key(uint8_t scan) {
    for (const GreyKey& g : kGreyKeys)
        if (g.scan == scan) return &g.words;
    return nullptr;
}

bool is_letter(uint8_t scan) {
    return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) || (scan >= 0x2C && scan <= 0x32);
}

bool is_keypad(uint8_t scan) { return scan >= 0x47 && scan <= 0x53; }

// The digit printed on a keypad key, or -1 (keypad -, + and .).
int keypad_digit(uint8_t scan) {
    constexpr int8_t kDigits[] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0};
    return scan >= 0x47 && scan <= 0x52 ? kDigits[scan - 0x47] : -1;
}

class Keyboard {
public:
    explicit Keyboard(Machine& m) : m_(m), d_(bda(m)), buffer_(m.memory()) {}

    // Handles one scan code; returns true when it already ended the interrupt (pause).
    bool handle(uint8_t code);

private:
    void store(uint16_t key) {
        if (!buffer_.push(key)) m_.host().bell(m_);
    }
    void update_modifiers() {
        uint8_t sf = uint8_t(d_.shift_flags & ~(bda::kShiftCtrl | bda::kShiftAlt));
        if ((d_.shift_flags2 & kLeftCtrlDown) || (d_.kb_flags3 & kRightCtrlDown)) sf |= bda::kShiftCtrl;
        if ((d_.shift_flags2 & kLeftAltDown) || (d_.kb_flags3 & kRightAltDown)) sf |= bda::kShiftAlt;
        d_.shift_flags = sf;
    }
    void lock_key(uint8_t lock_bit, uint8_t held_bit, bool make);
    void control_break();
    bool pause();
    void alt_released();
    void make_key(uint8_t scan, bool e0);

    Machine& m_;
    BiosData& d_;
    KeyboardBuffer buffer_;
};

void Keyboard::lock_key(uint8_t lock_bit, uint8_t held_bit, bool make) {
    if (!make) {
        d_.shift_flags2 &= uint8_t(~held_bit);
        return;
    }
    if (d_.shift_flags2 & held_bit) return;  // typematic repeat of a held lock key
    d_.shift_flags2 |= held_bit;
    d_.shift_flags ^= lock_bit;
    d_.kb_leds = uint8_t((d_.kb_leds & ~0x07) | ((d_.shift_flags >> 4) & 0x07));
}

void Keyboard::control_break() {
    buffer_.clear();
    d_.break_flag |= kBreakSeen;
    Cpu cpu;
    m_.interrupt(kVectorBreak, cpu);
    store(0x0000);
}

// Pause holds the machine inside the keyboard interrupt, serving other interrupts, until the next
// key is pressed; that key only ends the pause.
bool Keyboard::pause() {
    d_.shift_flags2 |= kPaused;
    m_.out8(kPicMasterCommand, kNonSpecificEoi);
    m_.sti();
    while (d_.shift_flags2 & kPaused) m_.halt();
    return true;
}

void Keyboard::alt_released() {
    if (d_.alt_keypad) store(d_.alt_keypad);
    d_.alt_keypad = 0;
}

bool Keyboard::handle(uint8_t code) {
    if (code == kPrefixE0 || code == kPrefixE1) {
        d_.kb_flags3 |= code == kPrefixE0 ? kLastE0 : kLastE1;
        return false;
    }
    bool e0 = d_.kb_flags3 & kLastE0;
    bool e1 = d_.kb_flags3 & kLastE1;
    uint8_t scan = code & ~kBreakBit;
    bool make = !(code & kBreakBit);
    if (e1 && scan == kScanCtrl) return false;  // E1 1D 45: the Ctrl inside the Pause sequence
    d_.kb_flags3 &= uint8_t(~(kLastE0 | kLastE1));
    if (code == kOverrun || code == 0x00) {
        m_.host().bell(m_);
        return false;
    }
    if (e1) return make && scan == kScanNum ? pause() : false;
    if (e0 && (scan == kScanLeftShift || scan == kScanRightShift)) return false;  // the keyboard's own shift fakes

    switch (scan) {
    case kScanLeftShift:
    case kScanRightShift: {
        uint8_t bit = scan == kScanLeftShift ? bda::kShiftLeft : bda::kShiftRight;
        d_.shift_flags = uint8_t(make ? (d_.shift_flags | bit) : (d_.shift_flags & ~bit));
        return false;
    }
    case kScanCtrl: {
        uint8_t& flags = e0 ? d_.kb_flags3 : d_.shift_flags2;
        uint8_t bit = e0 ? kRightCtrlDown : kLeftCtrlDown;
        flags = uint8_t(make ? (flags | bit) : (flags & ~bit));
        update_modifiers();
        return false;
    }
    case kScanAlt: {
        uint8_t& flags = e0 ? d_.kb_flags3 : d_.shift_flags2;
        uint8_t bit = e0 ? kRightAltDown : kLeftAltDown;
        flags = uint8_t(make ? (flags | bit) : (flags & ~bit));
        update_modifiers();
        if (!make && !(d_.shift_flags & bda::kShiftAlt)) alt_released();
        return false;
    }
    case kScanCaps:
        lock_key(bda::kCapsLock, kCapsDown, make);
        return false;
    case kScanNum:
        if (!e0 && make && (d_.shift_flags & bda::kShiftCtrl) && !(d_.shift_flags2 & kNumDown)) return pause();
        lock_key(bda::kNumLock, kNumDown, make);
        return false;
    case kScanScroll:
        // Ctrl-Break arrives as E0 46 (the Pause key with Ctrl) or as Ctrl with ScrollLock.
        if (make && (e0 || (d_.shift_flags & bda::kShiftCtrl))) {
            if (d_.shift_flags & bda::kShiftCtrl) control_break();
            return false;
        }
        if (!e0) lock_key(bda::kScrollLock, kScrollDown, make);
        return false;
    case kScanSysReq:
        d_.shift_flags2 = uint8_t(make ? (d_.shift_flags2 | kSysReqDown) : (d_.shift_flags2 & ~kSysReqDown));
        return false;
    default: break;
    }
    if (!make) {
        if (scan == kScanInsert) d_.shift_flags2 &= uint8_t(~kInsertDown);
        return false;
    }
    if (d_.shift_flags2 & kPaused) {
        d_.shift_flags2 &= uint8_t(~kPaused);
        return false;
    }
    make_key(scan, e0);
    return false;
}

void Keyboard::make_key(uint8_t scan, bool e0) {
    if (scan >= kKeys.size()) return;
    const KeyWords* grey = e0 ? grey_key(scan) : nullptr;
    if (e0 && !grey && scan != kScanPrtSc) return;  // E0 codes of keys this keyboard does not have
    const KeyWords& words = grey ? *grey : kKeys[scan];
    uint8_t sf = d_.shift_flags;

    if (sf & bda::kShiftAlt) {
        // Ctrl-Alt-Del would restart a PC; the virtual PC ignores it so that no work is lost.
        if ((sf & bda::kShiftCtrl) && scan == kScanDelete) return;
        int digit = e0 ? -1 : keypad_digit(scan);
        if (digit >= 0) {
            d_.alt_keypad = uint8_t(d_.alt_keypad * 10 + digit);
            return;
        }
        d_.alt_keypad = 0;
        if (e0 && scan == kScanPrtSc) return;  // Alt-PrtSc is SysReq on this keyboard
        if (words.alt != kNone) store(words.alt);
        return;
    }
    if (sf & bda::kShiftCtrl) {
        if (e0 && scan == kScanPrtSc) {
            store(0x7200);  // Ctrl-PrtSc
            return;
        }
        if (words.ctrl != kNone) store(words.ctrl);
        return;
    }
    if (e0 && scan == kScanPrtSc) {
        Cpu cpu;
        m_.interrupt(kVectorPrintScreen, cpu);
        return;
    }
    bool shifted = sf & (bda::kShiftLeft | bda::kShiftRight);
    uint16_t key;
    if (grey) {
        key = words.normal;
    } else if (is_keypad(scan) && scan != 0x4A && scan != 0x4E) {
        bool digits = shifted != bool(sf & bda::kNumLock);
        key = digits ? words.shift : words.normal;
        if (scan == kScanInsert && digits) {
            store(key);
            return;
        }
    } else if (is_letter(scan)) {
        key = shifted != bool(sf & bda::kCapsLock) ? words.shift : words.normal;
    } else {
        key = shifted ? words.shift : words.normal;
    }
    if (scan == kScanInsert) {
        if (d_.shift_flags2 & kInsertDown) return;  // typematic repeat: Insert toggles once per press
        d_.shift_flags2 |= kInsertDown;
        d_.shift_flags ^= bda::kInsert;
    }
    if (key != kNone) store(key);
}

void int09(Machine& m, Cpu&) {
    uint8_t code = m.in8(kKbcData);
    uint8_t b = m.in8(kPortB);
    m.out8(kPortB, uint8_t(b | kAcknowledgeBit));
    m.out8(kPortB, b);
    Keyboard kb(m);
    if (!kb.handle(code)) m.out8(kPicMasterCommand, kNonSpecificEoi);
}

}  // namespace

void install_keyboard_service(Machine& m);  // keyboard_service.cpp

void install_keyboard(Machine& m) {
    m.add_routine(kInt09Keyboard, "BIOS int 09h keyboard", int09);
    m.set_vector(0x09, kInt09Keyboard);
    install_keyboard_service(m);
}

}  // namespace pc::bios
