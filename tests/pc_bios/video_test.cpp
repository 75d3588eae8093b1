// The video BIOS through int 10h: adapters and rows, cursor, scrolling, cells, teletype, border,
// and the state the host front ends read.
#include <gtest/gtest.h>

#include <string>

#include "bios_fixture.h"

namespace pc::test {
namespace {

// Each test builds a fresh BiosMachine, calls int 10h with registers packed by `call`, and checks
// the outcome in the returned registers, in the raw cells of video memory, in the BIOS data area
// or in bios::video_state. Cursor, page, mode and row count live in the machine, so calls inside
// one test build on each other and their order matters, while nothing carries over to the next
// test. Adapter differences are driven by the table of cases below; the other tests name their
// adapter or take the default.
struct AdapterCase {
    const char* name;
    Adapter adapter;
    // Rows asked for in the configuration, not rows expected: the CGA case asks for 50 and gets
    // 25.
    int rows;
    uint8_t mode;
    uint16_t segment;
    uint16_t equipment_video;  // bits 4-5 of the equipment word
    uint8_t ega_bl;            // BL after 12h/BL=10h
    uint8_t font_dl;           // DL after 11h/30h (left at its FFh when there is no EGA)
    // Character height in scan lines; FFFFh is the value passed in, so it shows that the call left
    // CX alone.
    uint16_t font_cx;
};

// Font heights follow from the scan lines an adapter has: 43 rows of 8 take 344 of the EGA's 350
// lines, and 50 rows of 8 take all 400 of the VGA's.
const AdapterCase kAdapters[] = {
    {"MDA", Adapter::mda, 25, 0x07, 0xB000, 0x30, 0x10, 0xFF, 0xFFFF},
    {"CGA", Adapter::cga, 25, 0x03, 0xB800, 0x20, 0x10, 0xFF, 0xFFFF},
    {"CGA ignores rows", Adapter::cga, 50, 0x03, 0xB800, 0x20, 0x10, 0xFF, 0xFFFF},
    {"EGA 25", Adapter::ega, 25, 0x03, 0xB800, 0x20, 0x03, 24, 14},
    {"EGA 43", Adapter::ega, 43, 0x03, 0xB800, 0x20, 0x03, 42, 8},
    {"VGA 25", Adapter::vga, 25, 0x03, 0xB800, 0x20, 0x03, 24, 16},
    {"VGA 28", Adapter::vga, 28, 0x03, 0xB800, 0x20, 0x03, 27, 14},
    {"VGA 43", Adapter::vga, 43, 0x03, 0xB800, 0x20, 0x03, 42, 9},
    {"VGA 50", Adapter::vga, 50, 0x03, 0xB800, 0x20, 0x03, 49, 8},
};

TEST(Video, AdaptersAtPowerOn) {
    for (const AdapterCase& c : kAdapters) {
        BiosMachine b(with(c.adapter, c.rows));
        SCOPED_TRACE(c.name);
        bios::VideoState v = bios::video_state(b.m);
        EXPECT_EQ(v.mode, c.mode);
        EXPECT_EQ(v.segment, c.segment);
        // DL is the number of the last row, so 42 means 43 rows; FFh stands for an adapter without
        // loadable fonts, which stays at 25.
        EXPECT_EQ(v.rows, c.font_dl == 0xFF ? 25 : c.font_dl + 1);
        EXPECT_EQ(v.columns, 80);
        EXPECT_EQ(b.call(0x11, 0).ax & 0x30, c.equipment_video);
        Cpu ega = b.call(0x10, 0x1200, 0x0010);
        EXPECT_EQ(ega.bl(), c.ega_bl);
        // CX and DL go in filled with ones so that an adapter that does not answer is told apart
        // from one that returns a value.
        Cpu font = b.call(0x10, 0x1130, 0, 0xFFFF, 0x00FF);
        EXPECT_EQ(font.dl(), c.font_dl);
        EXPECT_EQ(font.cx, c.font_cx);
        Cpu mode = b.call(0x10, 0x0F00);
        EXPECT_EQ(mode.al(), c.mode);
        EXPECT_EQ(mode.ah(), 80);
        EXPECT_EQ(mode.bh(), 0);
        EXPECT_EQ(b.char_at(0, 0, c.segment), ' ');
        EXPECT_EQ(b.attr_at(24, 79, c.segment), 0x07);
        if (c.font_dl != 0xFF) {
            EXPECT_EQ(b.bda().video_rows, c.font_dl);
        }
    }
}

TEST(Video, FontLoadsSetTheRowCountAndAModeSetPutsBack25) {
    struct {
        Adapter adapter;
        uint16_t ax;
        int rows;
    } cases[] = {
        {Adapter::vga, 0x1111, 28}, {Adapter::vga, 0x1112, 50}, {Adapter::vga, 0x1114, 25},
        {Adapter::ega, 0x1112, 43}, {Adapter::ega, 0x1111, 25},
    };
    for (auto& c : cases) {
        BiosMachine b(with(c.adapter));
        b.call(0x10, c.ax);
        // The call reports the last row, one less than the count: 1112h on a VGA gives 50 rows and
        // DL 49.
        EXPECT_EQ(b.call(0x10, 0x1130).dl(), c.rows - 1) << std::hex << c.ax;
        EXPECT_EQ(bios::video_state(b.m).rows, c.rows);
        b.call(0x10, 0x0003);
        EXPECT_EQ(b.call(0x10, 0x1130).dl(), 24);
    }
}

TEST(Video, SetTextRowsResizesClearsAndKeepsMode3) {
    BiosMachine b(with(Adapter::vga));
    b.call(0x10, 0x0A41, 0x0000, 1);  // an 'A' at 0,0
    // Row 5, column 16: moving the cursor off home first lets the later check prove that the
    // resize brings it back to row 0.
    b.call(0x10, 0x0200, 0, 0, 0x0510);
    bios::set_text_rows(b.m, 50);
    bios::VideoState v = bios::video_state(b.m);
    EXPECT_EQ(v.rows, 50);
    EXPECT_EQ(v.mode, 3);
    EXPECT_EQ(b.char_at(0, 0), ' ');
    EXPECT_EQ(v.cursor_row, 0);
    EXPECT_EQ(b.call(0x10, 0x1130).dl(), 49);
    b.call(0x10, 0x0200, 0, 0, 0x3100);  // row 49 exists
    EXPECT_EQ(bios::video_state(b.m).cursor_row, 49);
    bios::set_text_rows(b.m, 200);
    EXPECT_EQ(bios::video_state(b.m).rows, 50);
    // A request that is too small is raised to 24 rows, one below the usual 25, just as 200 was
    // cut to 50.
    bios::set_text_rows(b.m, 10);
    EXPECT_EQ(bios::video_state(b.m).rows, 24);
    EXPECT_EQ(b.call(0x10, 0x1130).dl(), 23);  // the row count the engine reads

    BiosMachine cga(with(Adapter::cga));
    bios::set_text_rows(cga.m, 50);
    EXPECT_EQ(bios::video_state(cga.m).rows, 25);
}

TEST(Video, CursorPositionPerPageAndShape) {
    BiosMachine b;
    b.call(0x10, 0x0200, 0x0000, 0, 0x0C22);
    b.call(0x10, 0x0200, 0x0100, 0, 0x0305);
    Cpu c = b.call(0x10, 0x0300, 0x0000);
    EXPECT_EQ(c.dx, 0x0C22);
    EXPECT_EQ(c.cx, 0x0607);
    EXPECT_EQ(b.call(0x10, 0x0300, 0x0100).dx, 0x0305);
    // Bit 5 of CH hides the cursor. The shape word is stored as given, and the position must
    // survive the change.
    b.call(0x10, 0x0100, 0, 0x2000);
    EXPECT_EQ(b.bda().cursor_shape, 0x2000);
    bios::VideoState v = bios::video_state(b.m);
    EXPECT_FALSE(v.cursor_visible);
    EXPECT_EQ(v.cursor_row, 12);
    EXPECT_EQ(v.cursor_column, 0x22);
    b.call(0x10, 0x0100, 0, 0x0E0F);
    EXPECT_TRUE(bios::video_state(b.m).cursor_visible);
    EXPECT_EQ(b.call(0x10, 0x0300).cx, 0x0E0F);

    b.call(0x10, 0x0501);  // page 1 is shown, with its own cursor
    v = bios::video_state(b.m);
    // Pages lie 1000h bytes apart, although 80 x 25 cells fill only 4000 of those 4096 bytes.
    EXPECT_EQ(v.page_offset, 0x1000);
    EXPECT_EQ(v.cursor_row, 3);
    EXPECT_EQ(b.call(0x10, 0x0F00).bh(), 1);
}

// Fills every cell with a letter per row (A, B, ...) in attribute 07h.
void fill_rows(BiosMachine& b) {
    // Only the character byte at the even offset is written; the attributes are the ones power-on
    // left.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) b.m.memory().write8(0xB800, uint16_t((r * 80 + c) * 2), uint8_t('A' + r));
}

TEST(Video, ScrollWindowsUpAndDown) {
    struct {
        const char* name;
        uint16_t ax;
        const char* column_12;  // rows 4-9 at column 12 afterwards
        char outside;           // column 9 of row 5 (outside the window)
    } cases[] = {
        {"up 1", 0x0601, "EGHI J", 'F'},
        {"up 2", 0x0602, "EHI  J", 'F'},
        {"down 1", 0x0701, "E FGHJ", 'F'},
        {"clear", 0x0600, "E    J", 'F'},
        {"more lines than the window", 0x0609, "E    J", 'F'},
    };
    for (auto& c : cases) {
        BiosMachine b;
        fill_rows(b);
        b.call(0x10, c.ax, 0x1F00, 0x050A, 0x0814);  // rows 5-8, columns 10-20, attribute 1Fh
        std::string got;
        for (int r = 4; r <= 9; ++r) got += char(b.char_at(r, 12));
        EXPECT_EQ(got, c.column_12) << c.name;
        EXPECT_EQ(b.char_at(5, 9), c.outside) << c.name;
        EXPECT_EQ(b.char_at(5, 21), 'F') << c.name;
        for (int r = 5; r <= 8; ++r) {
            uint8_t attr = b.attr_at(r, 12);
            // Moved cells bring their own 07h along; only the blanked cells take the attribute
            // from BH.
            EXPECT_EQ(attr, b.char_at(r, 12) == ' ' ? 0x1F : 0x07) << c.name << " row " << r;
        }
    }
}

TEST(Video, ScrollWindowIsClippedToTheScreen) {
    BiosMachine b;
    fill_rows(b);
    b.call(0x10, 0x0601, 0x7000, 0x1800, 0xFFFF);
    EXPECT_EQ(b.char_at(24, 79), ' ');
    EXPECT_EQ(b.attr_at(24, 0), 0x70);
    EXPECT_EQ(b.char_at(23, 0), 'X');
    // Offset 4000 is 25 * 80 * 2, the first byte past the visible cells, where an unclipped window
    // would spill its 70h blanks.
    EXPECT_EQ(b.m.memory().read8(0xB800, 4000), ' ');  // the next page is untouched
    EXPECT_EQ(b.m.memory().read8(0xB800, 4001), 0x07);
}

TEST(Video, WriteAndReadCells) {
    BiosMachine b;
    b.call(0x10, 0x0200, 0, 0, 0x024E);  // row 2, column 78
    b.call(0x10, 0x0958, 0x004E, 3);     // XXX in 4Eh, running into the next row
    EXPECT_EQ(b.char_at(2, 78), 'X');
    EXPECT_EQ(b.char_at(3, 0), 'X');
    EXPECT_EQ(b.attr_at(3, 0), 0x4E);
    EXPECT_EQ(b.char_at(3, 1), ' ');
    EXPECT_EQ(b.call(0x10, 0x0300).dx, 0x024E);  // the cursor stays
    b.call(0x10, 0x0A59, 0x0000, 1);            // Y, attribute kept
    EXPECT_EQ(b.call(0x10, 0x0800).ax, 0x4E59);
    // A count beyond video memory stops at its end.
    b.call(0x10, 0x0200, 0x0700, 0, 0x184F);
    // Page 7 starts at 7000h and its last cell is at 7F9Eh, so only 49 of the FFFFh cells fit
    // before 8000h. B800:8000 is the same address as C000:0000, which must stay zero.
    b.call(0x10, 0x095A, 0x0712, 0xFFFF);
    EXPECT_EQ(b.m.memory().read8(0xB800, 0x7FFE), 'Z');
    EXPECT_EQ(b.m.memory().read8(0xC000, 0), 0);
}

TEST(Video, TeletypeWritesAdvancesAndScrollsAtTheBottom) {
    BiosMachine b;
    fill_rows(b);
    b.m.memory().write8(0xB800, uint16_t((24 * 80 + 0) * 2 + 1), 0x1E);  // attribute under the new line
    b.call(0x10, 0x0200, 0, 0, 0x1800);
    for (uint8_t ch : {'a', 'b', '\r', '\n'}) b.call(0x10, uint16_t(0x0E00 | ch));
    EXPECT_EQ(b.char_at(23, 0), 'a');
    EXPECT_EQ(b.char_at(23, 1), 'b');
    EXPECT_EQ(b.char_at(23, 2), 'Y');
    EXPECT_EQ(b.char_at(0, 0), 'B');
    EXPECT_EQ(b.char_at(24, 0), ' ');
    // Only the cell at column 0 held 1Eh, so finding it at column 40 shows that the whole new line
    // takes the attribute from the cursor's cell.
    EXPECT_EQ(b.attr_at(24, 40), 0x1E);
    EXPECT_EQ(b.call(0x10, 0x0300).dx, 0x1800);

    // The last column wraps to the next line, scrolling again.
    b.call(0x10, 0x0200, 0, 0, 0x184F);
    // The character lands at 24,79, the cursor wraps past the last row, and the scroll carries the
    // character up to row 23.
    b.call(0x10, 0x0E21);
    EXPECT_EQ(b.char_at(23, 79), '!');
    EXPECT_EQ(b.call(0x10, 0x0300).dx, 0x1800);

    // Backspace stops at column 0; line feed keeps the column.
    b.call(0x10, 0x0200, 0, 0, 0x0501);
    for (uint8_t ch : {'\b', '\b', '\n'}) b.call(0x10, uint16_t(0x0E00 | ch));
    EXPECT_EQ(b.call(0x10, 0x0300).dx, 0x0600);
    EXPECT_EQ(b.host.bells, 0);
}

TEST(Video, TeletypeBellSoundsAndWritesNothing) {
    BiosMachine b;
    b.call(0x10, 0x0200, 0, 0, 0x0304);
    b.call(0x10, 0x0E07);
    EXPECT_EQ(b.host.bells, 1);
    EXPECT_EQ(b.char_at(3, 4), ' ');
    EXPECT_EQ(b.call(0x10, 0x0300).dx, 0x0304);
}

TEST(Video, WriteStringWithAttributesAndCursorUpdate) {
    BiosMachine b;
    const uint8_t text[] = {'O', 0x1F, 'K', 0x2E};
    b.m.memory().copy_in(linear(0x3000, 0x10), text, sizeof text);
    Cpu cpu;
    // AL 3 sets bit 0, move the cursor, and bit 1, attributes interleaved in the string. CX counts
    // characters, not bytes: 2 for these 4 bytes, so column 5 becomes 7.
    cpu.ax = 0x1303;
    cpu.bx = 0x0000;
    cpu.cx = 2;
    cpu.dx = 0x0A05;
    cpu.es = 0x3000;
    cpu.bp = 0x10;
    b.call(0x10, cpu);
    EXPECT_EQ(b.char_at(10, 5), 'O');
    EXPECT_EQ(b.attr_at(10, 6), 0x2E);
    EXPECT_EQ(b.call(0x10, 0x0300).dx, 0x0A07);
}

TEST(Video, BorderColour) {
    BiosMachine vga;
    vga.call(0x10, 0x0B00, 0x0001);
    EXPECT_EQ(bios::border_colour(vga.m), 1);
    vga.call(0x10, 0x1001, 0x0400);
    EXPECT_EQ(bios::border_colour(vga.m), 4);
    EXPECT_EQ(bios::video_state(vga.m).border, 4);
    EXPECT_EQ(vga.call(0x10, 0x1008).bh(), 4);

    BiosMachine cga(with(Adapter::cga));
    cga.call(0x10, 0x0B00, 0x0002);
    EXPECT_EQ(bios::border_colour(cga.m), 2);
    EXPECT_EQ(cga.bda().palette & 0x0F, 2);
    cga.call(0x10, 0x1001, 0x0500);  // no EGA: nothing happens
    EXPECT_EQ(bios::border_colour(cga.m), 2);

    BiosMachine mda(with(Adapter::mda));
    mda.call(0x10, 0x0B00, 0x0003);
    // The MDA has no border colour, so the request leaves it at 0.
    EXPECT_EQ(bios::border_colour(mda.m), 0);
}

TEST(Video, GraphicsModesAreSetAndReadBack) {
    BiosMachine vga;
    vga.call(0x10, 0x0013);
    bios::VideoState v = bios::video_state(vga.m);
    EXPECT_EQ(v.mode, 0x13);
    EXPECT_FALSE(v.text);
    EXPECT_EQ(v.segment, 0xA000);
    // AH is the column count, 28h or 40, and AL the mode.
    EXPECT_EQ(vga.call(0x10, 0x0F00).ax, 0x2813);
    vga.call(0x10, 0x0E41);  // text output moves the cursor only
    EXPECT_EQ(vga.call(0x10, 0x0300).dx, 0x0001);
    vga.call(0x10, 0x0083);  // mode 3 keeping memory: bit 7 shows in 0Fh
    EXPECT_EQ(vga.call(0x10, 0x0F00).al(), 0x83);
    EXPECT_TRUE(bios::video_state(vga.m).text);

    BiosMachine cga(with(Adapter::cga));
    cga.call(0x10, 0x0013);  // a mode CGA does not have is ignored
    EXPECT_EQ(bios::video_state(cga.m).mode, 3);
    cga.call(0x10, 0x0006);
    EXPECT_EQ(bios::video_state(cga.m).mode, 6);
    // Graphics memory is cleared to zero, not to the spaces a text mode uses.
    EXPECT_EQ(cga.m.memory().read8(0xB800, 0), 0);
}

TEST(Video, VgaMonochromeModeSwitchesTheEquipmentWord) {
    BiosMachine b;
    b.call(0x10, 0x0007);
    EXPECT_EQ(b.call(0x11, 0).ax & 0x30, 0x30);
    EXPECT_EQ(bios::video_state(b.m).segment, 0xB000);
    EXPECT_EQ(b.call(0x10, 0x1200, 0x0010).bh(), 1);
    // Display code 07h is a VGA with a monochrome monitor and 08h one with a colour monitor, so
    // the mode set changes the reported display too.
    EXPECT_EQ(b.call(0x10, 0x1A00).bl(), 0x07);
    b.call(0x10, 0x0003);
    EXPECT_EQ(b.call(0x11, 0).ax & 0x30, 0x20);
    Cpu dcc = b.call(0x10, 0x1A00);
    EXPECT_EQ(dcc.al(), 0x1A);
    EXPECT_EQ(dcc.bl(), 0x08);

    BiosMachine mda(with(Adapter::mda));
    mda.call(0x10, 0x0003);  // MDA runs mode 7 whatever is asked
    EXPECT_EQ(bios::video_state(mda.m).mode, 7);
    // AL comes back as 1Ah only where the function exists; 0 tells a program to detect the adapter
    // some other way.
    EXPECT_EQ(mda.call(0x10, 0x1A00).al(), 0x00);
}

TEST(Video, UnknownFunctionIsAFaultNamingVectorAndAx) {
    BiosMachine b;
    // 5500h is an unknown function, while 1234h and 1140h are unknown subfunctions of functions
    // 12h and 11h that do exist; both kinds must fault.
    for (uint16_t ax : {0x5500, 0x1234, 0x1140}) {
        try {
            b.call(0x10, ax);
            FAIL() << "no fault for " << std::hex << ax;
        } catch (const MachineFault& f) {
            std::string what = f.what();
            EXPECT_NE(what.find("10h"), std::string::npos) << what;
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", ax);
            EXPECT_NE(what.find(hex), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace pc::test
