// The start-up arena (A, over the start-up region) and the main arena (B, from the stack top to the
// end of the data segment). Arena A is tried first; a request must be strictly smaller than the bytes
// an arena has left.
#include "engine/services/arena.h"

#include "engine/services/services_engine.h"

namespace orvex::services {

void setup_arenas(Engine& e, uint16_t paragraphs) {
    ServicesGlobals& s = e.g.services;
    s.segment_paragraphs = paragraphs;
    const uint32_t size = uint32_t(paragraphs) * 16;
    const SegmentLayout& l = e.layout;
    s.arena_a = {l.startup_region_start, 0, l.startup_region_end};
    s.arena_b.next = l.stack_top;
    s.arena_b.limit = uint16_t(size - 1);
    s.arena_b.left = size - 1 > l.stack_top ? uint16_t(size - 1 - l.stack_top) : 0;
}

uint16_t mem_alloc(Engine& e, uint16_t size) {
    for (Arena* a : {&e.g.services.arena_a, &e.g.services.arena_b}) {
        if (size < a->left) {
            uint16_t block = a->next;
            a->next = uint16_t(a->next + size);
            a->left = uint16_t(a->left - size);
            return block;
        }
    }
    return 0;
}

uint16_t mem_free(Engine& e) {
    // mem_alloc gives a block only when it is smaller than what the arena has left.
    const uint16_t a = e.g.services.arena_a.left, b = e.g.services.arena_b.left;
    const uint16_t most = a > b ? a : b;
    return most ? uint16_t(most - 1) : 0;
}

uint16_t mem_release(Engine& e, uint16_t block) {
    ServicesGlobals& s = e.g.services;
    const SegmentLayout& l = e.layout;
    if (block < l.startup_region_start) return 0;
    if (block < l.startup_region_end) {
        if (block > s.arena_a.next) return 0;
        s.arena_a.next = block;
        s.arena_a.left = uint16_t(l.startup_region_end - block);
        return s.arena_a.left;
    }
    // Between the start-up region and the stack top lie the engine's globals, never a block: releasing
    // such an offset would let later blocks overwrite them, so it is refused.
    if (block < l.stack_top) return 0;
    if (block > s.arena_b.next) return 0;
    s.arena_b.next = block;
    s.arena_b.left = uint16_t(s.arena_b.limit - block);
    return s.arena_b.left;
}

void mem_trim_for_resident(Engine& e, uint16_t manual_need) {
    Arena& b = e.g.services.arena_b;
    const uint32_t reserve = kResidentReserve + uint32_t(manual_need);
    // The kept heap cannot grow past the end of the segment: a reserve larger than what is left keeps
    // the present limit.
    if (uint32_t(b.next) + reserve <= b.limit) {
        b.limit = uint16_t(b.next + reserve);
        b.left = uint16_t(reserve);
    }
}

void open_startup_arena(Engine& e) {
    const SegmentLayout& l = e.layout;
    e.g.services.arena_a = {l.startup_region_start, uint16_t(l.startup_region_end - l.startup_region_start),
                            l.startup_region_end};
}

}  // namespace orvex::services
