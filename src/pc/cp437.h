// Code page 437: the PC's character set, as Unicode.
//
// Used wherever bytes of video memory or DOS text meet Unicode: the screen dumps, the terminal front end
// and the manual compiler. 00h shows as a blank; 01h-1Fh and 7Fh are their graphic forms, as the video
// adapter draws them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc::cp437 {

// The Unicode code point the adapter shows for byte b.
char32_t to_unicode(uint8_t b);
// The byte whose glyph is c, or nothing when code page 437 has no such glyph. Besides the glyphs,
// U+0000-U+001F and U+007F map to themselves, so that control characters pass through unchanged.
std::optional<uint8_t> from_unicode(char32_t c);

// UTF-8 helpers.
void append_utf8(std::string& out, char32_t c);
std::string to_utf8(const std::string& cp437_bytes);
// Decodes one code point from s at i, advancing i; an invalid sequence yields U+FFFD and one byte.
char32_t next_utf8(const std::string& s, size_t& i);
// A whole UTF-8 text as code points, and back.
std::u32string decode_utf8(const std::string& s);
std::string encode_utf8(const std::u32string& s);

}  // namespace pc::cp437
