// The memory arena: memory control blocks from the first MCB after DOS's data to the end of
// conventional memory, and int 21h functions 48h, 49h, 4Ah and 58h.
//
// Free neighbours are joined when DOS next looks for room, as DOS does; a chain whose signatures are
// broken is reported as error 7 and never repaired.
#include <algorithm>
#include <cstring>

#include "pc/dos/kernel.h"

namespace pc::dos {

namespace {

constexpr uint8_t kFirstFit = 0, kBestFit = 1, kLastFit = 2;

// The MCB segments of the chain, in order. Throws DosError 7 on a broken chain.
std::vector<uint16_t> chain(Dos& dos) {
    std::vector<uint16_t> out;
    uint16_t seg = dos.word(data::first_mcb);
    for (;;) {
        Mcb& mcb = Mcb::at(dos.m.memory(), seg);
        if (mcb.kind != Mcb::kMiddle && mcb.kind != Mcb::kLast) throw DosError{error::arena_destroyed};
        out.push_back(seg);
        if (mcb.kind == Mcb::kLast) return out;
        uint32_t next = uint32_t(seg) + mcb.size + 1;
        if (next >= kMemoryTop) throw DosError{error::arena_destroyed};
        seg = uint16_t(next);
    }
}

void join_free(Dos& dos) {
    Memory& mem = dos.m.memory();
    for (uint16_t seg : chain(dos)) {
        Mcb& mcb = Mcb::at(mem, seg);
        if (mcb.owner != kOwnerFree) continue;
        while (mcb.kind == Mcb::kMiddle) {
            Mcb& next = Mcb::at(mem, uint16_t(seg + mcb.size + 1));
            if (next.owner != kOwnerFree) break;
            mcb.size = uint16_t(mcb.size + next.size + 1);
            mcb.kind = next.kind;
        }
    }
}

// Cuts the block at `seg` to `paragraphs`, the rest becoming a free block of its own.
void split(Dos& dos, uint16_t seg, uint16_t paragraphs) {
    Memory& mem = dos.m.memory();
    Mcb& mcb = Mcb::at(mem, seg);
    if (mcb.size <= paragraphs) return;
    uint16_t rest = uint16_t(seg + paragraphs + 1);
    Mcb& tail = Mcb::at(mem, rest);
    std::memset(&tail, 0, sizeof tail);
    tail.kind = mcb.kind;
    tail.owner = kOwnerFree;
    tail.size = uint16_t(mcb.size - paragraphs - 1);
    mcb.kind = Mcb::kMiddle;
    mcb.size = paragraphs;
}

// The MCB of the block at `segment`, which must be one of the chain's. Throws DosError 9.
uint16_t block_mcb(Dos& dos, uint16_t segment) {
    auto c = chain(dos);
    uint16_t mcb = uint16_t(segment - 1);
    if (std::find(c.begin(), c.end(), mcb) == c.end()) throw DosError{error::invalid_block};
    return mcb;
}

void allocate_fn(Dos& dos, Cpu& cpu) {  // 48h
    uint16_t largest = 0;
    uint16_t seg = mem_allocate(dos, cpu.bx, dos.current_psp(), &largest);
    if (!seg) {
        fail(dos, cpu, error::insufficient_memory);
        cpu.bx = largest;
        return;
    }
    cpu.ax = seg;
    succeed(cpu);
}

void free_fn(Dos& dos, Cpu& cpu) {  // 49h
    mem_free(dos, cpu.es);
    succeed(cpu);
}

void resize_fn(Dos& dos, Cpu& cpu) {  // 4Ah
    uint16_t most = 0;
    if (!mem_resize(dos, cpu.es, cpu.bx, &most)) {
        fail(dos, cpu, error::insufficient_memory);
        cpu.bx = most;
        return;
    }
    succeed(cpu);
}

void strategy_fn(Dos& dos, Cpu& cpu) {  // 58h
    switch (cpu.al()) {
    case 0x00: cpu.ax = dos.byte(data::strategy); break;
    case 0x01:
        if ((cpu.bx & 0x3F) > kLastFit) throw DosError{error::invalid_function};
        dos.set_byte(data::strategy, uint8_t(cpu.bx));
        break;
    case 0x02: cpu.set_al(0); break;  // upper memory is not linked: there is none
    case 0x03:
        if (cpu.bx != 0) throw DosError{error::invalid_function};
        break;
    default: throw DosError{error::invalid_function};
    }
    succeed(cpu);
}

}  // namespace

void arena_init(Dos& dos) {
    dos.set_word(data::first_mcb, kFirstMcb);
    Mcb& mcb = Mcb::at(dos.m.memory(), kFirstMcb);
    std::memset(&mcb, 0, sizeof mcb);
    mcb.kind = Mcb::kLast;
    mcb.owner = kOwnerFree;
    mcb.size = uint16_t(kMemoryTop - kFirstMcb - 1);
}

uint16_t mem_allocate(Dos& dos, uint16_t paragraphs, uint16_t owner, uint16_t* largest) {
    join_free(dos);
    Memory& mem = dos.m.memory();
    uint8_t strategy = dos.byte(data::strategy) & 0x3F;
    uint16_t best = 0, most = 0;
    for (uint16_t seg : chain(dos)) {
        const Mcb& mcb = Mcb::at(mem, seg);
        if (mcb.owner != kOwnerFree) continue;
        const uint16_t size = mcb.size;  // a packed field: copied, never bound to a reference
        most = std::max(most, size);
        if (mcb.size < paragraphs) continue;
        if (!best || strategy == kLastFit || (strategy == kBestFit && mcb.size < Mcb::at(mem, best).size)) best = seg;
        if (strategy == kFirstFit) break;
    }
    if (!best) {
        if (largest) *largest = most;
        return 0;
    }
    if (strategy == kLastFit && Mcb::at(mem, best).size > paragraphs) {
        // The block is taken from the top of the free block.
        split(dos, best, uint16_t(Mcb::at(mem, best).size - paragraphs - 1));
        best = uint16_t(best + Mcb::at(mem, best).size + 1);
    } else {
        split(dos, best, paragraphs);
    }
    Mcb& mcb = Mcb::at(mem, best);
    mcb.owner = owner;
    std::memset(mcb.name, 0, sizeof mcb.name);
    return uint16_t(best + 1);
}

bool mem_resize(Dos& dos, uint16_t segment, uint16_t paragraphs, uint16_t* most) {
    uint16_t seg = block_mcb(dos, segment);
    Memory& mem = dos.m.memory();
    Mcb& mcb = Mcb::at(mem, seg);
    if (paragraphs > mcb.size) {
        // Take in the free blocks that follow.
        while (mcb.kind == Mcb::kMiddle) {
            Mcb& next = Mcb::at(mem, uint16_t(seg + mcb.size + 1));
            if (next.owner != kOwnerFree) break;
            mcb.size = uint16_t(mcb.size + next.size + 1);
            mcb.kind = next.kind;
        }
        if (paragraphs > mcb.size) {
            if (most) *most = mcb.size;
            return false;
        }
    }
    split(dos, seg, paragraphs);
    join_free(dos);
    return true;
}

void mem_free(Dos& dos, uint16_t segment) {
    uint16_t seg = block_mcb(dos, segment);
    Mcb::at(dos.m.memory(), seg).owner = kOwnerFree;
}

void mem_free_owned(Dos& dos, uint16_t owner) {
    for (uint16_t seg : chain(dos)) {
        Mcb& mcb = Mcb::at(dos.m.memory(), seg);
        if (mcb.owner == owner) mcb.owner = kOwnerFree;
    }
    join_free(dos);
}

uint16_t mem_largest(Dos& dos) {
    join_free(dos);
    uint16_t most = 0;
    for (uint16_t seg : chain(dos)) {
        const Mcb& mcb = Mcb::at(dos.m.memory(), seg);
        const uint16_t size = mcb.size;  // a packed field: copied, never bound to a reference
        if (mcb.owner == kOwnerFree) most = std::max(most, size);
    }
    return most;
}

void mem_set_name(Dos& dos, uint16_t segment, const std::string& program) {
    if (dos.major() < 4) return;
    Mcb& mcb = Mcb::at(dos.m.memory(), uint16_t(segment - 1));
    std::memset(mcb.name, 0, sizeof mcb.name);
    std::string base = program.substr(0, program.find('.'));
    std::memcpy(mcb.name, base.data(), std::min(base.size(), sizeof mcb.name));
}

void add_memory_functions(FunctionTable& t) {
    t[0x48] = allocate_fn;
    t[0x49] = free_fn;
    t[0x4A] = resize_fn;
    t[0x58] = strategy_fn;
}

}  // namespace pc::dos
