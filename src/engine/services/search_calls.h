// The engine's calls of the PC's search service (int 2Fh, AH = EDh; wire/search.h), each on a register
// record of its own that returns what it got.
#pragma once

#include <cstdint>

namespace orvex::services {
struct Engine;
}

namespace orvex::services {

// 00h: true when a search service answers.
bool search_present(Engine& e);

// 01h: searches with the request block at `request` (an offset in the data segment, whose far
// pointers the caller has filled). Returns the number of hits, or -1 when the service refused the
// request or none is installed.
int search_start(Engine& e, uint16_t request);

// 02h: fills the hit record at `record` (an offset in the data segment) with hit `n` of the last
// search; false when there is no such hit.
bool search_hit(Engine& e, uint16_t n, uint16_t record);

}  // namespace orvex::services
