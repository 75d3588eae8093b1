// The search service of the PC: full-text search over manual files, which a DOS program reaches
// through the multiplex interrupt the way it reaches any resident service, and which the host
// provides (the index beside the manuals is a host file; docs/search.md).
//
// int 2Fh, AH = EDh:
//   AL = 00h  presence: AL = FFh when a service is installed (AL stays 00h otherwise, as for any
//             multiplex function nobody answers).
//   AL = 01h  search: DS:SI points at a SearchRequest. The hits replace those of the previous search.
//             Carry clear and AX = the number of hits (0 for none); carry set and AX = kErrorBadRequest
//             when the block names no words or more manuals than kMaxManuals.
//   AL = 02h  hit: BX = a hit number from 0, ES:DI = a HitRecord to fill. Carry clear; carry set and
//             AX = kErrorNoSuchHit when the last search gave fewer hits.
// Hits come best first: hits on a page's name or title before the others, each group by relevance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pc {
class Machine;
}

namespace pc::search {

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

// A hit as the host's service gives it.
struct Hit {
    size_t manual = 0;
    uint16_t topic = 0;
    bool on_name = false;
    bool has_line = false;
    uint16_t line = 0;
    uint8_t column = 0, length = 0;
    std::string title;  // code page 437
    std::string text;
};

// What the host plugs in. `manuals` are host paths in the order of the request (an empty string for a
// path DOS cannot find); `words` is the request's text as the caller gave it.
class Service {
public:
    virtual ~Service() = default;
    virtual std::vector<Hit> search(const std::vector<std::string>& manuals, const std::string& words, size_t max_hits) = 0;
};

// Hooks int 2Fh in front of what it holds now and answers function EDh with `service`; other
// functions go on down the chain. Called once the PC is booted, before programs run.
void install(Machine& m, std::unique_ptr<Service> service);

}  // namespace pc::search
