// The search service's multiplex interface (int 2Fh, AH = EDh) as every side speaks it: the PC that
// answers it (pc/search/service.cpp) and the engine that calls it (engine/services/search_calls.cpp).
// Header-only; it includes nothing of the project.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wire::search {

constexpr uint8_t kMultiplexFunction = 0xED;
constexpr uint8_t kPresence = 0x00, kSearch = 0x01, kHit = 0x02;
constexpr uint8_t kInstalled = 0xFF;
constexpr uint16_t kErrorBadRequest = 0x0001, kErrorNoSuchHit = 0x0002;

constexpr size_t kMaxQuery = 63;       // characters of the words taken from a request
constexpr size_t kMaxManuals = 64;     // manual paths in one request
constexpr size_t kMaxPath = 127;       // characters of one DOS path
constexpr size_t kHitText = 80;        // a title or a line: 78 characters at most, then NULs

// The request block of function 01h, in the caller's memory.
struct SearchRequest {
    uint16_t words_offset;   // the words: NUL-terminated code page 437 text
    uint16_t words_segment;
    uint16_t manual_count;
    uint16_t paths_offset;   // manual_count far pointers (offset, segment), each to a NUL-terminated
    uint16_t paths_segment;  // DOS path of a manual file
    uint16_t max_hits;
};
static_assert(sizeof(SearchRequest) == 12);

// Flags of a hit.
constexpr uint8_t kHitOnName = 0x01;  // a word matched the page's title or one of its index names
constexpr uint8_t kHitHasLine = 0x02; // `line` is the text line that matches best

// One hit as function 02h writes it.
struct HitRecord {
    uint8_t manual;       // position of the manual in the request's list
    uint8_t flags;
    uint16_t topic;
    uint16_t line;        // the best matching text line (with kHitHasLine)
    uint8_t column;       // where the first matching word of that line starts, and its length
    uint8_t length;
    char title[kHitText]; // the page title, NUL-terminated, code page 437
    char text[kHitText];  // the best matching line, leading blanks kept, NUL-terminated
};
static_assert(sizeof(HitRecord) == 8 + 2 * kHitText);

}  // namespace wire::search
