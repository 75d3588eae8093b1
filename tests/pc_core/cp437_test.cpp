// Code page 437 glyphs and the UTF-8 helpers.
#include <gtest/gtest.h>
#include <iconv.h>

#include "pc/cp437.h"

namespace pc {
namespace {

// iconv serves as an independent table for 80h to FFh. The target names its byte order because
// plain UTF-32 may add a byte order mark, which would not fit in the four bytes of out.
TEST(Cp437, UpperHalfMatchesIconv) {
    iconv_t cd = iconv_open("UTF-32LE", "CP437");
    ASSERT_NE(cd, (iconv_t)-1);
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in = char(b);
        char32_t out = 0;
        char* ip = &in;
        char* op = reinterpret_cast<char*>(&out);
        // iconv moves the pointers and counts both sizes down, so they are set again for each
        // byte.
        size_t il = 1, ol = 4;
        ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1));
        EXPECT_EQ(cp437::to_unicode(uint8_t(b)), out) << b;
    }
    iconv_close(cd);
}

TEST(Cp437, GlyphsOfControlBytesAndRoundTrip) {
    struct Case { uint8_t b; char32_t u; } cases[] = {
        {0x00, U' '}, {0x01, U'\u263A'}, {0x1A, U'\u2192'}, {0x7F, U'\u2302'}, {0xCD, U'\u2550'}, {0x82, U'\u00E9'},
    };
    for (auto c : cases) EXPECT_EQ(cp437::to_unicode(c.b), c.u) << int(c.b);
    // Byte 0 is left out because it shares the space with 20h, and a space can map back to one
    // byte only.
    for (int b = 1; b < 256; ++b) EXPECT_EQ(cp437::from_unicode(cp437::to_unicode(uint8_t(b))), uint8_t(b)) << b;
    EXPECT_EQ(cp437::from_unicode(U'\u20AC'), std::nullopt);  // no euro sign in 437
    EXPECT_EQ(cp437::from_unicode(U'\t'), uint8_t(9));
}

TEST(Cp437, Utf8) {
    std::string s = cp437::to_utf8(std::string("\xC9\xCD\xBB a", 5));
    EXPECT_EQ(s, "╔═╗ a");
    size_t i = 0;
    EXPECT_EQ(cp437::next_utf8(s, i), U'╔');
    EXPECT_EQ(i, 3u);
    // The first two of the three bytes of a box character. The decoder steps over one byte only,
    // so a caller's loop still moves on.
    std::string bad = "\xE2\x95";
    i = 0;
    EXPECT_EQ(cp437::next_utf8(bad, i), 0xFFFDu);
    EXPECT_EQ(i, 1u);
}

}  // namespace
}  // namespace pc
