// Access to text video memory at video_segment, the one path by which the video subsystem's direct
// writes reach the screen. Every word costs one platform access of virtual time: cell writes go
// through the machine's counted accesses, block copies are charged as the word moves they stand for.
#pragma once

#include <cstdint>

#include "engine/video/video_engine.h"

namespace orvex::video {

// The byte offset of the cell at (row, column).
inline uint16_t cell_offset(uint16_t row, uint16_t column) { return uint16_t((row * kScreenColumns + column) * 2); }

// A cell value as stored: the character in the low byte, the attribute in the high byte.
inline uint16_t cell_value(uint8_t ch, uint8_t attr) { return uint16_t(ch | attr << 8); }

inline void write_cell(Engine& e, uint16_t offset, uint16_t value) { e.m.poke16(e.g.video.video_segment, offset, value); }
inline uint16_t read_cell(Engine& e, uint16_t offset) { return e.m.peek16(e.g.video.video_segment, offset); }
inline void write_attr(Engine& e, uint16_t offset, uint8_t attr) {
    e.m.poke8(e.g.video.video_segment, uint16_t(offset + 1), attr);
}

// Copies `bytes` from the data segment at `from` into video memory at `offset`, as one block move.
inline void copy_to_video(Engine& e, uint16_t offset, uint16_t from, uint16_t bytes) {
    e.m.memory().copy_in(pc::linear(e.g.video.video_segment, offset), e.at(from), bytes);
    e.m.charge(uint64_t(bytes / 2) * pc::kAccessCost);
}

// Copies `bytes` of video memory from `offset` into the data segment at `to`, as one block move.
inline void copy_from_video(Engine& e, uint16_t offset, uint16_t to, uint16_t bytes) {
    e.m.memory().copy_out(pc::linear(e.g.video.video_segment, offset), e.at(to), bytes);
    e.m.charge(uint64_t(bytes / 2) * pc::kAccessCost);
}

}  // namespace orvex::video
