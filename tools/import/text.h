// Text as the converters meet it and as a manual must hold it.
//
// Man pages and info files are UTF-8; a manual holds code page 437 in lines of at most 78 cells. This
// file maps every character to one cell (its code page 437 form, or the closest stand-in, so that a
// formatter's column layout survives), counts what had to be replaced, and wraps long lines at blanks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace oximport {

// What a conversion could not keep exactly; summed over pages and reported in the summary.
struct Tally {
    size_t stand_ins = 0;       // characters shown by a similar code page 437 character
    size_t unknown_chars = 0;   // characters without any stand-in, shown as '?'
    size_t dropped_chars = 0;   // invisible characters (zero-width, soft hyphen, byte-order mark)
    size_t wrapped_lines = 0;   // lines over 78 cells wrapped onto the next line
    size_t long_links = 0;      // link texts over 64 cells, linked on their first 64 only
    size_t index_overflow = 0;  // index entries left out of a full look-up index page
    size_t index_shared = 0;    // names alike in the 31 characters a look-up reads, listed once
    size_t hilites_dropped = 0; // hilites beyond what a page record holds

    void add(const Tally& o);
};

// One UTF-8 code point to one code page 437 byte. Control characters come back as a blank.
unsigned char to_cell(char32_t c, Tally& tally);
// A UTF-8 text to code page 437, one byte a character (invisible characters are left out).
std::string to_cp437(const std::string& utf8, Tally& tally);

// Expands tabs to the next multiple of 8.
std::string expand_tabs(const std::string& line);

// Where to break a line of more than width cells: the last blank at or before width, else width.
// Returns the cut position; the remainder starts after any blanks at the cut.
size_t wrap_point(const std::string& line, size_t width);

// Upper-cases ASCII letters, as the engine's look-up compares words.
std::string ascii_upper(std::string s);

}  // namespace oximport
