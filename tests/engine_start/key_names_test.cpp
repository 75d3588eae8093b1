// Trigger-key names: the key-name table, the shift prefixes and the joined text that decides which
// /K values are valid.
#include <gtest/gtest.h>

#include <string>

#include "bare_engine.h"
#include "engine/startup/key_names.h"

namespace orvex {
namespace {

using test::BareEngine;

// A nonzero result from key_name becomes the marker text, so the buffer is read only after a
// success. The text is copied into the returned string before the local array goes out of scope.
std::string name_of(Engine& e, uint16_t scan) {
    char out[16];
    return startup::key_name(e, scan, out) == 0 ? out : "<invalid>";
}

TEST(KeyNames, ScanCodesAreNamedFromTheTable) {
    BareEngine b;
    // Valid codes are not one unbroken range: 89 and 98 are refused, yet 99 between 98 and 100 is
    // accepted and reads "(none)", just as 0 does. Codes 85 and 86 read "none" without
    // parentheses.
    const std::pair<uint16_t, const char*> cases[] = {
        {0, "(none)"}, {99, "(none)"}, {1, "Esc"},  {14, "Backspace"}, {28, "Enter"}, {35, "H"},
        {38, "L"},     {40, "\""},     {43, "|"},  {57, "spacebar"},  {72, "upAro"}, {84, "SysReq"},
        {85, "none"},  {86, "none"},   {87, "F11"}, {88, "F12"},      {89, "<invalid>"}, {98, "<invalid>"},
        {100, "<invalid>"},
    };
    for (auto [scan, name] : cases) EXPECT_EQ(name_of(b.e, scan), name) << scan;
}

TEST(KeyNames, ShiftPrefixes) {
    // The prefixes follow a fixed order, whatever the bits: 15 = 1 + 2 + 4 + 8 gives both shifts,
    // then Ctrl, then Alt. A higher bit spoils the whole mask: 24 = 16 + 8 yields nothing although
    // 8 alone is Alt.
    const std::pair<uint16_t, const char*> cases[] = {
        {8, "Alt-"}, {4, "Ctrl-"}, {3, "Shift(Rt)-Shift(Lft)-"}, {15, "Shift(Rt)-Shift(Lft)-Ctrl-Alt-"},
        {0, ""},     {16, ""},     {24, ""},
    };
    for (auto [mask, prefix] : cases) {
        // Starting from "junk" shows that a refused mask still writes an empty string.
        char out[32] = "junk";
        const int16_t r = startup::shift_prefix(mask, out);
        EXPECT_EQ(r, *prefix ? 0 : -1) << mask;
        EXPECT_STREQ(out, prefix) << mask;
    }
}

TEST(KeyNames, TriggerKeyNamesJoinBothKeysWithOnePrefix) {
    struct Case {
        startup::TriggerKeys keys;
        bool valid;
        const char* text;
    };
    // The three numbers are two scan codes and the shift mask. An invalid set still produces text:
    // 95 contributes an empty name, and mask 0 leaves out the prefix but also makes the result
    // invalid.
    const Case cases[] = {
        {{35, 38, 8}, true, "Alt-H or Alt-L"},
        {{59, 60, 4}, true, "Ctrl-F1 or Ctrl-F2"},
        {{35, 38, 3}, true, "Shift(Rt)-Shift(Lft)-H or Shift(Rt)-Shift(Lft)-L"},
        {{56, 56, 8}, true, "Alt-Alt or Alt-Alt"},
        {{99, 38, 15}, true, "Shift(Rt)-Shift(Lft)-Ctrl-Alt-(none) or Shift(Rt)-Shift(Lft)-Ctrl-Alt-L"},
        {{95, 38, 8}, false, "Alt- or Alt-L"},
        {{35, 38, 0}, false, "H or L"},
    };
    BareEngine b;
    for (const Case& c : cases) {
        b.e.g.startup.parsed_keys = c.keys;
        char out[startup::kKeyNamesSize];
        EXPECT_EQ(startup::trigger_key_names(b.e, out) == 0, c.valid) << c.text;
        EXPECT_STREQ(out, c.text);
    }
}

}  // namespace
}  // namespace orvex
