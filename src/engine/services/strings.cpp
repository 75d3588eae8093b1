// ASCII upper-casing and fitting a text to a column width.
#include "engine/services/strings.h"

#include <cstring>

namespace orvex::services {

void text_upper(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = char(*text - 0x20);
}

uint16_t text_fit(char* text, uint16_t width) {
    constexpr uint16_t kWorkSize = 128;
    if (width > kWorkSize - 1) width = kWorkSize - 1;
    const size_t len = std::strlen(text);
    if (len >= width) {
        // A width below 3 has no room for the whole ellipsis: the dots fill what there is.
        for (uint16_t i = width >= 3 ? uint16_t(width - 3) : 0; i < width; ++i) text[i] = '.';
        text[width] = 0;
        return 0;
    }
    char work[kWorkSize];
    size_t at = 0;
    const size_t before = (width - len) / 2;
    while (at < before) work[at++] = ' ';
    std::memcpy(work + at, text, len);
    at += len;
    while (at < width) work[at++] = ' ';
    std::memcpy(text, work, width);
    text[width] = 0;
    return 0;
}

size_t text_copy(char* to, const char* from, size_t max) {
    size_t n = 0;
    for (; n < max && from[n]; ++n) to[n] = from[n];
    to[n] = 0;
    return n;
}

}  // namespace orvex::services
