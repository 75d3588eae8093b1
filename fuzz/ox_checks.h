// What the manual tools promise of each other, checked by the tool harnesses: the reader takes back
// what the compiler wrote, the printed source compiles to the same pages, and the engine's header
// reader accepts every database the compiler writes.
#pragma once

#include <cstdint>
#include <vector>

#include "ox/manual.h"

namespace fuzz {

// Aborts when two manuals differ in a page's title, lines, links, hilites or column search.
void require_same_pages(const ox::Manual& a, const ox::Manual& b);

// For bytes the compiler wrote: the tools' reader and the engine's header reader accept them, and
// printing what was read (with its layout) and compiling that again gives the same bytes.
void require_round_trip(const std::vector<uint8_t>& bytes);

}  // namespace fuzz
