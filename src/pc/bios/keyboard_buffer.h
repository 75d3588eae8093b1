// The BIOS keyboard buffer: a ring of key words in the BIOS data area.
//
// Head (0040:001A) is where the next key is read, tail (0040:001C) where the next key is stored;
// both are offsets from 0040:0000 that wrap from the word at 0040:0082 (end) back to the word at
// 0040:0080 (start). Head equal to tail means empty, so the ring holds one key fewer than it has
// slots. This is the only code that moves head and tail; int 09h stores here and int 16h takes.
#pragma once

#include <cstdint>

#include "pc/bda.h"

namespace pc::bios {

class KeyboardBuffer {
public:
    explicit KeyboardBuffer(Memory& m) : m_(m), d_(BiosData::at(m)) {}

    bool empty() const { return d_.kb_head == d_.kb_tail; }
    // The key at the head; the caller checks empty() first.
    uint16_t peek() const { return m_.read16(kBdaSegment, d_.kb_head); }
    uint16_t pop() {
        uint16_t key = peek();
        d_.kb_head = next(d_.kb_head);
        return key;
    }
    // Stores a key at the tail; false when the buffer is full and the key was not stored.
    bool push(uint16_t key) {
        uint16_t after = next(d_.kb_tail);
        if (after == d_.kb_head) return false;
        m_.write16(kBdaSegment, d_.kb_tail, key);
        d_.kb_tail = after;
        return true;
    }
    void clear() { d_.kb_head = d_.kb_tail = d_.kb_buffer_start; }

private:
    uint16_t next(uint16_t at) const {
        at = uint16_t(at + 2);
        return at >= d_.kb_buffer_end || at < d_.kb_buffer_start ? d_.kb_buffer_start : at;
    }

    Memory& m_;
    BiosData& d_;
};

}  // namespace pc::bios
