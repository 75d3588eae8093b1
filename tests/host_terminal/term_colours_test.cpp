// PC attributes as terminal colours: 256, 16 and 8 colours, no colours, and the monochrome adapter.
#include "host/term_colours.h"

#include <gtest/gtest.h>

namespace {

using host::CellStyle;
using host::ColourDepth;
using host::Display;

CellStyle colours(int fg, int bg) {
    CellStyle s;
    s.fg = fg;
    s.bg = bg;
    return s;
}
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

const Display k256{ColourDepth::vga256, true, false};
const Display k16NoBlink{ColourDepth::sixteen, false, false};
const Display k8{ColourDepth::eight, true, false};
const Display k8NoBlink{ColourDepth::eight, false, false};
const Display kMda{ColourDepth::vga256, true, true};
const Display kNoColour{ColourDepth::none, true, false};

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
    for (const StyleCase& c : cases)
        EXPECT_EQ(host::style_for(c.attr, c.display), c.expected) << std::hex << int(c.attr);
}

TEST(TermColours, TerminalColourNumbers) {
    // The PC numbers blue 1 and red 4; ANSI the other way round.
    EXPECT_EQ(host::terminal_colour(1, ColourDepth::sixteen), 4);
    EXPECT_EQ(host::terminal_colour(4, ColourDepth::sixteen), 1);
    EXPECT_EQ(host::terminal_colour(6, ColourDepth::sixteen), 3);
    EXPECT_EQ(host::terminal_colour(9, ColourDepth::sixteen), 12);
    EXPECT_EQ(host::terminal_colour(14, ColourDepth::eight), 3);
    // The VGA palette from the 256-colour cube: brown is not yellow, greys from the ramp.
    EXPECT_EQ(host::terminal_colour(0, ColourDepth::vga256), 16);
    EXPECT_EQ(host::terminal_colour(1, ColourDepth::vga256), 19);
    EXPECT_EQ(host::terminal_colour(6, ColourDepth::vga256), 130);
    EXPECT_EQ(host::terminal_colour(7, ColourDepth::vga256), 248);
    EXPECT_EQ(host::terminal_colour(8, ColourDepth::vga256), 240);
    EXPECT_EQ(host::terminal_colour(14, ColourDepth::vga256), 227);
    EXPECT_EQ(host::terminal_colour(15, ColourDepth::vga256), 231);
}

TEST(TermColours, BorderIsABlankInItsColour) {
    EXPECT_EQ(host::border_style(1, k256), colours(1, 1));
    EXPECT_EQ(host::border_style(12, k256), colours(12, 12));
    EXPECT_EQ(host::border_style(12, k8), colours(4, 4));
    EXPECT_EQ(host::border_style(12, kMda), CellStyle{});
}

}  // namespace
