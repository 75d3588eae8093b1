// PC attributes as terminal colours: 256, 16 and 8 colours, no colours, and the monochrome adapter.
#include "host/term_colours.h"
#include "host/term_glyphs.h"

#include <gtest/gtest.h>

namespace {

using host::CellStyle;
using host::ColourDepth;
using host::Display;

// Leaves bold, blink and the other flags at CellStyle's defaults, so an expected value built here
// alone stands for a plain coloured cell.
CellStyle colours(int fg, int bg) {
    CellStyle s;
    s.fg = fg;
    s.bg = bg;
    return s;
}
// Works on its own copy and sets both flags, so leaving out `blink` clears it rather than keeping
// what the style had.
CellStyle with(CellStyle s, bool bold, bool blink = false) {
    s.bold = bold;
    s.blink = blink;
    return s;
}

struct StyleCase {
    uint8_t attr;
    Display display;
    CellStyle expected;
};

// The second field decides what attribute bit 7 means: blink when true, a bright background when
// false. The third selects the monochrome adapter.
const Display k256{ColourDepth::vga256, true, false};
const Display k16NoBlink{ColourDepth::sixteen, false, false};
const Display k8{ColourDepth::eight, true, false};
const Display k8NoBlink{ColourDepth::eight, false, false};
// Has the 256-colour depth on purpose: the expected styles carry no colours, so the monochrome
// flag must win over the depth.
const Display kMda{ColourDepth::vga256, true, true};
const Display kNoColour{ColourDepth::none, true, false};

// Sets no fg or bg; they stay at the defaults, as monochrome and colourless styles need.
CellStyle mono(bool bold, bool blink, bool underline, bool reverse, bool invisible) {
    CellStyle s;
    s.bold = bold;
    s.blink = blink;
    s.underline = underline;
    s.reverse = reverse;
    s.invisible = invisible;
    return s;
}

TEST(TermColours, AttributesBecomeStyles) {
    // 9Eh has foreground 14, background bits 1 and bit 7 set: 14 on 1 blinking, or 14 on 9 without
    // blink. With eight colours 14 becomes 6 plus bold, and background 9 falls back to 1. On the
    // monochrome adapter 01h underlines and 70h reverses; without colours a background such as
    // that of 1Fh turns into reverse, and equal halves as in 77h into invisible.
    const StyleCase cases[] = {
        {0x07, k256, colours(7, 0)},
        {0x1F, k256, colours(15, 1)},
        {0x4E, k256, colours(14, 4)},
        {0x9E, k256, with(colours(14, 1), false, true)},  // blink bit
        {0x9E, k16NoBlink, colours(14, 9)},               // no blink: a bright background
        {0xF0, k16NoBlink, colours(0, 15)},
        {0x0F, k8, with(colours(7, 0), true)},            // bright as bold
        {0x08, k8, with(colours(0, 0), true)},            // dark grey: bold black
        {0x9E, k8, with(colours(6, 1), true, true)},
        {0x9E, k8NoBlink, with(colours(6, 1), true)},     // 8 colours have no bright background
        {0x07, kMda, mono(false, false, false, false, false)},
        {0x0F, kMda, mono(true, false, false, false, false)},
        {0x01, kMda, mono(false, false, true, false, false)},
        {0x09, kMda, mono(true, false, true, false, false)},
        {0x70, kMda, mono(false, false, false, true, false)},
        {0xF0, kMda, mono(false, true, false, true, false)},
        {0x00, kMda, mono(false, false, false, false, true)},
        {0x87, kMda, mono(false, true, false, false, false)},
        {0x07, kNoColour, mono(false, false, false, false, false)},
        {0x1F, kNoColour, mono(true, false, false, true, false)},
        {0x77, kNoColour, mono(false, false, false, true, true)},
    };
    // The cast makes a failure print the attribute as a hex number; a uint8_t would come out as a
    // character.
    for (const StyleCase& c : cases)
        EXPECT_EQ(host::style_for(c.attr, c.display), c.expected) << std::hex << int(c.attr);
}

TEST(TermColours, TerminalColourNumbers) {
    // The PC numbers blue 1 and red 4; ANSI the other way round.
    EXPECT_EQ(host::terminal_colour(1, ColourDepth::sixteen), 4);
    EXPECT_EQ(host::terminal_colour(4, ColourDepth::sixteen), 1);
    // Swapping the red and blue bits turns 6 (110b) into 3 (011b).
    EXPECT_EQ(host::terminal_colour(6, ColourDepth::sixteen), 3);
    // The bright bit stays while the lower three are swapped: 8 + 1 becomes 8 + 4.
    EXPECT_EQ(host::terminal_colour(9, ColourDepth::sixteen), 12);
    // Eight colours lose the bright bit, so 14 gives the same number as 6.
    EXPECT_EQ(host::terminal_colour(14, ColourDepth::eight), 3);
    // The VGA palette from the 256-colour cube: brown is not yellow, greys from the ramp.
    EXPECT_EQ(host::terminal_colour(0, ColourDepth::vga256), 16);
    EXPECT_EQ(host::terminal_colour(1, ColourDepth::vga256), 19);
    // Cube entries are 16 + 36r + 6g + b, so 130 is r 3, g 1, b 0.
    EXPECT_EQ(host::terminal_colour(6, ColourDepth::vga256), 130);
    // Ramp entry 248 is grey level 8 + 10 * 16 = 168, close to the VGA's 170.
    EXPECT_EQ(host::terminal_colour(7, ColourDepth::vga256), 248);
    EXPECT_EQ(host::terminal_colour(8, ColourDepth::vga256), 240);
    EXPECT_EQ(host::terminal_colour(14, ColourDepth::vga256), 227);
    EXPECT_EQ(host::terminal_colour(15, ColourDepth::vga256), 231);
}

// Foreground equals background, so the colour fills the cell whatever is drawn in it. With eight
// colours 12 drops to 4 and gets no bold.
TEST(TermColours, BorderIsABlankInItsColour) {
    EXPECT_EQ(host::border_style(1, k256), colours(1, 1));
    EXPECT_EQ(host::border_style(12, k256), colours(12, 12));
    EXPECT_EQ(host::border_style(12, k8), colours(4, 4));
    EXPECT_EQ(host::border_style(12, kMda), CellStyle{});
}

}  // namespace

namespace {

// Without a UTF-8 locale: every glyph has a printable ASCII stand-in, the frame glyphs draw through
// the alternate character set, and double lines as single ones (the set has no others).
TEST(TermGlyphs, NarrowGlyphs) {
    // An int counter, since a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int ch = 0; ch < 256; ++ch) {
        const host::NarrowGlyph g = host::narrow_glyph(uint8_t(ch));
        EXPECT_TRUE(g.ascii >= 0x20 && g.ascii <= 0x7E) << ch;
        if (ch >= 0x20 && ch < 0x7F) {
            EXPECT_EQ(g.ascii, char(ch));
            EXPECT_EQ(g.acs, 0) << ch;
        }
        if (ch >= 0xB3 && ch <= 0xDA) {
            EXPECT_NE(g.acs, 0) << ch;  // every line and corner
        }
    }
    // An `acs` of 0 means the alternate set has no such glyph and only `ascii` can be used.
    struct Case {
        uint8_t ch;
        char acs, ascii;
    };
    // CDh shares 'q' with the single line C4h, yet its ASCII form '=' still tells the two apart.
    const Case cases[] = {
        {0xC4, 'q', '-'}, {0xB3, 'x', '|'}, {0xDA, 'l', '+'}, {0xBF, 'k', '+'}, {0xC0, 'm', '+'},
        {0xD9, 'j', '+'}, {0xC5, 'n', '+'}, {0xC3, 't', '+'}, {0xB4, 'u', '+'}, {0xC2, 'w', '+'},
        {0xC1, 'v', '+'}, {0xCD, 'q', '='}, {0xBA, 'x', '|'}, {0xC9, 'l', '+'}, {0xBC, 'j', '+'},
        {0xDB, '0', '#'}, {0xB1, 'a', '#'}, {0xDF, 0, '#'},   {0x18, '-', '^'}, {0x1A, '+', '>'},
        {0x82, 0, 'e'},   {0xF8, 'f', 'o'}, {0x00, 0, ' '},   {0xFF, 0, ' '},
    };
    for (const Case& c : cases) {
        const host::NarrowGlyph g = host::narrow_glyph(c.ch);
        EXPECT_EQ(g.acs, c.acs) << int(c.ch);
        EXPECT_EQ(g.ascii, c.ascii) << int(c.ch);
    }
}

}  // namespace
