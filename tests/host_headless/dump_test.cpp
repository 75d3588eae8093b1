// The screen, attribute and state dumps, from video memory laid out by hand.
#include <gtest/gtest.h>

#include "host/dump.h"

namespace host {
namespace {

// The state the dump tests start from: 80-column VGA text at B800h, with only the row count chosen
// by the caller. Cursor row 4, column 7 and border 1 come back in the expected text of StateJson,
// so a change here must be made there too.
pc::bios::VideoState vga_text(int rows) {
    pc::bios::VideoState v{};
    v.adapter = pc::Adapter::vga;
    v.mode = 3;
    v.rows = rows;
    v.columns = 80;
    v.segment = 0xB800;
    v.cursor_row = 4;
    v.cursor_column = 7;
    v.cursor_shape = 0x0607;
    v.cursor_visible = true;
    v.border = 1;
    v.text = true;
    return v;
}

// Splits a dump at its newlines. Text after the last newline is not returned, but the closing
// check then fails, because start equals the size only when the dump ends in a newline or is
// empty.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1) out.push_back(s.substr(start, nl - start));
    EXPECT_EQ(start, s.size()) << "the dump ends in a newline";
    return out;
}

TEST(Dump, ScreenRowsAreEightyGlyphsWithTrailingBlanks) {
    pc::Memory mem;
    // Writes one cell as the 16-bit word of text memory, character in the low byte and attribute
    // in the high byte. Row 42, column 79 lies at offset (42 * 80 + 79) * 2 = 6878.
    auto put = [&](int row, int col, uint8_t ch, uint8_t attr) {
        mem.write16(pc::linear(0xB800, uint16_t((row * 80 + col) * 2)), uint16_t(ch | attr << 8));
    };
    // Gives each cell of the 43 rows a known blank and attribute 07h first, since the checks below
    // also cover cells that the test does not set itself.
    for (int r = 0; r < 43; ++r)
        for (int c = 0; c < 80; ++c) put(r, c, ' ', 0x07);
    put(0, 0, 0xC9, 0x1F);  // ╔
    put(0, 1, 'O', 0x1F);
    put(0, 2, 0x00, 0x70);  // a NUL shows as a blank
    put(0, 3, 0x01, 0x70);  // ☺
    put(42, 79, 0xDB, 0x8F);

    auto screen = lines(screen_dump(mem, vga_text(43)));
    ASSERT_EQ(screen.size(), 43u);
    // Four glyphs and 76 blanks make the 80 columns. The comparison is on UTF-8 text, where the
    // two box and face glyphs take three bytes each, so the byte length of this row is 84 and not
    // 80.
    EXPECT_EQ(screen[0], "\u2554O \u263A" + std::string(76, ' '));
    EXPECT_EQ(screen[1], std::string(80, ' '));
    EXPECT_EQ(screen[42], std::string(79, ' ') + "\u2588");

    auto attrs = lines(attrs_dump(mem, vga_text(43)));
    ASSERT_EQ(attrs.size(), 43u);
    // Two hex digits per cell without separators: columns 0 to 3 as put above, then the 07 of the
    // fill.
    EXPECT_EQ(attrs[0].substr(0, 10), "1F1F707007");
    EXPECT_EQ(attrs[0].size(), 160u);
    EXPECT_EQ(attrs[42].substr(158), "8F");
}

TEST(Dump, TheActivePageAndTheMonochromeSegment) {
    pc::Memory mem;
    pc::bios::VideoState v = vga_text(25);
    v.adapter = pc::Adapter::mda;
    v.mode = 7;
    v.segment = 0xB000;
    // The word 0741h is 'A' in attribute 07h. It stays at B000h while the second half reads B800h,
    // so a dump that kept to the monochrome segment would show 'A' again instead of 'B'.
    mem.write16(pc::linear(0xB000, 0), 0x0741);
    EXPECT_EQ(screen_dump(mem, v).substr(0, 1), "A");
    v.segment = 0xB800;
    v.page_offset = 0x1000;
    mem.write16(pc::linear(0xB800, 0x1000), 0x0742);
    EXPECT_EQ(screen_dump(mem, v).substr(0, 1), "B");
}

TEST(Dump, StateJson) {
    RunOutcome outcome;
    outcome.input_ran_out = true;
    pc::bios::VideoState v = vga_text(50);
    // The start line is the high byte and the end line the low byte: 2000h becomes start 32, end 0
    // in the JSON.
    v.cursor_shape = 0x2000;
    v.cursor_visible = false;
    // PSP and size are printed in decimal, 1234h as 4660 and 0800h as 2048. The quote in the
    // second name must come out escaped.
    std::string j = state_json(v, outcome, {{"ORVEX.EXE", 0x1234, 0x0800}, {"A\"B", 1, 2}});
    EXPECT_EQ(j,
              "{\n"
              "  \"exit_code\": null,\n"
              "  \"input_ran_out\": true,\n"
              "  \"fault\": null,\n"
              "  \"cursor_row\": 4,\n"
              "  \"cursor_column\": 7,\n"
              "  \"cursor_shape\": {\"start\": 32, \"end\": 0},\n"
              "  \"cursor_visible\": false,\n"
              "  \"border\": 1,\n"
              "  \"video_mode\": 3,\n"
              "  \"rows\": 50,\n"
              "  \"columns\": 80,\n"
              "  \"adapter\": \"vga\",\n"
              "  \"resident\": [{\"name\": \"ORVEX.EXE\", \"psp\": 4660, \"paragraphs\": 2048}, "
              "{\"name\": \"A\\\"B\", \"psp\": 1, \"paragraphs\": 2}]\n"
              "}\n");

    // A fresh outcome, now with an exit code of 0, which has to print as 0 and not as the null of
    // a program that has not exited.
    outcome = {};
    outcome.exit_code = 0;
    outcome.fault = "int 21h with AX=7300h";
    j = state_json(vga_text(25), outcome, {});
    EXPECT_NE(j.find("\"exit_code\": 0,"), std::string::npos);
    EXPECT_NE(j.find("\"fault\": \"int 21h with AX=7300h\","), std::string::npos);
    EXPECT_NE(j.find("\"resident\": []"), std::string::npos);
}

}  // namespace
}  // namespace host
