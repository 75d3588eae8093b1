// Code page 437 glyphs for a terminal whose locale is not UTF-8 (LANG=C, a Latin-1 locale): the
// line-drawing and block glyphs through the terminal's alternate character set (terminfo "acsc", the
// VT100 letters such as 'q' for a horizontal line), and a plain ASCII stand-in for every glyph, for a
// terminal without that set and for the glyphs the locale cannot show. term_screen.cpp chooses.
#pragma once

#include <cstdint>

namespace host {

struct NarrowGlyph {
    char acs = 0;     // the VT100 alternate-character letter that draws the glyph, or 0 for none
    char ascii = ' '; // a printable ASCII character (20h-7Eh) that stands in for the glyph
};

// The glyph of code page 437 byte `ch` in those terms. Double and mixed lines draw as single lines,
// the one kind the alternate set has; 00h and FFh are blanks.
NarrowGlyph narrow_glyph(uint8_t ch);

}  // namespace host
