// The memory arena: memory control blocks, allocate, resize, free, the largest block reported on
// failure, and the allocation strategies.
#include <cstring>

#include "dos_fixture.h"
#include "pc/dos/structures.h"

namespace pc::dos::test {
namespace {

class Arena : public DosTest {
protected:
    Cpu allocate(uint16_t paragraphs) {
        Cpu c = ah(0x48);
        c.bx = paragraphs;
        return dos(c);
    }
    Cpu resize(uint16_t seg, uint16_t paragraphs) {
        Cpu c = ah(0x4A);
        c.es = seg;
        c.bx = paragraphs;
        return dos(c);
    }
    Cpu release(uint16_t seg) {
        Cpu c = ah(0x49);
        c.es = seg;
        return dos(c);
    }
    // Walks the chain from the first MCB: every block is 'M' but the last, 'Z', which ends at A000h.
    std::vector<uint16_t> chain() {
        std::vector<uint16_t> out;
        uint16_t seg = m->memory().read16(linear(kDataSegment, 0x0100));
        for (;;) {
            const Mcb& mcb = Mcb::at(m->memory(), seg);
            EXPECT_TRUE(mcb.kind == 'M' || mcb.kind == 'Z');
            out.push_back(seg);
            if (mcb.kind == 'Z') {
                EXPECT_EQ(seg + mcb.size + 1, 0xA000);
                return out;
            }
            seg = uint16_t(seg + mcb.size + 1);
        }
    }
};

TEST_F(Arena, AllocateResizeFree) {
    run([&](Machine&, Cpu& cpu) {
        uint16_t psp = cpu.ds;
        // A program starts with the largest block; it gives most of it back first.
        ASSERT_FALSE(resize(psp, 0x100).carry());
        const Mcb& own = Mcb::at(m->memory(), uint16_t(psp - 1));
        EXPECT_EQ(uint16_t(own.owner), psp);  // a copy: the field is not aligned
        EXPECT_EQ(std::string(own.name, 1), "T");

        Cpu a = allocate(0x200);
        ASSERT_FALSE(a.carry());
        EXPECT_EQ(a.ax, psp + 0x101);  // first fit: right after the program
        EXPECT_EQ(uint16_t(Mcb::at(m->memory(), uint16_t(a.ax - 1)).owner), psp);
        Cpu b = allocate(0x100);
        ASSERT_FALSE(b.carry());

        Cpu huge = allocate(0xFFFF);
        EXPECT_TRUE(huge.carry());
        EXPECT_EQ(huge.ax, 8);
        uint16_t largest = huge.bx;
        Cpu exact = allocate(largest);
        ASSERT_FALSE(exact.carry());
        EXPECT_TRUE(allocate(1).carry());
        EXPECT_FALSE(release(exact.ax).carry());

        // A block grows into free space behind it and no further.
        ASSERT_FALSE(release(b.ax).carry());
        ASSERT_FALSE(resize(a.ax, 0x300 + 1).carry());
        Cpu too_big = resize(a.ax, 0xF000);
        EXPECT_TRUE(too_big.carry());
        EXPECT_EQ(too_big.ax, 8);
        EXPECT_EQ(too_big.bx, uint16_t(Mcb::at(m->memory(), uint16_t(a.ax - 1)).size));
        ASSERT_FALSE(resize(a.ax, 0x10).carry());
        EXPECT_FALSE(release(a.ax).carry());
        Cpu bad = release(0x1234);
        EXPECT_TRUE(bad.carry());
        EXPECT_EQ(bad.ax, 9);
        chain();
    });
}

TEST_F(Arena, AllocationStrategies) {
    run([&](Machine&, Cpu& cpu) {
        ASSERT_FALSE(resize(cpu.ds, 0x100).carry());
        // Holes of 0x300 and 0x100 paragraphs, then the big free block.
        uint16_t h1 = allocate(0x300).ax, s1 = allocate(0x10).ax, h2 = allocate(0x100).ax, s2 = allocate(0x10).ax;
        release(h1);
        release(h2);
        struct Case {
            uint16_t strategy;
            uint16_t expected;  // 0: the top of memory
        } cases[] = {{0, h1}, {1, h2}, {2, 0}};
        for (const auto& c : cases) {
            Cpu set = ah(0x58, 1);
            set.bx = c.strategy;
            ASSERT_FALSE(dos(set).carry());
            EXPECT_EQ(dos(ah(0x58, 0)).ax, c.strategy);
            Cpu a = allocate(0x80);
            ASSERT_FALSE(a.carry());
            if (c.expected)
                EXPECT_EQ(a.ax, c.expected) << c.strategy;
            else
                EXPECT_EQ(a.ax + 0x80, 0xA000) << c.strategy;
            release(a.ax);
        }
        (void)s1;
        (void)s2;
        chain();
    });
}

}  // namespace
}  // namespace pc::dos::test
