// OutputGuard: what libvterm is given of a program's output, and that no output can crash it.
#include <gtest/gtest.h>

#include <string>

#include "host/pty_guard.h"
#include "host/pty_screen.h"

namespace host {
namespace {

std::string guarded(std::string_view in, int rows = 25) {
    OutputGuard g(rows);
    std::string out;
    g.feed(in, out);
    return out;
}

// The same output read one byte at a time, as a slow pipe may deliver it.
std::string guarded_bytewise(std::string_view in, int rows = 25) {
    OutputGuard g(rows);
    std::string out;
    for (char c : in) g.feed(std::string_view(&c, 1), out);
    return out;
}

std::string ones(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i ? ";1" : "1";
    return s;
}

TEST(OutputGuard, RewritesOnlyWhatLibvtermWouldGetWrong) {
    struct Case {
        std::string in, out;
    };
    const std::string sixteen = "\x1b[" + ones(16) + "m";
    const Case cases[] = {
        // Unchanged, byte for byte.
        {"plain text\r\n\tw\xc3\xb6rld \xe4\xb8\xad", "plain text\r\n\tw\xc3\xb6rld \xe4\xb8\xad"},
        {sixteen, sixteen},
        {"\x1b[38:2:59:66:97;48;5;17m", "\x1b[38:2:59:66:97;48;5;17m"},
        {"\x1b[?1049h\x1b[1;24r\x1b[?25l\x1b]0;title\a\x1bP+q544e\x1b\\", "\x1b[?1049h\x1b[1;24r\x1b[?25l\x1b]0;title\a\x1bP+q544e\x1b\\"},
        {"\x1b(0lqk\x1b(B", "\x1b(0lqk\x1b(B"},
        // SGR with 17 or more parameters: several SGRs, no colour cut.
        {"\x1b[38:2:59:66:97;48:2:36:40:59;58:2:224:175:104;4:3mhello",
         "\x1b[38:2:59:66:97;48:2:36:40:59;58:2:224:175:104m\x1b[4:3mhello"},
        {"\x1b[" + ones(17) + "m", sixteen + "\x1b[1m"},
        {"\x1b[" + ones(15) + ";38;5;17m", "\x1b[" + ones(15) + "m\x1b[38;5;17m"},
        {"\x1b[" + ones(14) + ";48;2;1;2;3;0m", "\x1b[" + ones(14) + "m\x1b[48;2;1;2;3;0m"},
        {"\x1b[;" + ones(16) + "m", "\x1b[;" + ones(15) + "m\x1b[1m"},
        {"\x1b[58:2::1:2:3;" + ones(11) + ";4:3m", "\x1b[58:2::1:2:3;" + ones(10) + "m\x1b[1;4:3m"},
        // One colour group longer than libvterm holds: capped.
        {"\x1b[38:" + std::string("1:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1") + "m", "\x1b[38:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1m"},
        // Other CSIs keep their first sixteen; numbers are capped.
        {"\x1b[" + ones(20) + "H", "\x1b[" + ones(16) + "H"},
        {"\x1b[99999999999999999999999A", "\x1b[65535A"},
        {"\x1b[00012C", "\x1b[00012C"},
        // Several modes: one sequence each.
        {"\x1b[?1006;1000h", "\x1b[?1006h\x1b[?1000h"},
        {"\x1b[?1;25h", "\x1b[?1h\x1b[?25h"},
        {"\x1b[4;20l", "\x1b[4l\x1b[20l"},
        {"\x1b[?h", "\x1b[?h"},
        // Scroll regions of fewer than two lines are refused.
        {"\x1b[1;1r", ""},
        {"\x1b[5;3r", ""},
        {"\x1b[25r", ""},
        {"\x1b[24;99r", "\x1b[24;99r"},
        {"\x1b[r\x1b[1;2r", "\x1b[r\x1b[1;2r"},
        // The 132-column switch clears and homes.
        {"\x1b[?3h", "\x1b[?3h\x1b[r\x1b[2J\x1b[H"},
        {"\x1b[?3;25l", "\x1b[?3l\x1b[r\x1b[2J\x1b[H\x1b[?25l"},
        // Cursor restore brings back the character sets of the save, per screen.
        {"\x1b(0\x1b" "7\x1b(Bq\x1b" "8q", "\x1b(0\x1b" "7\x1b(Bq\x1b" "8\x1b(0q"},
        {"\x1b)0\x0e\x1b" "7\x0f\x1b" "8", "\x1b)0\x0e\x1b" "7\x0f\x1b" "8\x0e"},
        {"\x1b(0\x1b[s\x1b(B\x1b[u", "\x1b(0\x1b[s\x1b(B\x1b[u\x1b(0"},
        {"\x1b(0\x1b[?1049h\x1b(B\x1b" "7\x1b[?1049l", "\x1b(0\x1b[?1049h\x1b(B\x1b" "7\x1b[?1049l\x1b(0"},
        {"\x1b" "8", "\x1b" "8"},
        {"\x1b(0\x1b" "7\x1b" "c\x1b" "8", "\x1b(0\x1b" "7\x1b" "c\x1b" "8"},
        // REP: the last character again, never REP itself.
        {"\t\x1b[1;1b", "\t"},
        {"ab\x1b[3bc", "abbbbc"},
        {"\xe4\xb8\xad\n\x1b[b", "\xe4\xb8\xad\n\xe4\xb8\xad"},
        {"x\x1b" "c\x1b[5b", "x\x1b" "c"},
        {"a\xc3\xa9\x01\xe4\xb8\x1b[2b", "a\xc3\xa9\x01\xe4\xb8\xc3\xa9\xc3\xa9"},
        // Sequences cut off or out of form; controls inside a sequence are executed where they stand.
        {"\x1b[1;2\x1b[3m", "\x1b[3m"},
        {"\x1b[1\n;2H", "\n\x1b[1;2H"},
        {"\x1b[1>m\x1b[1 ;2m", ""},
        {"\x1b[1;2\x18x", "\x18x"},
        {"\x1b+[1b\x1b(]x", "1bx"},
        {"\x1b\x1b[?\x01?m[1;2m\x1b\xc2[6b", "\x01\x1b[??m[1;2m\xc2[6b"},
        // No CSI passes unseen, inside a string either.
        {"\x1b]0;a\x1b[" + ones(17) + "m", "\x1b]0;a" + sixteen + "\x1b[1m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guarded(c.in), c.out) << testing::PrintToString(c.in);
        EXPECT_EQ(guarded_bytewise(c.in), c.out) << "byte by byte: " << testing::PrintToString(c.in);
    }
}

TEST(OutputGuard, OverlongSequencesAreBoundedAndTheTextAfterThemKept) {
    std::string params(100000, '1');
    std::string out = guarded("\x1b[" + params + ";2mafter");
    EXPECT_LE(out.size(), 16u + OutputGuard::kMaxParameterBytes);
    EXPECT_EQ(out.substr(out.size() - 5), "after");
    std::string many;
    for (int i = 0; i < 5000; ++i) many += ";1";
    out = guarded("\x1b[" + many + "Hx");
    EXPECT_EQ(out.back(), 'x');
}

// The screen libvterm makes of the guarded output: what the sequences above mean to the user.
TEST(OutputGuard, TheScreenSurvivesAndShowsWhatTheSequencesMean) {
    PtyScreen s(25, [](std::string_view) {});
    s.feed("\x1b[38:2:59:66:97;48:2:36:40:59;58:2:224:175:104;4:3mhello\x1b[0m\r\n");
    EXPECT_EQ(s.cell(0, 0).ch, 'h');
    EXPECT_EQ(s.cell(0, 4).ch, 'o');
    EXPECT_EQ(s.cell(0, 0).attr, 0x08);  // dark grey-blue on black: the nearest PC colours
    // Split or not, the same attributes: fifteen bolds are one.
    s.feed("\x1b[" + ones(15) + ";31;44;7;27;5mX");
    PtyScreen unsplit(25, [](std::string_view) {});
    unsplit.feed("\x1b[1;31;44;7;27;5mX");
    EXPECT_EQ(s.cell(1, 0).attr, unsplit.cell(0, 0).attr);
    EXPECT_EQ(s.cell(1, 0).attr, 0x9C);  // bright red on blue, blinking
    s.feed("\x1b[?25l\x1b[?1;25h");
    EXPECT_TRUE(s.cursor_visible());
    std::string sent;
    PtyScreen keys(25, [&](std::string_view b) { sent.append(b); });
    keys.feed("\x1b[?1;25h");
    keys.key(PcKey{0x48E0, 0}, 3);
    EXPECT_EQ(sent, "\x1bOA");  // application cursor keys, from the second mode's sequence
}

}  // namespace
}  // namespace host
