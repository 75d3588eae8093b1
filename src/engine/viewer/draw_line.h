// draw_line: one run-length coded line of a picture (or any line the shared line decoder reads),
// expanded, padded with blanks on both sides and written in one attribute.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

// A line of a picture: run-length coded, ended by its 00h.
using PictureLine = const uint8_t*;

// A picture line from a string literal; the literal's own NUL ends the line.
inline PictureLine picture_line(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

constexpr uint16_t kDrawBufferSize = 100;  // pad, the expanded line, pad and a NUL

// Writes `pad` blanks, the expanded `line` and `pad` blanks from (row, column) in `attr`, so that the
// line's first character stands at column + pad. At most 99 characters are written; the pictures of
// the program stay well below that.
void draw_line(Engine& e, const uint8_t* line, uint16_t row, uint16_t column, uint8_t attr, uint16_t pad);

// Expands `count` picture lines one after the other into `out` (capacity bytes, NUL-terminated), for
// the framed notices printed through DOS. Returns the length written; what does not fit is dropped.
size_t expand_lines(const Engine& e, const uint8_t* const* lines, int count, char* out, size_t capacity);

}  // namespace orvex::viewer
