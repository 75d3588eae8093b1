// Terminal keys and mouse reports as PC keys and mouse hardware reports: bytes a terminal sends are
// decoded by a libtermkey instance with no tty (termkey_new_abstract) and mapped.
#include "host/term_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/pc_keys.h"

namespace {

struct TermKeyDeleter {
    void operator()(TermKey* tk) const { termkey_destroy(tk); }
};

std::unique_ptr<TermKey, TermKeyDeleter> decoder(const char* term) {
    TermKey* tk = termkey_new_abstract(term, TERMKEY_FLAG_CTRLC | TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOSTART);
    host::hide_mouse_prefix(tk);
    termkey_start(tk);
    termkey_set_canonflags(tk, termkey_get_canonflags(tk) | TERMKEY_CANON_DELBS);
    return std::unique_ptr<TermKey, TermKeyDeleter>(tk);
}

// Every key decoded from `bytes`; a lone Esc is taken once the wait is over, as the front end does.
std::vector<TermKeyKey> decode(TermKey* tk, const std::string& bytes) {
    termkey_push_bytes(tk, bytes.data(), bytes.size());
    std::vector<TermKeyKey> keys;
    TermKeyKey key;
    for (;;) {
        TermKeyResult r = termkey_getkey(tk, &key);
        if (r == TERMKEY_RES_KEY) {
            keys.push_back(key);
            continue;
        }
        if (r == TERMKEY_RES_AGAIN && termkey_getkey_force(tk, &key) == TERMKEY_RES_KEY) {
            keys.push_back(key);
            continue;
        }
        return keys;
    }
}

std::string name_of(TermKey* tk, const std::string& bytes, host::KeyContext context = {}) {
    auto keys = decode(tk, bytes);
    if (keys.size() != 1) return "<" + std::to_string(keys.size()) + " keys>";
    return host::pc_key_name(keys[0], context).value_or("<none>");
}

struct KeyCase {
    const char* bytes;
    const char* name;
};

// What xterm and tmux send with the keypad in application mode (termkey turns that on at start).
const KeyCase kKeyCases[] = {
    {"\033OP", "F1"},           {"\033OS", "F4"},           {"\033[15~", "F5"},
    {"\033[21~", "F10"},        {"\033[23~", "F11"},        {"\033[24~", "F12"},
    {"\033[1;2S", "Shift-F4"},  {"\033[1;5P", "Ctrl-F1"},   {"\033[1;3P", "Alt-F1"},
    {"\033[1;5H", "Ctrl-Home"}, {"\033[1;5F", "Ctrl-End"},  {"\033[1;5A", "Ctrl-Up"},
    {"\033OA", "Up"},           {"\033OB", "Down"},         {"\033OC", "Right"},
    {"\033OD", "Left"},         {"\033OH", "Home"},         {"\033OF", "End"},
    {"\033[5~", "PgUp"},        {"\033[6~", "PgDn"},        {"\033[2~", "Ins"},
    {"\033[3~", "Del"},         {"\r", "Enter"},            {"\t", "Tab"},
    {"\033[Z", "Shift-Tab"},    {"\x7f", "Backspace"},      {"\033", "Esc"},
    {" ", " "},                 {"a", "a"},                 {"A", "A"},
    {"+", "+"},                 {"\033h", "Alt-H"},         {"\033H", "Shift-Alt-H"},
    {"\0331", "Alt-1"},         {"\x03", "Ctrl-C"},         {"\x01", "Ctrl-A"},
    {"\x1a", "Ctrl-Z"},         {"\x1c", "Ctrl-\\"},        {"\033Op", "Pad0"},
    {"\033Ow", "Pad7"},         {"\033Ok", "Pad+"},
};

TEST(TermKeys, TerminalSequencesNameThePcKey) {
    for (const char* term : {"xterm-256color", "tmux-256color"}) {
        auto tk = decoder(term);
        for (const KeyCase& c : kKeyCases) EXPECT_EQ(name_of(tk.get(), c.bytes), c.name) << term << " " << c.bytes;
    }
}

TEST(TermKeys, EveryNamedKeyHasAScanCodeSequence) {
    auto tk = decoder("xterm-256color");
    for (const KeyCase& c : kKeyCases) {
        auto keys = decode(tk.get(), c.bytes);
        ASSERT_EQ(keys.size(), 1u) << c.bytes;
        auto expected = host::key_sequence(c.name);
        ASSERT_TRUE(expected) << c.name;
        EXPECT_EQ(host::pc_scan_codes(keys[0]), *expected) << c.name;
    }
}

TEST(TermKeys, InterruptCharacterOtherThanCtrlCIsCtrlBreak) {
    auto tk = decoder("xterm-256color");
    host::KeyContext intr_is_ctrl_k{0x0B};
    EXPECT_EQ(name_of(tk.get(), "\x0b", intr_is_ctrl_k), "Ctrl-Break");
    EXPECT_EQ(name_of(tk.get(), "\x03", intr_is_ctrl_k), "Ctrl-C");
    EXPECT_EQ(name_of(tk.get(), "\x0b"), "Ctrl-K");
    auto keys = decode(tk.get(), "\x0b");
    EXPECT_TRUE(host::is_ctrl_break(host::pc_scan_codes(keys[0], intr_is_ctrl_k)));
    EXPECT_FALSE(host::is_ctrl_break(host::pc_scan_codes(keys[0])));
}

TEST(TermKeys, CharactersBeyondAsciiAreTypedWithAltAndTheKeypad) {
    auto tk = decoder("xterm-256color");
    auto keys = decode(tk.get(), "\xc3\xa9");  // U+00E9, code page 437 82h = 130
    ASSERT_EQ(keys.size(), 1u);
    std::vector<uint8_t> expected{0x38};
    for (const char* pad : {"Pad1", "Pad3", "Pad0"}) {
        auto seq = *host::key_sequence(pad);
        expected.insert(expected.end(), seq.begin(), seq.end());
    }
    expected.push_back(0xB8);
    EXPECT_EQ(host::pc_scan_codes(keys[0]), expected);

    keys = decode(tk.get(), "\xe2\x82\xac");  // U+20AC has no code page 437 glyph
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(host::pc_scan_codes(keys[0]).empty());
}

TEST(TermKeys, SgrMouseReportsWithButtonState) {
    // Decoded the way the front end decodes them, then tracked: positions are 1-based cells.
    auto tk = decoder("xterm-256color");
    host::MouseTracker mouse;
    struct Step {
        const char* bytes;
        int x, y;
        unsigned buttons;
    };
    const Step steps[] = {
        {"\033[<35;11;6M", 80, 40, 0},                                 // motion, no button
        {"\033[<0;11;6M", 80, 40, host::kMouseLeft},                   // left press
        {"\033[<2;11;6M", 80, 40, host::kMouseLeft | host::kMouseRight},  // right press: both held
        {"\033[<32;12;6M", 88, 40, host::kMouseLeft | host::kMouseRight}, // drag
        {"\033[<0;12;6m", 88, 40, host::kMouseRight},                  // left release
        {"\033[<2;12;6m", 88, 40, 0},                                  // right release
        {"\033[<0;200;90M", 79 * 8, 24 * 8, host::kMouseLeft},         // clamped to the 80 x 25 screen
    };
    for (const Step& s : steps) {
        auto keys = decode(tk.get(), s.bytes);
        ASSERT_EQ(keys.size(), 1u) << s.bytes;
        ASSERT_EQ(keys[0].type, TERMKEY_TYPE_MOUSE) << s.bytes;
        TermKeyMouseEvent event;
        int button = 0, line = 0, col = 0;
        termkey_interpret_mouse(tk.get(), &keys[0], &event, &button, &line, &col);
        host::MouseAction a = mouse.event(event, button, line, col, 25);
        ASSERT_TRUE(a.report) << s.bytes;
        EXPECT_EQ(*a.report, (host::MouseReport{s.x, s.y, s.buttons})) << s.bytes;
    }
}

TEST(TermKeys, MouseTrackerDropsRepeatsAndTurnsTheWheelIntoArrows) {
    host::MouseTracker mouse;
    EXPECT_TRUE(mouse.event(TERMKEY_MOUSE_RELEASE, 0, 3, 3, 25).report);
    EXPECT_FALSE(mouse.event(TERMKEY_MOUSE_RELEASE, 0, 3, 3, 25).report);  // nothing changed
    host::MouseAction wheel = mouse.event(TERMKEY_MOUSE_PRESS, 4, 3, 3, 25);
    EXPECT_FALSE(wheel.report);
    EXPECT_EQ(wheel.key, "Up");
    EXPECT_EQ(mouse.event(TERMKEY_MOUSE_PRESS, 5, 3, 3, 25).key, "Down");
    // An X10 release names no button: everything held is let go.
    mouse.event(TERMKEY_MOUSE_PRESS, 1, 3, 3, 25);
    mouse.event(TERMKEY_MOUSE_PRESS, 3, 3, 3, 25);
    EXPECT_EQ(mouse.buttons(), host::kMouseLeft | host::kMouseRight);
    EXPECT_EQ(mouse.event(TERMKEY_MOUSE_RELEASE, 0, 3, 3, 25).report->buttons, 0u);
}

// What the filter in front of libtermkey passes on, fed in the given pieces, then flushed.
TEST(TermKeys, CsiFilterDropsSequencesWithAnIntermediateByte) {
    struct Case {
        std::vector<std::string> pieces;
        std::string passed;  // before the flush
        std::string flushed;
    } cases[] = {
        {{"k\x1b[$B"}, "k", ""},                           // the sequence that crashed libtermkey
        {{"\x1b[2$", "x"}, "", ""},                         // rxvt's Shift-Insert, the x ends nothing
        {{"\x1b[2", "$", "~", "x"}, "x", ""},               // split over reads, dropped whole
        {{"\x9b$B!"}, "!", ""},                             // the 8-bit CSI
        {{"P\x1b[<\xff\xff\x80P", "x"}, "Px", ""},          // bytes of 80h and above inside
        {{"\x1b[A\x1b[1;5H"}, "\x1b[A\x1b[1;5H", ""},       // Up, Ctrl-Home
        {{"\x1b[<0;10;5M"}, "\x1b[<0;10;5M", ""},           // an SGR mouse press
        {{"\x1b", "[", "B"}, "\x1b[B", ""},                 // Down, split
        {{"\x1bh"}, "\x1bh", ""},                           // Alt-H
        {{"\x1b"}, "", "\x1b"},                             // a lone Esc waits for the escape time
        {{"\x1b[1;5"}, "", "\x1b[1;5"},                     // unfinished: handed over as typed
        {{"\x1b[2$"}, "", ""},                              // unfinished with an intermediate: dropped
        {{"x\x1b[;5u", "\x9bu"}, "x", ""},                 // CSI u without its key code: dropped
        {{"\x1b[97;5u"}, "\x1b[97;5u", ""},                 // CSI u with one passes
    };
    for (const Case& c : cases) {
        host::CsiFilter f;
        std::string passed;
        for (const std::string& piece : c.pieces) passed += f.feed(piece.data(), piece.size());
        EXPECT_EQ(passed, c.passed) << c.pieces[0];
        EXPECT_EQ(f.flush(), c.flushed) << c.pieces[0];
        EXPECT_FALSE(f.holding());
    }
    // What comes through decodes without reading outside libtermkey's tables.
    auto tk = decoder("xterm-256color");
    host::CsiFilter f;
    const std::string input = "k\x1b[$B\x1b[A";
    const std::string bytes = f.feed(input.data(), input.size());
    const auto keys = decode(tk.get(), bytes);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(host::pc_key_name(keys[1]), std::optional<std::string>("Up"));
}

// libtermkey 0.22 returns keys with fields it never set for these inputs (found by the term_keys
// harness; what such a field holds depends on libtermkey's own memory): the front end's fill and
// check must keep every one of them from becoming a PC key, and let ordinary keys through.
TEST(TermKeys, KeysLibtermkeyLeavesUnfilledMakeNoPcKey) {
    // The PC keys the front end would send for `bytes`, as scan-code sequences.
    auto pc_keys = [](TermKey* tk, const std::string& input) {
        host::CsiFilter filter;
        const std::string bytes = filter.feed(input.data(), input.size()) + filter.flush();
        termkey_push_bytes(tk, bytes.data(), bytes.size());
        std::vector<std::vector<uint8_t>> sent;
        for (;;) {
            TermKeyKey key;
            host::fill_unset_key(key);
            TermKeyResult r = termkey_getkey(tk, &key);
            if (r == TERMKEY_RES_AGAIN) {
                host::fill_unset_key(key);
                r = termkey_getkey_force(tk, &key);
            }
            if (r != TERMKEY_RES_KEY) return sent;
            if (!host::key_is_sound(key)) continue;
            auto codes = host::pc_scan_codes(key);
            if (!codes.empty()) sent.push_back(codes);
        }
    };
    const struct {
        std::string bytes;
        size_t keys;
    } cases[] = {
        {"\x1b[;u", 0},                 // ESC [ ; u: a key symbol never set
        {"\x1b[u", 0},                  // ESC [ u: a character from an argument never read
        {"\x1b[97;5u", 1},              // CSI u with its key: Ctrl-A
        {"\xe3\x1b[<0D", 0},           // a UTF-8 lead byte before a CSI: half a character
        {"\x1b[<0D\x1b[?1A\x1b[>5H\x1b[=2P", 0},  // private markers: outside libtermkey's table
        {"\x1b[<0;5;5M", 0},            // the one CSI with a marker: a mouse report, not a key
        {"'\x9bu\xf1", 1},             // the 8-bit CSI u, then a lone high byte: only the quote
        {"a\x1b[A", 2},                 // ordinary keys pass
    };
    for (const auto& c : cases) {
        auto tk = decoder("xterm-256color");
        EXPECT_EQ(pc_keys(tk.get(), c.bytes).size(), c.keys) << c.bytes;
    }
    // A key with a field outside its range is not sound, whatever else it holds.
    TermKeyKey key;
    host::fill_unset_key(key);
    EXPECT_FALSE(host::key_is_sound(key));
    key.type = TERMKEY_TYPE_UNICODE;
    key.code.codepoint = 'a';
    EXPECT_TRUE(host::key_is_sound(key));
    key.code.codepoint = 0x110000;
    EXPECT_FALSE(host::key_is_sound(key));
    key.type = TERMKEY_TYPE_KEYSYM;
    key.code.sym = TERMKEY_SYM_UP;
    EXPECT_TRUE(host::key_is_sound(key));
}

}  // namespace
