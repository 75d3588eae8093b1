// draw_line and expand_lines, both on the line decoder that page text uses (database/decode_line.h).
#include "engine/viewer/draw_line.h"

#include "engine/database/decode_line.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/video/text_output.h"

namespace orvex::viewer {

namespace {
// Leaves the last byte of the buffer for the NUL.
constexpr size_t kMaxDrawn = kDrawBufferSize - 1;
}  // namespace

// Text that is too long loses its right pad first, then its tail: with pad 2, a line of 97
// characters fills all 99 places and gets no blanks after it.
void draw_line(Engine& e, const uint8_t* line, uint16_t row, uint16_t column, uint8_t attr, uint16_t pad) {
    char expanded[viewer::kLineBufferSize];
    database::decode_line(e, line, expanded);
    char buffer[kDrawBufferSize];
    size_t n = 0;
    for (uint16_t i = 0; i < pad && n < kMaxDrawn; ++i) buffer[n++] = ' ';
    for (const char* p = expanded; *p && n < kMaxDrawn; ++p) buffer[n++] = *p;
    for (uint16_t i = 0; i < pad && n < kMaxDrawn; ++i) buffer[n++] = ' ';
    buffer[n] = 0;
    video::put_string(e, buffer, row, column, attr);
}

// Nothing is put between the lines, so line breaks must come from the decoded text itself. One
// byte is kept for the NUL: "abc" and "def" with capacity 5 give "abcd" and 4. With capacity 0,
// out is not touched.
size_t expand_lines(const Engine& e, const uint8_t* const* lines, int count, char* out, size_t capacity) {
    size_t n = 0;
    if (capacity == 0) return 0;
    for (int i = 0; i < count; ++i) {
        char expanded[viewer::kLineBufferSize];
        database::decode_line(e, lines[i], expanded);
        for (const char* p = expanded; *p && n + 1 < capacity; ++p) out[n++] = *p;
    }
    out[n] = 0;
    return n;
}

}  // namespace orvex::viewer
