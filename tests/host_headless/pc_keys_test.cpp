// Key names and characters to the set-1 scan code sequences a US keyboard sends.
#include <gtest/gtest.h>

#include "host/pc_keys.h"

namespace host {
namespace {

using Bytes = std::vector<uint8_t>;

// Compares the whole byte sequence of a press and its release. A release code is the make code
// with bit 7 set, so F1's 0x3B is followed by 0xBB. Keys with the 0xE0 prefix repeat it before the
// release. Modifiers go down in the order written and come up in reverse: Ctrl-Alt-Del is 1D, 38,
// then E0 53 E0 D3, then B8, 9D.
TEST(PcKeys, NamedKeysWithPrefixes) {
    struct Case {
        const char* token;
        Bytes bytes;
    } cases[] = {
        {"F1", {0x3B, 0xBB}},
        {"F10", {0x44, 0xC4}},
        {"F11", {0x57, 0xD7}},
        {"F12", {0x58, 0xD8}},
        {"Esc", {0x01, 0x81}},
        {"Enter", {0x1C, 0x9C}},
        {"Backspace", {0x0E, 0x8E}},
        {"Tab", {0x0F, 0x8F}},
        {"Space", {0x39, 0xB9}},
        {"enter", {0x1C, 0x9C}},  // names are not case-sensitive
        {"Up", {0xE0, 0x48, 0xE0, 0xC8}},
        {"Down", {0xE0, 0x50, 0xE0, 0xD0}},
        {"Left", {0xE0, 0x4B, 0xE0, 0xCB}},
        {"Right", {0xE0, 0x4D, 0xE0, 0xCD}},
        {"Home", {0xE0, 0x47, 0xE0, 0xC7}},
        {"End", {0xE0, 0x4F, 0xE0, 0xCF}},
        {"PgUp", {0xE0, 0x49, 0xE0, 0xC9}},
        {"PgDn", {0xE0, 0x51, 0xE0, 0xD1}},
        {"Ins", {0xE0, 0x52, 0xE0, 0xD2}},
        {"Del", {0xE0, 0x53, 0xE0, 0xD3}},
        {"PadEnter", {0xE0, 0x1C, 0xE0, 0x9C}},
        {"Pad/", {0xE0, 0x35, 0xE0, 0xB5}},
        {"Pad0", {0x52, 0xD2}},
        {"Pad7", {0x47, 0xC7}},
        {"Pad5", {0x4C, 0xCC}},
        {"Pad+", {0x4E, 0xCE}},
        {"Shift-F4", {0x2A, 0x3E, 0xBE, 0xAA}},
        {"Ctrl-Home", {0x1D, 0xE0, 0x47, 0xE0, 0xC7, 0x9D}},
        {"Ctrl-End", {0x1D, 0xE0, 0x4F, 0xE0, 0xCF, 0x9D}},
        {"Alt-H", {0x38, 0x23, 0xA3, 0xB8}},
        {"Alt-h", {0x38, 0x23, 0xA3, 0xB8}},
        {"Ctrl-C", {0x1D, 0x2E, 0xAE, 0x9D}},
        {"Ctrl-Alt-Del", {0x1D, 0x38, 0xE0, 0x53, 0xE0, 0xD3, 0xB8, 0x9D}},
        {"Ctrl-+", {0x1D, 0x2A, 0x0D, 0x8D, 0xAA, 0x9D}},
        {"Ctrl--", {0x1D, 0x0C, 0x8C, 0x9D}},
        {"Shift-+", {0x2A, 0x0D, 0x8D, 0xAA}},
        {"Ctrl-Break", {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}},
        {"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
        {"a", {0x1E, 0x9E}},
        {"A", {0x2A, 0x1E, 0x9E, 0xAA}},
        {"?", {0x2A, 0x35, 0xB5, 0xAA}},
        {"+", {0x2A, 0x0D, 0x8D, 0xAA}},
        {"-", {0x0C, 0x8C}},
        {"0", {0x0B, 0x8B}},
        {"\\", {0x2B, 0xAB}},
        {"\"", {0x2A, 0x28, 0xA8, 0xAA}},
        {"~", {0x2A, 0x29, 0xA9, 0xAA}},
    };
    for (const Case& c : cases) {
        auto got = key_sequence(c.token);
        // Must be an ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(got.has_value()) << c.token;
        EXPECT_EQ(*got, c.bytes) << c.token;
    }
}

// Near misses of valid tokens: Pad0 is a key but Pad10 is not, and Ctrl-Break is accepted while
// Break alone is not. A modifier with no key after it, a repeated modifier and an unknown modifier
// give no sequence either.
TEST(PcKeys, TokensThatNameNoKey) {
    for (const char* token : {"", "F13", "Pad10", "Shift-", "Alt-", "Shift-Shift-A", "Hyper-A", "ab", "\x7F",
                              "Ctrl-\x01", "Break", "é"})
        EXPECT_FALSE(key_sequence(token).has_value()) << token;
}

TEST(PcKeys, EveryPrintableCharacterHasAKeyAndTheRightShift) {
    // The printable characters that need Shift on this layout. Space is absent, so the loop
    // expects it unshifted.
    const std::string shifted = "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?";
    for (int c = 0x20; c <= 0x7E; ++c) {
        auto seq = char_sequence(char(c));
        ASSERT_TRUE(seq.has_value()) << c;
        bool needs_shift = shifted.find(char(c)) != std::string::npos;
        // Make and release, wrapped in Shift's own pair if needed: 'A' is 2A 1E 9E AA. Stopping on
        // a wrong size also keeps the indexing below within the vector.
        ASSERT_EQ(seq->size(), needs_shift ? 4u : 2u) << c;
        if (needs_shift) {
            EXPECT_EQ(seq->front(), 0x2A);
            EXPECT_EQ(seq->back(), 0xAA);
        }
        // Steps over Shift's make code, so key[0] is the character's own make code in both cases.
        const uint8_t* key = seq->data() + (needs_shift ? 1 : 0);
        EXPECT_EQ(key[1], key[0] | 0x80) << c;
    }
    // Distinct characters without Shift are distinct keys.
    EXPECT_NE(*char_sequence('1'), *char_sequence('2'));
    EXPECT_EQ(*char_sequence(' '), (Bytes{0x39, 0xB9}));
    // Characters outside 0x20 to 0x7E have no sequence here, even newline, although Enter exists
    // as a named key.
    EXPECT_FALSE(char_sequence('\n').has_value());
    EXPECT_FALSE(char_sequence('\x7F').has_value());
}

}  // namespace
}  // namespace host
