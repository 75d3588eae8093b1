// The picture lines and draw_line: every line of a picture expands to the picture's width with the
// texts the boxes show, draw_line pads and places them, and the framed notices expand for DOS.
#include <string>

#include "engine/database/decode_line.h"
#include "prims_fixture.h"
#include "engine/screens/pictures.h"
#include "engine/video/adapter.h"
#include "engine/viewer/draw_line.h"
#include "engine/viewer/viewer_pictures.h"

namespace orvex::test {
namespace {

using screens::PictureLine;

// Returns the text up to the first NUL that decode_line leaves in the buffer, so the size of the
// result is the width in cells, one byte per character.
std::string expand(Prims& p, PictureLine line) {
    char out[viewer::kLineBufferSize];
    database::decode_line(p.e(), line, out);
    return out;
}

// The width constants are checked against the expanded text, not the encoded bytes, because a run
// of any length takes three bytes in a picture.
TEST(Pictures, EveryLineHasItsPicturesWidth) {
    struct Case {
        const char* name;
        const PictureLine* lines;
        int count, width;
    } cases[] = {
        {"manual_menu_picture", viewer::manual_menu_picture, viewer::kManualMenuLines, viewer::kManualMenuWidth},
        {"single_manual_picture", viewer::single_manual_picture, viewer::kSingleManualLines, viewer::kSingleManualWidth},
        {"option_menu_picture", screens::option_menu_picture, screens::kOptionMenuLines, screens::kOptionMenuWidth},
        {"file_error_picture", screens::file_error_picture, screens::kFileErrorLines, screens::kFileErrorWidth},
        {"lookup_failed_picture", screens::lookup_failed_picture, screens::kLookupFailedLines, screens::kLookupFailedWidth},
        {"device_error_picture", screens::device_error_picture, screens::kDeviceErrorLines, screens::kDeviceErrorWidth},
        {"frame_picture", viewer::frame_picture, viewer::kFrameLines, viewer::kFrameWidth},
    };
    Prims p;
    for (const Case& c : cases)
        for (int i = 0; i < c.count; ++i) {
            // The same two checks run for every line of each picture, so the trace is what tells a
            // failing picture and line apart.
            SCOPED_TRACE(std::string(c.name) + " line " + std::to_string(i));
            const PictureLine line = c.lines[i];
            EXPECT_EQ(expand(p, line).size(), size_t(c.width));
            // Only runs and plain characters: none of the page text's codes 02h-05h and FFh.
            for (const uint8_t* b = line; *b; ++b) {
                // A run is 01h, a count and a character. Two bytes are skipped here and the loop's
                // own step passes the third, so a count such as 5 is not mistaken for a code.
                if (*b == 0x01) {
                    b += 2;
                    continue;
                }
                EXPECT_TRUE(*b >= 0x06 && *b != 0xFF) << int(*b);
            }
        }
}

// Spot checks of the exact characters. Each expected text adds up to its picture's width: the
// manual menu title is 1 + 10 + 21 + 9 + 1 = 42 cells, like the 1 + 40 + 1 of its top border.
TEST(Pictures, Texts) {
    Prims p;
    auto run = [](int n, char c) { return std::string(size_t(n), c); };
    struct Case {
        PictureLine line;
        std::string text;
    } cases[] = {
        {viewer::manual_menu_picture[0], "\xDA" + run(40, '\xC4') + "\xBF"},
        {viewer::manual_menu_picture[1], "\xB3" + run(10, ' ') + "Manual Selection Menu" + run(9, ' ') + "\xB3"},
        {viewer::single_manual_picture[2], "\xB3" + run(10, ' ') + "was found." + run(9, ' ') + "\xB3"},
        {screens::option_menu_picture[1], "\xB3" + run(9, ' ') + "Option Menu" + run(8, ' ') + "\xB3"},
        {screens::file_error_picture[1], "\xC9\xCD Error " + run(40, '\xCD') + "\xBB"},
        {screens::file_error_picture[2], "\xBA" + run(11, ' ') + "Problem accessing file." + run(14, ' ') + "\xBA"},
        {screens::file_error_picture[5], "\xBA" + run(5, ' ') + "Press any key, then fix the problem..." + run(5, ' ') + "\xBA"},
        {screens::lookup_failed_picture[1], "\xDA\xC4 Error " + run(22, '\xC4') + "\xBF"},
        {screens::lookup_failed_picture[2], "\xB3" + run(7, ' ') + "Unable to locate" + run(7, ' ') + "\xB3"},
        {screens::device_error_picture[4], "\xBA OR Cancel the operation" + run(6, ' ') + "[C] \xBA"},
        {viewer::frame_picture[viewer::kFrameTop], "\xD5" + run(78, '\xCD') + "\xB8"},
    };
    for (const Case& c : cases) EXPECT_EQ(expand(p, c.line), c.text);
}

TEST(Pictures, FramedNotices) {
    Prims p;
    char out[screens::kNoticeBufferSize];
    // Each bar is as long as its message with a space on both sides: 44 + 2 and 37 + 2.
    const std::string bar46(46, char(0xCD)), bar39(39, char(0xCD));
    viewer::expand_lines(p.e(), screens::resident_active_notice, screens::kNoticeLines, out, sizeof out);
    EXPECT_EQ(std::string(out), "\r\xC9" + bar46 + "\xBB\r\n\xBA The RAM-resident Orvex Engine is now active. \xBA\r\n\xC8" +
                                    bar46 + "\xBC\r\n");
    viewer::expand_lines(p.e(), screens::resident_removed_notice, screens::kNoticeLines, out, sizeof out);
    EXPECT_EQ(std::string(out),
              "\r\xC9" + bar39 + "\xBB\r\n\xBA The Orvex Engine is removed from RAM. \xBA\r\n\xC8" + bar39 + "\xBC\r\n");
    // A buffer too small keeps its NUL and drops the rest.
    char small[10];
    // The count returned leaves out the NUL: ten bytes hold the carriage return, the corner, seven
    // bar characters and the NUL.
    EXPECT_EQ(viewer::expand_lines(p.e(), screens::resident_active_notice, screens::kNoticeLines, small, sizeof small), 9u);
    EXPECT_EQ(small[9], 0);
}

// Each test gets a new fixture, and so a newly booted machine whose screen is all dots in 07h. A
// dot found afterwards marks a cell that draw_line left alone.
struct DrawLine : ::testing::Test {
    Prims p;
    void SetUp() override {
        video::video_detect(p.e());
        // Comes after detection because fill writes through the video segment held in the engine's
        // data.
        p.fill('.', 0x07);
    }
    // The number of cells of `row` that are blanks in `attr`, and whether all others stayed.
    int blanks(int row, uint8_t attr) {
        int n = 0;
        // A cell counts only if both its character and its attribute match; each match adds 1.
        for (int c = 0; c < 80; ++c) n += p.ch(row, c) == ' ' && p.attr(row, c) == attr;
        return n;
    }
};

// The pad goes on both sides: 2 + 50 + 2 = 54 cells, columns 10 to 63.
TEST_F(DrawLine, FiftySpacesWithPadTwoAreFiftyFourCells) {
    static const uint8_t line[] = {0x01, 50, ' ', 0};
    viewer::draw_line(p.e(), line, 4, 10, 0x70, 2);
    EXPECT_EQ(blanks(4, 0x70), 54);
    EXPECT_EQ(p.ch(4, 9), '.');
    EXPECT_EQ(p.ch(4, 10), ' ');
    EXPECT_EQ(p.ch(4, 63), ' ');
    EXPECT_EQ(p.ch(4, 64), '.');
}

// With no text the two pads meet: 40 + 0 + 40 fills the row exactly. The cells checked on rows 6
// and 8 are the direct neighbours in video memory, where an overrun would show first.
TEST_F(DrawLine, EmptyLineWithPadFortyBlanksOneRow) {
    static const uint8_t line[] = {0};
    viewer::draw_line(p.e(), line, 7, 0, 0x1F, 40);
    EXPECT_EQ(blanks(7, 0x1F), 80);
    EXPECT_EQ(p.ch(6, 79), '.');
    EXPECT_EQ(p.ch(8, 0), '.');
}

// The column given is that of the pad, so the 31-cell picture line takes columns 25 to 55, with a
// blank at 24 and at 56. The attribute equals the background's, so only characters are compared.
TEST_F(DrawLine, FirstCharacterAfterThePad) {
    viewer::draw_line(p.e(), viewer::single_manual_picture[1], 9, 24, 0x07, 1);
    EXPECT_EQ(p.ch(9, 24), ' ');
    EXPECT_EQ(p.ch(9, 25), 0xB3);
    EXPECT_EQ(p.ch(9, 27), 'O');
    EXPECT_EQ(p.ch(9, 55), 0xB3);
    EXPECT_EQ(p.ch(9, 56), ' ');
    EXPECT_EQ(p.ch(9, 57), '.');
}

// A run of 255 would fill all three rows counted here. It is cut to 99 characters, which wrap from
// row 0 into columns 0 to 18 of row 1.
TEST_F(DrawLine, LongRunStopsAtTheBuffer) {
    static const uint8_t line[] = {0x01, 255, '#', 0};
    viewer::draw_line(p.e(), line, 0, 0, 0x07, 0);
    int hashes = 0;
    for (int i = 0; i < 3 * 80; ++i) hashes += p.ch(i / 80, i % 80) == '#';
    EXPECT_EQ(hashes, 99);
    EXPECT_EQ(p.ch(1, 19), '.');
}

TEST_F(DrawLine, OptionMenuAsItsOwnerDrawsIt) {
    const PictureLine* pic = screens::option_menu_picture;
    const int rows[] = {3, 4, 5};
    for (int i = 0; i < 3; ++i) viewer::draw_line(p.e(), pic[i], uint16_t(rows[i]), 23, 0x70, 1);
    for (int r = 6; r <= 16; ++r) viewer::draw_line(p.e(), pic[3], uint16_t(r), 23, 0x70, 1);
    viewer::draw_line(p.e(), pic[4], 17, 23, 0x70, 1);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            // The box is 30 cells wide plus a pad of 1 on each side, which gives columns 23 to 54.
            const bool in_box = r >= 3 && r <= 17 && c >= 23 && c <= 54;
            // Stops at the first wrong cell, as a misplaced box could otherwise report hundreds of
            // them.
            ASSERT_EQ(p.attr(r, c), in_box ? 0x70 : 0x07) << r << "," << c;
        }
    EXPECT_EQ(p.ch(3, 24), 0xDA);
    EXPECT_EQ(p.ch(17, 53), 0xD9);
    EXPECT_EQ(p.ch(10, 24), 0xB3);
    EXPECT_EQ(p.ch(10, 30), ' ');
}

}  // namespace
}  // namespace orvex::test
