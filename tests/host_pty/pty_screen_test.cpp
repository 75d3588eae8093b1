// PtyScreen without a child: bytes in, PC cells, cursor and the bytes a key becomes out.
#include <gtest/gtest.h>

#include <string>

#include "host/pty_screen.h"

namespace host {
namespace {

// Drives a PtyScreen with no child process: terminal output goes in through feed, PC keys and
// mouse states through key and mouse, and the tests then read back cells, cursor, modes and
// damage. What the screen would send to the program reaches the callback, which appends it to
// sent, so that string grows across calls until a test clears it. The callback holds a pointer to
// this Screen, so a copied or moved one would still write into the old object's string. sent is
// declared before s so that it exists for as long as the callback can run.
struct Screen {
    std::string sent;
    PtyScreen s{25, [this](std::string_view b) { sent.append(b); }};
    // Returns the raw code page 437 bytes, not UTF-8, without trailing blanks. On a blank row
    // find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is empty.
    std::string row_text(int row) {
        std::string t;
        for (int c = 0; c < kPtyColumns; ++c) t.push_back(char(s.cell(row, c).ch));
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
};

TEST(PtyScreen, GlyphsComeOutInCodePage437) {
    struct Case {
        char32_t in;
        uint8_t out;
    };
    const Case cases[] = {
        {U'A', 'A'},       {U'\u2554', 0xC9}, {U'\u2550', 0xCD}, {U'\u2588', 0xDB}, {U'\u2591', 0xB0},
        {U'\u00E9', 0x82}, {U'\u00DF', 0xE1}, {U'\u00B0', 0xF8}, {U'\u2019', '\''}, {U'\u2014', '-'},
        {U'\u256D', 0xDA}, {U'\u4E2D', kReplacementGlyph},   {U'\U0001F600', kReplacementGlyph},
        {0, ' '},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437_for(c.in), c.out) << std::hex << uint32_t(c.in);
}

TEST(PtyScreen, ColoursFoldOntoTheSixteenAttributes) {
    struct Case {
        const char* sgr;
        uint8_t attr;
    };
    // The low four bits are the foreground, the next three the background, and bit 7 is blink.
    // ANSI and the PC number colours differently: in 33;44 yellow 3 becomes 6 and blue 4 becomes
    // 1, giving 0x16. With bit 7 taken by blink, a bright background such as 104 folds to its dark
    // colour.
    const Case cases[] = {
        {"", 0x07},          {"31", 0x04},        {"1;31", 0x0C},      {"34", 0x01},        {"94", 0x09},
        {"1", 0x0F},         {"7", 0x70},         {"33;44", 0x16},     {"30;47", 0x70},     {"5", 0x87},
        {"38;5;203", 0x0C},  {"38;5;63", 0x09},   {"38;5;196", 0x04},   {"38;2;0;170;0", 0x02}, {"48;2;170;0;0", 0x47},
        {"37;104", 0x17},    {"34;104", 0x19},    {"7;31", 0x40},
        // 16-255 through xterm's palette: 17 is (0,0,95), 52 (95,0,0), 244 a grey of 128.
        {"48;5;17", 0x17},   {"38;5;17", 0x01},   {"38;5;52", 0x04},   {"38;5;244", 0x07},  {"38;5;239", 0x08},
    };
    for (const Case& c : cases) {
        Screen s;
        // An empty case sends ESC[m, which is a reset. The reset after X lets the next cell show
        // that the attribute did not leak.
        s.s.feed(std::string("\x1b[") + c.sgr + "mX\x1b[0m");
        EXPECT_EQ(s.s.cell(0, 0).attr, c.attr) << c.sgr;
        EXPECT_EQ(s.s.cell(0, 0).ch, 'X');
        EXPECT_EQ(s.s.cell(0, 1).attr, 0x07) << c.sgr;
    }
}

TEST(PtyScreen, TextCursorDamageAndAlternateScreen) {
    Screen s;
    // Discards damage from before the feed, so the later call reports just the rows it touched:
    // first is inclusive and last is one past the end, hence 0 and 2 for rows 0 and 1.
    s.s.take_damage();
    s.s.feed("hello\r\nw\xc3\xb6rld \xe4\xb8\xad!");
    EXPECT_EQ(s.row_text(0), "hello");
    EXPECT_EQ(s.row_text(1), "w\x94rld ? !");
    EXPECT_EQ(s.s.cell(1, 8).ch, '!');  // the wide glyph took two columns
    EXPECT_EQ(s.s.cursor_row(), 1);
    EXPECT_EQ(s.s.cursor_column(), 9);
    auto [first, last] = s.s.take_damage();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);

    // Mode 1049 does not home the cursor, so without ESC[H the text would not start on row 0.
    s.s.feed("\x1b[?1049h\x1b[H\x1b[2Jfull screen\x1b[?25l");
    EXPECT_TRUE(s.s.alternate_screen());
    EXPECT_FALSE(s.s.cursor_visible());
    EXPECT_EQ(s.row_text(0), "full screen");
    s.s.feed("\x1b[?1049l\x1b[?25h");
    EXPECT_FALSE(s.s.alternate_screen());
    EXPECT_TRUE(s.s.cursor_visible());
    EXPECT_EQ(s.row_text(0), "hello");
}

TEST(PtyScreen, ShrinkingBelowTheCursorKeepsItOnTheScreen) {
    Screen s;
    s.s.feed("top\x1b[25;1Hbottom");
    s.s.resize(50);
    EXPECT_EQ(s.s.rows(), 50);
    s.s.feed("\x1b[50;1Hlast");
    // The cursor is on row 49 here, which no longer exists once 25 rows are left.
    s.s.resize(25);
    EXPECT_GE(s.s.cursor_row(), 0);
    EXPECT_LT(s.s.cursor_row(), 25);
    s.s.feed("\x1b[K\x1b[2Jafter");  // the erase that crashes with the cursor above the screen
    // Neither erase moves the cursor, which stood after "last", so "after" is written further
    // right and column 0 stays blank.
    EXPECT_EQ(s.s.cell(s.s.cursor_row(), 0).ch, ' ');
}

TEST(PtyScreen, PreloadShowsWhatThePcShowed) {
    Screen s;
    std::vector<PcCell> cells(25 * kPtyColumns);
    const std::string notice = "\xC9\xCD\xCD\xBB Active";
    // Cells lie row by row, so an offset of kPtyColumns is the start of row 1. The glyphs are
    // already code page 437 and must come back unconverted.
    for (size_t i = 0; i < notice.size(); ++i) cells[kPtyColumns + i] = {uint8_t(notice[i]), 0x1E};
    s.s.preload(cells.data(), 25, 3, 0);
    EXPECT_EQ(s.row_text(1), notice);
    EXPECT_EQ(s.s.cell(1, 0).attr, 0x1E);
    EXPECT_EQ(s.s.cursor_row(), 3);
    EXPECT_EQ(s.s.cursor_column(), 0);
    EXPECT_EQ(s.s.cell(3, 0).attr, 0x07);
}

// Keys as int 16h function 10h returns them (scan code, character) and what the program receives.
TEST(PtyScreen, KeysBecomeTheBytesOfAnXtermKeyboard) {
    constexpr uint8_t kShift = 0x02;
    struct Case {
        uint16_t code;
        uint8_t flags;
        const char* bytes;
    };
    // Ctrl and Alt arrows have scan codes of their own (0x8D, 0x98), so their flags stay 0, while
    // a shifted arrow keeps the plain code and needs kShift. The xterm parameter is 1 plus 1 for
    // Shift, 2 for Alt, 4 for Ctrl: Ctrl-Up gives 5.
    const Case cases[] = {
        {0x1E61, 0, "a"},          {0x1E41, kShift, "A"},     {0x1C0D, 0, "\r"},        {0x0E08, 0, "\x7f"},
        {0x0F09, 0, "\t"},         {0x0F00, kShift, "\x1b[Z"}, {0x011B, 0, "\x1b"},     {0x48E0, 0, "\x1b[A"},
        {0x4800, 0, "\x1b[A"},     {0x50E0, 0, "\x1b[B"},     {0x4BE0, 0, "\x1b[D"},    {0x4DE0, 0, "\x1b[C"},
        {0x48E0, kShift, "\x1b[1;2A"}, {0x8DE0, 0, "\x1b[1;5A"}, {0x9800, 0, "\x1b[1;3A"}, {0x47E0, 0, "\x1b[H"},
        {0x4FE0, 0, "\x1b[F"},     {0x49E0, 0, "\x1b[5~"},    {0x51E0, 0, "\x1b[6~"},   {0x52E0, 0, "\x1b[2~"},
        {0x53E0, 0, "\x1b[3~"},    {0x3B00, 0, "\x1bOP"},     {0x4400, 0, "\x1b[21~"},  {0x5400, 0, "\x1b[1;2P"},
        {0x5E00, 0, "\x1b[1;5P"},  {0x6800, 0, "\x1b[1;3P"},  {0x8500, 0, "\x1b[23~"},  {0x8600, 0, "\x1b[24~"},
        {0x8C00, 0, "\x1b[24;3~"}, {0x2300, 0, "\x1bh"},      {0x2600, 0, "\x1bl"},     {0x7800, 0, "\x1b" "1"},
        {0x1312, 0, "\x12"},       {0x2004, 0, "\x04"},       {0x1A1B, 0, "\x1b"},      {0x1C0A, 0, "\n"},
        {0xE00D, 0, "\r"},         {0xE02F, 0, "/"},          {0x0082, 0, "\xc3\xa9"},  {0x3920, 0, " "},
        {0x2E03, 0, "\x1c"},       {0x0000, 0, "\x1c"},       {0x4C00, 0, ""},
    };
    for (const Case& c : cases) {
        Screen s;
        // The second argument is the byte sent for Ctrl-C (0x2E03) and Ctrl-Break (0x0000). 0x1C
        // differs from the key's own 0x03, so passing the character straight through would fail.
        s.s.key(PcKey{c.code, c.flags}, 0x1C);
        EXPECT_EQ(s.sent, c.bytes) << std::hex << c.code;
    }
}

TEST(PtyScreen, ApplicationCursorKeysFollowTheProgramsMode) {
    Screen s;
    s.s.feed("\x1b[?1h");
    s.s.key(PcKey{0x48E0, 0}, 3);
    EXPECT_EQ(s.sent, "\x1bOA");
    s.sent.clear();
    s.s.feed("\x1b[?1l");
    s.s.key(PcKey{0x48E0, 0}, 3);
    EXPECT_EQ(s.sent, "\x1b[A");
}

TEST(PtyScreen, TheMouseIsReportedOnlyWhileTheProgramAsksForIt) {
    Screen s;
    s.s.mouse(2, 5, 1);
    s.s.mouse(2, 5, 0);
    EXPECT_EQ(s.sent, "");
    s.s.feed("\x1b[?1002h\x1b[?1006h");  // button and drag reports, SGR encoding
    EXPECT_TRUE(s.s.wants_mouse());
    s.s.mouse(2, 5, 1);  // left pressed at row 2, column 5
    s.s.mouse(3, 7, 1);  // dragged
    s.s.mouse(3, 7, 0);  // released
    s.s.mouse(3, 7, 2);  // right pressed
    // mouse takes the buttons held, not events, so presses, drags and releases follow from the
    // change since the last call. SGR reports put the column first and count from 1: row 2, column
    // 5 becomes 6;3. A drag adds 32 to the button, and a final m marks a release.
    EXPECT_EQ(s.sent, "\x1b[<0;6;3M\x1b[<32;8;4M\x1b[<0;8;4m\x1b[<2;8;4M");
    s.sent.clear();
    s.s.feed("\x1b[?1002l");
    s.s.mouse(9, 9, 0);
    EXPECT_EQ(s.sent, "");
}

TEST(PtyScreen, QueriesAreAnswered) {
    Screen s;
    s.s.feed("ab\x1b[6n");  // where is the cursor?
    // The reply takes the same path as key bytes and counts from 1: row 0, column 2 is reported as
    // 1;3.
    EXPECT_EQ(s.sent, "\x1b[1;3R");
}

}  // namespace
}  // namespace host
