// The two mark/release arenas inside the data segment. Blocks carry no header and no alignment and are
// released last-in, first-out: releasing a block gives back it and every later block of its arena.
#pragma once

#include <cstdint>

namespace orvex::services {
struct Engine;
}

namespace orvex::services {

// Bytes a pop-up allocates besides the two database buffers: the screen save and the mouse state.
constexpr uint16_t kResidentReserve = 9024;

// Sets up arena B from the stack top to the last byte of a segment of `paragraphs` paragraphs, and
// arena A closed (empty) over the start-up region.
void setup_arenas(Engine& e, uint16_t paragraphs);

// Offset of a block of `size` bytes, from arena A when it has more than `size` bytes left, else from
// arena B likewise; 0 when neither has room (nothing changes then).
uint16_t mem_alloc(Engine& e, uint16_t size);

// The size of the largest block mem_alloc could give now (0 when both arenas are full).
uint16_t mem_free(Engine& e);

// Releases `block` and every block allocated after it in its arena. Returns the arena's new left, or
// 0 when nothing was released (a block above its arena's next, or outside both arenas).
uint16_t mem_release(Engine& e, uint16_t block);

// Shrinks arena B to what a pop-up needs again: its limit becomes next + 9,024 + `manual_need`, the
// largest sum of one manual's two buffer sizes (database::largest_manual_need, which the caller asks
// for: the arenas lie below the database layer). A reserve that would pass the end of the segment
// keeps the present limit.
void mem_trim_for_resident(Engine& e, uint16_t manual_need);

// Opens arena A over the start-up region, whose texts are no longer needed once resident.
void open_startup_arena(Engine& e);

}  // namespace orvex::services
