// The key script grammar: tokens to delivery steps, and the message for a bad token.
#include <gtest/gtest.h>

#include "host/key_script.h"
#include "host/pc_keys.h"

namespace host {
namespace {

using Kind = ScriptStep::Kind;

// Turns a step into one line of text that starts with its kind, so that the tables below can state
// expected steps as plain strings and a mismatch prints readably.
std::string describe(const ScriptStep& s) {
    switch (s.kind) {
    case Kind::keys: {
        std::string out = "keys";
        for (uint8_t b : s.scancodes) {
            // Room for the space, two hex digits and the closing NUL; a uint8_t never needs a
            // third digit.
            char h[4];
            std::snprintf(h, sizeof h, " %02X", b);
            out += h;
        }
        return out;
    }
    case Kind::mouse:
        return "mouse " + std::to_string(s.x) + "," + std::to_string(s.y) + " " + std::to_string(s.buttons);
    case Kind::wait: return "wait " + std::to_string(s.ticks);
    // Typed and pasted text share one kind and differ only in the flag, so the prefix has to tell
    // them apart.
    case Kind::text: return (s.paste ? "paste " : "text ") + s.text;
    }
    return "?";
}

// Parses a script and describes its steps in order. A parse error is reported with EXPECT, since
// gtest's ASSERT cannot be used in a function that returns a value; the caller's comparison still
// runs.
std::vector<std::string> steps(const char* text) {
    KeyScript k = parse_key_script(text);
    EXPECT_TRUE(k.ok()) << text << ": " << k.error;
    std::vector<std::string> out;
    for (const ScriptStep& s : k.steps) out.push_back(describe(s));
    return out;
}

using Steps = std::vector<std::string>;

// A key's release is its press code plus 80h: "B" is Shift down (2A), 30, B0, Shift up (AA). Mouse
// cells become pixels by a factor of 8, so 79,49 gives 632,392. Buttons are bits, left 1 and right
// 2, so pressing right and then left gives 3.
TEST(KeyScript, TokensToSteps) {
    struct Case {
        const char* script;
        Steps steps;
    } cases[] = {
        {"", {}},
        {"  \n\t ", {}},
        {"Enter", {"keys 1C 9C"}},
        {"a  B", {"keys 1E 9E", "keys 2A 30 B0 AA"}},
        {"text:Hi!", {"keys 2A 23 A3 AA", "keys 17 97", "keys 2A 02 82 AA"}},
        {"wait:18 wait:0", {"wait 18", "wait 0"}},
        {"Ctrl-Break", {"keys 1D E0 46 E0 C6 9D"}},
        {"move:10,5", {"mouse 80,40 0"}},
        {"click:79,49", {"mouse 632,392 1", "mouse 632,392 0"}},
        {"rclick:0,0", {"mouse 0,0 2", "mouse 0,0 0"}},
        {"bclick:1,2", {"mouse 8,16 3", "mouse 8,16 0"}},
        // press and release act where the pointer was left; a move while held drags
        {"move:2,3 press:left move:4,3 release", {"mouse 16,24 0", "mouse 16,24 1", "mouse 32,24 1", "mouse 32,24 0"}},
        {"press:right press:left release", {"mouse 0,0 2", "mouse 0,0 3", "mouse 0,0 0"}},
        // type: keys for what the keyboard types (ASCII, code page 437 by Alt and the keypad), the
        // rest as text beside it; paste: one paste, as it stands
        {"type:a\\s\xC3\xA9\xE4\xB8\xADx\xE2\x82\xAC",
         {"keys 1E 9E", "keys 39 B9", "keys 38 4F CF 51 D1 52 D2 B8", "text \xE4\xB8\xAD", "keys 2D AD", "text \xE2\x82\xAC"}},
        {"type:\\r\\e", {"keys 1C 9C", "keys 01 81"}},
        {"paste:a\\sb\\n\\x1b[201~\\\\", {"paste a b\n\x1b[201~\\"}},
    };
    for (const Case& c : cases) EXPECT_EQ(steps(c.script), c.steps) << c.script;
}

// The bounds are tried just past the last valid cell: column 80 and row 50 are refused, while
// 79,49 passes above.
TEST(KeyScript, BadTokensAreNamed) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"F1 Shift-F13 Enter", "bad key script token \"Shift-F13\": no such key"},
        {"text:", "\"text:\": text: needs the characters"},
        {"text:\xC3\xA9", "printable ASCII"},
        {"wait:", "\"wait:\": wait: needs a number"},
        {"wait:-1", "\"wait:-1\""},
        {"wait:3x", "\"wait:3x\""},
        {"click:80,0", "\"click:80,0\": click: needs COLUMN,ROW"},
        {"move:0,50", "\"move:0,50\""},
        {"move:1", "\"move:1\""},
        {"click:a,b", "\"click:a,b\""},
        {"press:middle", "\"press:middle\": press: needs left, right or both"},
        {"releas", "\"releas\": no such key"},
        {"paste:", "paste: needs the text"},
        {"type:a\\q", "a backslash must begin"},
        {"paste:\\x4", "a backslash must begin"},
    };
    for (const Case& c : cases) {
        KeyScript k = parse_key_script(c.script);
        EXPECT_FALSE(k.ok()) << c.script;
        // One bad token voids the whole script: the valid F1 before Shift-F13 leaves no step
        // either.
        EXPECT_TRUE(k.steps.empty());
        // A substring match, so an entry may hold only the telling part of the message.
        EXPECT_NE(k.error.find(c.message), std::string::npos) << c.script << " gave: " << k.error;
    }
}

}  // namespace
}  // namespace host
