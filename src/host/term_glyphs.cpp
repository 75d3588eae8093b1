// Code page 437 glyphs in the alternate character set and in ASCII (term_glyphs.h).
#include "host/term_glyphs.h"

#include <array>

namespace host {

namespace {

// ASCII stand-ins for the 256 glyphs, 32 to a line. Lines are - | + (= for a double horizontal line),
// shades and blocks #, accented letters their base letter, symbols a look-alike.
constexpr const char kAscii[] =
    " oo*****#o#**dd*" "><|!PS-|^v><L-^v"   // 00h-1Fh
    " !\"#$%&'()*+,-./" "0123456789:;<=>?"  // 20h-7Fh as themselves, 7Fh a house
    "@ABCDEFGHIJKLMNO" "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno" "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf"   // 80h-9Fh
    "aiounNao?--//!<>" "###|++++++|+++++"   // A0h-BFh
    "++++-++++++++=++" "+++++++++++#####"   // C0h-DFh
    "aBGpSsutFOOd8fen" "=+><()/~o..vn2# ";  // E0h-FFh

struct Acs {
    uint8_t ch;
    char letter;
};

// The glyphs the VT100 alternate character set draws.
constexpr std::array kAcs = {
    Acs{0xB0, 'h'}, Acs{0xB1, 'a'}, Acs{0xB2, 'a'}, Acs{0xDB, '0'},  // shades and the full block
    Acs{0xB3, 'x'}, Acs{0xBA, 'x'}, Acs{0xC4, 'q'}, Acs{0xCD, 'q'},  // lines
    Acs{0xDA, 'l'}, Acs{0xC9, 'l'}, Acs{0xD5, 'l'}, Acs{0xD6, 'l'},  // top left corners
    Acs{0xBF, 'k'}, Acs{0xBB, 'k'}, Acs{0xB7, 'k'}, Acs{0xB8, 'k'},  // top right
    Acs{0xC0, 'm'}, Acs{0xC8, 'm'}, Acs{0xD3, 'm'}, Acs{0xD4, 'm'},  // bottom left
    Acs{0xD9, 'j'}, Acs{0xBC, 'j'}, Acs{0xBD, 'j'}, Acs{0xBE, 'j'},  // bottom right
    Acs{0xC3, 't'}, Acs{0xCC, 't'}, Acs{0xC6, 't'}, Acs{0xC7, 't'},  // tees pointing right
    Acs{0xB4, 'u'}, Acs{0xB9, 'u'}, Acs{0xB5, 'u'}, Acs{0xB6, 'u'},  // tees pointing left
    Acs{0xC2, 'w'}, Acs{0xCB, 'w'}, Acs{0xD1, 'w'}, Acs{0xD2, 'w'},  // tees pointing down
    Acs{0xC1, 'v'}, Acs{0xCA, 'v'}, Acs{0xCF, 'v'}, Acs{0xD0, 'v'},  // tees pointing up
    Acs{0xC5, 'n'}, Acs{0xCE, 'n'}, Acs{0xD7, 'n'}, Acs{0xD8, 'n'},  // crossings
    Acs{0x04, '`'}, Acs{0x07, '~'}, Acs{0xF9, '~'}, Acs{0xFA, '~'},  // diamond and bullets
    Acs{0xF8, 'f'}, Acs{0xF1, 'g'}, Acs{0xF3, 'y'}, Acs{0xF2, 'z'},  // degree, plus-minus, <= and >=
    Acs{0xE3, '{'}, Acs{0x9C, '}'},                                  // pi and the pound sign
    Acs{0x18, '-'}, Acs{0x1E, '-'}, Acs{0x19, '.'}, Acs{0x1F, '.'},  // arrows up and down
    Acs{0x1A, '+'}, Acs{0x10, '+'}, Acs{0x1B, ','}, Acs{0x11, ','},  // arrows right and left
};

static_assert(sizeof kAscii == 257, "one stand-in per glyph");

}  // namespace

NarrowGlyph narrow_glyph(uint8_t ch) {
    NarrowGlyph g;
    g.ascii = kAscii[ch];
    for (const Acs& a : kAcs)
        if (a.ch == ch) g.acs = a.letter;
    return g;
}

}  // namespace host
