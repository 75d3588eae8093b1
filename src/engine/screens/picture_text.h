// Picture lines written as they appear: a UTF-8 literal turned into its code page 437 bytes when the
// program is compiled, for the large pictures (instruction screens, colour screen) whose source should
// read like the screen. The result is a picture line of literal bytes (06h-FEh) and its 00h, which
// draw_line expands like any run-length coded line. A glyph outside the table, a byte the line decoder
// would take for a code, or a line of the wrong width stops the compilation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvex::screens {

namespace picture_text_detail {

struct Glyph {
    char32_t unicode;
    uint8_t byte;
};

// The glyphs above ASCII that the pictures use.
inline constexpr Glyph kGlyphs[] = {
    {U'•', 0x07}, {U'►', 0x10}, {U'◄', 0x11}, {U'↑', 0x18}, {U'↓', 0x19}, {U'→', 0x1A}, {U'←', 0x1B},
    {U'│', 0xB3}, {U'┤', 0xB4}, {U'╡', 0xB5}, {U'╖', 0xB7}, {U'╕', 0xB8}, {U'║', 0xBA}, {U'╗', 0xBB}, {U'╝', 0xBC},
    {U'╜', 0xBD}, {U'╛', 0xBE}, {U'┐', 0xBF}, {U'└', 0xC0}, {U'┬', 0xC2}, {U'├', 0xC3}, {U'─', 0xC4},
    {U'╞', 0xC6}, {U'╚', 0xC8}, {U'╔', 0xC9}, {U'╩', 0xCA}, {U'═', 0xCD}, {U'╧', 0xCF}, {U'╨', 0xD0},
    {U'╥', 0xD2}, {U'╘', 0xD4}, {U'╒', 0xD5}, {U'╓', 0xD6}, {U'┘', 0xD9}, {U'┌', 0xDA}, {U'█', 0xDB},
    {U'▄', 0xDC}, {U'▌', 0xDD}, {U'▐', 0xDE}, {U'▀', 0xDF}, {U'·', 0xFA},
};

constexpr uint8_t kFirstLiteral = 0x06, kLastLiteral = 0xFE;

constexpr uint8_t byte_of(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return uint8_t(c);
    for (const Glyph& g : kGlyphs)
        if (g.unicode == c) return g.byte;
    throw "a picture glyph without a code page 437 byte in the table";
}

constexpr char32_t next_code_point(std::string_view s, size_t& i) {
    const uint8_t b = uint8_t(s[i++]);
    if (b < 0x80) return b;
    const int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    char32_t c = b & (0x3F >> more);
    for (int k = 0; k < more; ++k) c = (c << 6) | (uint8_t(s[i++]) & 0x3F);
    return c;
}

}  // namespace picture_text_detail

// A picture line of exactly Width characters and its closing 00h.
template <size_t Width>
struct PictureRow {
    uint8_t bytes[Width + 1] = {};
};

template <size_t Width>
constexpr PictureRow<Width> picture_row(std::string_view utf8) {
    using namespace picture_text_detail;
    PictureRow<Width> row;
    size_t n = 0;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t b = byte_of(next_code_point(utf8, i));
        if (b < kFirstLiteral || b > kLastLiteral) throw "a picture byte the line decoder reads as a code";
        if (n == Width) throw "a picture line wider than its picture";
        row.bytes[n++] = b;
    }
    if (n != Width) throw "a picture line narrower than its picture";
    return row;
}

}  // namespace orvex::screens
