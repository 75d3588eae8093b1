// The two string helpers: ASCII upper-casing in place and fitting a text to a width in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvex::services {

// Copies at most `max` characters of `from` (NUL-terminated) to `to` and ends it with a NUL: `to` holds
// max + 1 bytes. Returns the characters copied.
size_t text_copy(char* to, const char* from, size_t max);

// Raises 'a'-'z' to 'A'-'Z'; every other byte, code-page letters included, stays.
void text_upper(char* text);

// Makes `text` exactly `width` characters (width at most 127; the text has room for width + 1 bytes):
// a text of width characters or more is cut and ends in "...", a shorter one is centred between
// blanks with an odd spare blank on the right. Returns 0.
uint16_t text_fit(char* text, uint16_t width);

}  // namespace orvex::services
