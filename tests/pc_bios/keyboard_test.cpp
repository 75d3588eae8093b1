// The keyboard BIOS through the real vectors: scan codes queued at port 60h, turned into keys by
// int 09h, read back with int 16h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bios_fixture.h"

namespace pc::test {
namespace {

// One row holds a whole key sequence and the AX that each read service must give back for it. The
// codes include the releases, so no Shift, Ctrl or Alt is still down when the test types its extra
// "a". A word of 0x0000 is a marker for "this service skips the key", so the table can't ask for a
// real zero word.
struct KeyCase {
    const char* name;
    std::vector<uint8_t> codes;
    uint16_t basic;     // int 16h 00h
    uint16_t enhanced;  // int 16h 10h
};

// The high byte of a word is the scan code and the low byte the character: 0x1E61 is scan 1Eh with
// 'a' (61h). A release is the press plus 80h, so 1Eh ends with 9Eh. Grey keys carry E0h in the low
// byte, which the basic service shows as 00h. In the Alt keypad rows the decimal digits make the
// character: 6 and 5 give 65, which is 41h with scan code 0.
const KeyCase kKeyCases[] = {
    {"a", {0x1E, 0x9E}, 0x1E61, 0x1E61},
    {"Shift-a", {0x2A, 0x1E, 0x9E, 0xAA}, 0x1E41, 0x1E41},
    {"CapsLock a", {0x3A, 0xBA, 0x1E, 0x9E}, 0x1E41, 0x1E41},
    {"CapsLock Shift-a", {0x3A, 0xBA, 0x36, 0x1E, 0x9E, 0xB6}, 0x1E61, 0x1E61},
    {"CapsLock 1", {0x3A, 0xBA, 0x02, 0x82}, 0x0231, 0x0231},
    {"Shift-1", {0x2A, 0x02, 0x82, 0xAA}, 0x0221, 0x0221},
    {"Shift-/", {0x2A, 0x35, 0xB5, 0xAA}, 0x353F, 0x353F},
    {"Esc", {0x01, 0x81}, 0x011B, 0x011B},
    {"Space", {0x39, 0xB9}, 0x3920, 0x3920},
    {"Shift-Tab", {0x2A, 0x0F, 0x8F, 0xAA}, 0x0F00, 0x0F00},
    {"Enter", {0x1C, 0x9C}, 0x1C0D, 0x1C0D},
    {"Ctrl-A", {0x1D, 0x1E, 0x9E, 0x9D}, 0x1E01, 0x1E01},
    {"right Ctrl-A", {0xE0, 0x1D, 0x1E, 0x9E, 0xE0, 0x9D}, 0x1E01, 0x1E01},
    {"Ctrl-Enter", {0x1D, 0x1C, 0x9C, 0x9D}, 0x1C0A, 0x1C0A},
    {"Ctrl-Backspace", {0x1D, 0x0E, 0x8E, 0x9D}, 0x0E7F, 0x0E7F},
    {"Ctrl-2", {0x1D, 0x03, 0x83, 0x9D}, 0x0300, 0x0300},
    {"Alt-H", {0x38, 0x23, 0xA3, 0xB8}, 0x2300, 0x2300},
    {"right Alt-H", {0xE0, 0x38, 0x23, 0xA3, 0xE0, 0xB8}, 0x2300, 0x2300},
    {"Alt-1", {0x38, 0x02, 0x82, 0xB8}, 0x7800, 0x7800},
    {"Alt-=", {0x38, 0x0D, 0x8D, 0xB8}, 0x8300, 0x8300},
    {"F1", {0x3B, 0xBB}, 0x3B00, 0x3B00},
    {"F10", {0x44, 0xC4}, 0x4400, 0x4400},
    {"Shift-F4", {0x2A, 0x3E, 0xBE, 0xAA}, 0x5700, 0x5700},
    {"Ctrl-F1", {0x1D, 0x3B, 0xBB, 0x9D}, 0x5E00, 0x5E00},
    {"Ctrl-F10", {0x1D, 0x44, 0xC4, 0x9D}, 0x6700, 0x6700},
    {"Alt-F1", {0x38, 0x3B, 0xBB, 0xB8}, 0x6800, 0x6800},
    {"keypad 7 without NumLock", {0x47, 0xC7}, 0x4700, 0x4700},
    {"keypad 7 with NumLock", {0x45, 0xC5, 0x47, 0xC7}, 0x4737, 0x4737},
    {"keypad 2 with NumLock", {0x45, 0xC5, 0x50, 0xD0}, 0x5032, 0x5032},
    {"keypad 0 with NumLock", {0x45, 0xC5, 0x52, 0xD2}, 0x5230, 0x5230},
    {"Shift keypad 8 with NumLock", {0x45, 0xC5, 0x2A, 0x48, 0xC8, 0xAA}, 0x4800, 0x4800},
    {"Shift keypad 8", {0x2A, 0x48, 0xC8, 0xAA}, 0x4838, 0x4838},
    {"Ctrl-Home on the keypad", {0x1D, 0x47, 0xC7, 0x9D}, 0x7700, 0x7700},
    {"Ctrl-Home grey", {0x1D, 0xE0, 0x47, 0xE0, 0xC7, 0x9D}, 0x7700, 0x77E0},
    {"Ctrl-End grey", {0x1D, 0xE0, 0x4F, 0xE0, 0xCF, 0x9D}, 0x7500, 0x75E0},
    {"Ctrl-PgUp", {0x1D, 0x49, 0xC9, 0x9D}, 0x8400, 0x8400},
    {"Ctrl-PgDn", {0x1D, 0x51, 0xD1, 0x9D}, 0x7600, 0x7600},
    {"Ctrl-Left", {0x1D, 0xE0, 0x4B, 0xE0, 0xCB, 0x9D}, 0x7300, 0x73E0},
    {"Ctrl-Right", {0x1D, 0x4D, 0xCD, 0x9D}, 0x7400, 0x7400},
    {"grey Up", {0xE0, 0x48, 0xE0, 0xC8}, 0x4800, 0x48E0},
    {"grey Down with NumLock", {0x45, 0xC5, 0xE0, 0x50, 0xE0, 0xD0}, 0x5000, 0x50E0},
    {"grey PgDn with the keyboard's fake Shift", {0xE0, 0x2A, 0xE0, 0x51, 0xE0, 0xD1, 0xE0, 0xAA}, 0x5100, 0x51E0},
    {"grey Enter", {0xE0, 0x1C, 0xE0, 0x9C}, 0x1C0D, 0xE00D},
    {"grey /", {0xE0, 0x35, 0xE0, 0xB5}, 0x352F, 0xE02F},
    {"F11", {0x57, 0xD7}, 0x0000, 0x8500},
    {"Shift-F12", {0x2A, 0x58, 0xD8, 0xAA}, 0x0000, 0x8800},
    {"Alt-Backspace", {0x38, 0x0E, 0x8E, 0xB8}, 0x0000, 0x0E00},
    {"Alt keypad 6 5", {0x38, 0x4D, 0xCD, 0x4C, 0xCC, 0xB8}, 0x0041, 0x0041},
    {"Alt keypad 2 5 5", {0x38, 0x50, 0xD0, 0x4C, 0xCC, 0x4C, 0xCC, 0xB8}, 0x00FF, 0x00FF},
};

// A key that the basic service does not know is skipped; "a" typed after it shows what came next.
TEST(Keyboard, TranslatesScanCodesAsThePcAtBios) {
    // Each case and service starts from a new machine, because CapsLock and NumLock would
    // otherwise stay on for the next row and a leftover key would be read first.
    for (const KeyCase& c : kKeyCases) {
        for (uint8_t service : {0x00, 0x10}) {
            BiosMachine b;
            // These codes are only queued here. The type() below adds "a" behind them and then
            // lets the interrupt take the lot, so the key under test is first in the buffer.
            for (uint8_t code : c.codes) b.m.key_scancode(code);
            b.type({0x1E, 0x9E});
            uint16_t expected = service == 0x00 ? c.basic : c.enhanced;
            // F11 shows the marker at work: service 00h has 0x0000 in the table, so 0x1E61 is
            // expected, while service 10h must return 0x8500.
            if (expected == 0x0000) expected = 0x1E61;
            uint16_t got = b.call(0x16, uint16_t(service << 8)).ax;
            EXPECT_EQ(got, expected) << c.name << " through int 16h " << std::hex << int(service) << "h: got "
                                     << got << "h, want " << expected << "h";
        }
    }
}

// The steps share one machine and build on each other, so each has to leave its modifiers
// released. NumLock stays on from the lock key step and is needed at the end.
TEST(Keyboard, ShiftAndLockStateInTheDataArea) {
    BiosMachine b;
    // Left Shift (2Ah) and right Alt (E0h 38h) go down without a release, so both are held for the
    // checks that follow.
    b.type({0x2A, 0xE0, 0x38});
    EXPECT_EQ(b.bda().shift_flags, bda::kShiftLeft | bda::kShiftAlt);
    EXPECT_EQ(b.bda().kb_flags3 & 0x08, 0x08);  // right Alt
    EXPECT_EQ(b.call(0x16, 0x0200).al(), bda::kShiftLeft | bda::kShiftAlt);
    EXPECT_EQ(b.call(0x16, 0x1200).ah(), 0x08);
    b.type({0xAA, 0xE0, 0xB8});
    EXPECT_EQ(b.bda().shift_flags, 0);
    b.type({0xE0, 0x2A});  // the keyboard's fake Shift before a grey key is not a Shift
    EXPECT_EQ(b.bda().shift_flags, 0);
    b.type({0xE0, 0xAA});

    // Lock keys toggle on the press; a held key repeating does not toggle again.
    b.type({0x3A, 0x3A, 0xBA});
    // Two presses and one release gave one toggle; counting the repeat would have switched
    // CapsLock off again.
    EXPECT_EQ(b.bda().shift_flags, bda::kCapsLock);
    // The second full CapsLock press turns it off and NumLock comes on, so one lock flag and one
    // LED bit remain.
    b.type({0x3A, 0xBA, 0x45, 0xC5});
    EXPECT_EQ(b.bda().shift_flags, bda::kNumLock);
    EXPECT_EQ(b.bda().kb_leds & 0x07, 0x02);

    // Insert toggles once per press and stores one key.
    b.type({0xE0, 0x52, 0xE0, 0x52, 0xE0, 0xD2});
    EXPECT_EQ(b.bda().shift_flags & bda::kInsert, bda::kInsert);
    // One word for two presses without a release between them. The grey key is still Insert
    // although NumLock is on, and the empty peek after it proves that the repeat stored nothing.
    EXPECT_EQ(b.call(0x16, 0x1000).ax, 0x52E0);
    EXPECT_TRUE(b.call(0x16, 0x0100).zero());
    b.type({0x52, 0xD2});  // keypad 0 with NumLock: a digit, no toggle
    EXPECT_EQ(b.bda().shift_flags & bda::kInsert, bda::kInsert);
    EXPECT_EQ(b.call(0x16, 0x0000).ax, 0x5230);
}

TEST(Keyboard, CtrlBreakEmptiesTheBufferCallsInt1BAndLeavesAZeroWord) {
    // Break arrives in two spellings, with and without the E0h prefix on scan code 46h, and both
    // must act alike while Ctrl (1Dh) is held.
    for (auto codes : {std::vector<uint8_t>{0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D},
                       std::vector<uint8_t>{0x1D, 0x46, 0xC6, 0x9D}}) {
        BiosMachine b;
        int breaks = 0;
        b.m.add_routine({0x5000, 0}, "break hook", [&](Machine&, Cpu&) { ++breaks; });
        b.m.set_vector(0x1B, {0x5000, 0});
        // "a" and "s" wait in the buffer first, so that emptying it can be seen.
        b.type({0x1E, 0x9E, 0x1F, 0x9F});
        // type() takes an initializer list and not a vector, so the codes are queued here and the
        // charge below lets the interrupt run.
        for (uint8_t c : codes) b.m.key_scancode(c);
        b.m.charge(kAccessCost);
        EXPECT_EQ(breaks, 1);
        EXPECT_EQ(b.bda().break_flag & 0x80, 0x80);
        Cpu peek = b.call(0x16, 0x0100);
        // AX is zero both for the stored word and for an untouched register, so the clear zero
        // flag is what proves that a word is there.
        EXPECT_FALSE(peek.zero());
        EXPECT_EQ(peek.ax, 0x0000);
        // The zero word is handed over by the basic service and not skipped as an unknown key;
        // after it the buffer is empty.
        EXPECT_EQ(b.call(0x16, 0x0000).ax, 0x0000);
        EXPECT_TRUE(b.call(0x16, 0x0100).zero());
        // Scan code 46h is also Scroll Lock, which must not toggle while Ctrl is down.
        EXPECT_EQ(b.bda().shift_flags & bda::kScrollLock, 0);
    }
}

TEST(Keyboard, CtrlAltDelIsIgnored) {
    BiosMachine b;
    b.type({0x1D, 0x38, 0x53, 0xD3, 0xB8, 0x9D});
    // The peek uses the enhanced service, so a key that the basic one would skip could not go
    // unnoticed.
    EXPECT_TRUE(b.call(0x16, 0x1100).zero());
}

TEST(Keyboard, FullBufferBeepsAndDropsTheKey) {
    BiosMachine b;
    // The ring from 1Eh to 3Dh has 16 words but holds 15 keys, since a full ring must differ from
    // an empty one, where head equals tail. The sixteenth press therefore finds no room and rings
    // the bell once; its release is silent.
    for (int i = 0; i < 16; ++i) b.type({uint8_t(0x10 + i % 10), uint8_t(0x90 + i % 10)});
    EXPECT_EQ(b.host.bells, 1);
    // Keys come back in the order typed. Scan codes run from 10h to 19h and start again, so i = 12
    // expects 12h.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(b.call(0x16, 0x0000).ah(), 0x10 + i % 10) << i;
    EXPECT_TRUE(b.call(0x16, 0x0100).zero());
    // Head and tail wrapped around inside 0040:001E..003D.
    EXPECT_GE(b.bda().kb_head, 0x1E);
    EXPECT_LT(b.bda().kb_head, 0x3E);
}

TEST(Keyboard, PeekLeavesTheKeyAndReportsAnEmptyBufferAfterAPoll) {
    BiosMachine b;
    Cpu empty = b.call(0x16, 0x0100);
    EXPECT_TRUE(empty.zero());
    EXPECT_EQ(b.host.polls, 1);
    b.type({0xE0, 0x48, 0xE0, 0xC8});
    for (int i = 0; i < 2; ++i) {
        Cpu peek = b.call(0x16, 0x0100);
        EXPECT_FALSE(peek.zero());
        // The basic peek shows 4800h for a stored 48E0h. The translation touches the returned copy
        // alone, as the enhanced peek further down still finds E0h.
        EXPECT_EQ(peek.ax, 0x4800);
    }
    EXPECT_EQ(b.call(0x16, 0x1100).ax, 0x48E0);
    EXPECT_EQ(b.call(0x16, 0x0000).ax, 0x4800);
    EXPECT_TRUE(b.call(0x16, 0x0100).zero());
}

TEST(Keyboard, BasicPeekDropsKeysOnlyTheEnhancedServiceKnows) {
    BiosMachine b;
    b.type({0x57, 0xD7, 0x1E, 0x9E});  // F11, then a
    EXPECT_EQ(b.call(0x16, 0x0100).ax, 0x1E61);
    // An enhanced read would return 8500h if F11 were still stored, so getting "a" shows that the
    // basic peek removed it.
    EXPECT_EQ(b.call(0x16, 0x1000).ax, 0x1E61);
}

TEST(Keyboard, ReadWaitsForAKey) {
    BiosMachine b;
    // The buffer is empty when the read starts. The host queues "z" at the first halt, and without
    // that the wait would have nothing to end it.
    b.host.on_halt = {0x2C, 0xAC};
    uint64_t before = b.m.now();
    EXPECT_EQ(b.call(0x16, 0x0000).ax, 0x2C7A);
    EXPECT_GT(b.m.now(), before);
}

TEST(Keyboard, StoreKeyPutsAWordInTheBuffer) {
    BiosMachine b;
    // The word to store goes in CX. AL answers 0 when it was stored and 1 when the buffer is full.
    EXPECT_EQ(b.call(0x16, 0x0500, 0, 0x3B00).al(), 0);
    EXPECT_EQ(b.call(0x16, 0x0000).ax, 0x3B00);
    // The first word was read back above, so all 15 places are free again and the sixteenth store
    // is refused.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(b.call(0x16, 0x0500, 0, 0x1E61).al(), 0);
    EXPECT_EQ(b.call(0x16, 0x0500, 0, 0x1E61).al(), 1);
}

TEST(Keyboard, PauseHoldsUntilTheNextKeyWhichItSwallows) {
    BiosMachine b;
    // This must be set before the Pause codes are typed, because the hold happens inside type():
    // the machine halts there until the host queues these keys.
    b.host.on_halt = {0x1E, 0x9E, 0x1F, 0x9F};
    b.type({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
    EXPECT_EQ(b.bda().shift_flags2 & 0x08, 0);
    EXPECT_EQ(b.bda().shift_flags, 0);  // the Ctrl and NumLock inside the sequence count for nothing
    // "a" ended the hold and was swallowed, so "s" (1F73h) is the first and last key left.
    EXPECT_EQ(b.call(0x16, 0x0000).ax, 0x1F73);
    EXPECT_TRUE(b.call(0x16, 0x0100).zero());
}

TEST(Keyboard, AcknowledgesTheControllerAndEndsTheInterrupt) {
    BiosMachine b;
    // Press and release each raise the interrupt. A handler that failed to acknowledge the
    // controller or to end the interrupt would leave the checks below with something pending.
    b.type({0x1E, 0x9E});
    EXPECT_TRUE(b.m.keyboard_idle());
    EXPECT_EQ(b.m.irq_in_service(), 0);
}

TEST(Keyboard, UnknownServiceIsAFault) {
    BiosMachine b;
    try {
        b.call(0x16, 0x5500);
        FAIL() << "no fault";
    } catch (const MachineFault& f) {
        std::string what = f.what();
        // The message must carry both the vector and AX, so that a program calling an unsupported
        // service can be diagnosed from the text alone.
        EXPECT_NE(what.find("16h"), std::string::npos) << what;
        EXPECT_NE(what.find("5500"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace pc::test
