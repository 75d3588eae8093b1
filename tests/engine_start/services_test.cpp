// The register block, dos_call's critical-error fold, the arenas, env_lookup, the far reads and the
// string helpers, on a bare machine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bare_engine.h"
#include "engine/database/discovery.h"
#include "engine/services/dos.h"
#include "engine/services/strings.h"

namespace orvex {
namespace {

using test::BareEngine;

TEST(Services, CallInterruptPassesRegistersAndDataSegment) {
    BareEngine b;
    pc::Cpu seen;
    // The handler saves the registers as it received them, then changes only ax, di and the carry.
    // The unchanged bx of 2 afterwards shows that the other values are not disturbed on the way
    // back.
    b.machine->add_routine({0xF000, 0x100}, "probe", [&](pc::Machine&, pc::Cpu& c) {
        seen = c;
        c.ax = 0x1111;
        c.di = 0x2222;
        c.set_carry(true);
    });
    b.machine->set_vector(0x60, {0xF000, 0x100});
    auto& r = b.e.g.services.regs;
    // cflag starts at 0, so the 1 found after the call comes from the carry the handler set.
    r = {1, 2, 3, 4, 5, 6, 0};
    EXPECT_EQ(services::call_interrupt(b.e, 0x60), 1);
    EXPECT_EQ(seen.ax, 1);
    EXPECT_EQ(seen.si, 5);
    EXPECT_EQ(seen.ds, BareEngine::kDs);
    EXPECT_EQ(seen.es, BareEngine::kDs);
    EXPECT_EQ(r.ax, 0x1111);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.di, 0x2222);
    EXPECT_EQ(r.cflag, 1);
}

TEST(Services, DosCallFoldsACriticalErrorIntoFailure) {
    // DOS reports success, but the critical-error routine recorded "drive not ready" during the call.
    BareEngine b;
    Engine& e = b.e;
    b.machine->add_routine({0xF000, 0x200}, "dos", [&](pc::Machine&, pc::Cpu& c) {
        // One stub serves both outcomes: function 3Fh records an error while the call is running,
        // and 3Eh records none.
        if (c.ah() == 0x3F) e.g.services.crit_error_code = 2;
        c.ax = 0x0005;
        c.set_carry(false);
    });
    b.machine->set_vector(0x21, {0xF000, 0x200});
    // If dos_call did not clear this 7 before issuing the interrupt, the 3Eh call below would be
    // reported as failed.
    e.g.services.crit_error_code = 7;  // left from an earlier call: cleared first
    EXPECT_EQ(services::dos_call(e, 0x3E) & 1, 0);
    EXPECT_EQ(e.g.services.regs.ax, 5);
    // Only bit 0 of the result tells failure, so the test masks the rest. On failure ax holds the
    // recorded code 2 in place of the 5 that the handler returned.
    EXPECT_EQ(services::dos_call(e, 0x3F) & 1, 1);
    EXPECT_EQ(e.g.services.regs.ax, 2);
}

TEST(Services, DosPrintEndsTheTextWithDollarOnlyDuringTheCall) {
    BareEngine b;
    Engine& e = b.e;
    std::string printed;
    b.machine->add_routine({0xF000, 0x300}, "dos", [&](pc::Machine& m, pc::Cpu& c) {
        ASSERT_EQ(c.ah(), 0x09);
        // This loop ends only at a '$', so dos_print has to put one where the text's NUL stood,
        // here at offset 5. The comparison after the call shows that the NUL is back.
        for (uint16_t i = c.dx; m.memory().read8(c.ds, i) != '$'; ++i) printed += char(m.memory().read8(c.ds, i));
    });
    b.machine->set_vector(0x21, {0xF000, 0x300});
    const uint16_t text = services::mem_alloc(e, 16);
    std::strcpy(e.text(text), "\aHi\r\n");
    services::dos_print(e, text);
    EXPECT_EQ(printed, "\aHi\r\n");
    EXPECT_STREQ(e.text(text), "\aHi\r\n");
}

TEST(Arena, MainArenaSpansStackTopToTheSegmentEnd) {
    // The limit is the segment's last offset: 1000h paragraphs give FFFFh and 800h give 7FFFh. The
    // start-up arena has nothing left until open_startup_arena is called.
    for (uint16_t paragraphs : {uint16_t(0x1000), uint16_t(0x800)}) {
        BareEngine b(paragraphs);
        const auto& a = b.e.g.services.arena_b;
        EXPECT_EQ(a.next, kStackTop);
        EXPECT_EQ(a.limit, uint16_t(paragraphs * 16 - 1));
        EXPECT_EQ(a.left, uint16_t(paragraphs * 16 - 1 - kStackTop));
        EXPECT_EQ(kStackTop % 2, 0);
        EXPECT_EQ(b.e.g.services.arena_a.left, 0);
    }
}

TEST(Arena, ARequestMustBeSmallerThanWhatIsLeft) {
    BareEngine b;
    Engine& e = b.e;
    const uint16_t left = e.g.services.arena_b.left;
    // Offset 0 is the failure result. Because a request equal to what is left is refused, one byte
    // always remains: after taking left - 1, even a request for 1 fails.
    EXPECT_EQ(services::mem_alloc(e, left), 0);  // equal: fails, nothing changes
    EXPECT_EQ(e.g.services.arena_b.left, left);
    EXPECT_EQ(services::mem_alloc(e, uint16_t(left - 1)), kStackTop);
    EXPECT_EQ(e.g.services.arena_b.left, 1);
    EXPECT_EQ(services::mem_alloc(e, 1), 0);
}

TEST(Arena, ReleaseIsLastInFirstOut) {
    BareEngine b;
    Engine& e = b.e;
    const uint16_t first = services::mem_alloc(e, 100);
    const uint16_t second = services::mem_alloc(e, 50);
    EXPECT_EQ(second, first + 100);
    const uint16_t third = services::mem_alloc(e, 10);
    // Releasing the second gives back the third as well; allocating the same size returns it again.
    EXPECT_EQ(services::mem_release(e, second), uint16_t(e.g.services.arena_b.limit - second));
    EXPECT_EQ(services::mem_release(e, third), 0);  // above next now: nothing released
    EXPECT_EQ(services::mem_alloc(e, 50), second);
    // Releasing the first block empties the arena.
    services::mem_release(e, first);
    EXPECT_EQ(e.g.services.arena_b.next, kStackTop);
    EXPECT_EQ(e.g.services.arena_b.left, uint16_t(e.g.services.arena_b.limit - kStackTop));
}

TEST(Arena, OffsetsOutsideTheArenasAreNotReleased) {
    BareEngine b;
    Engine& e = b.e;
    services::mem_alloc(e, 100);
    const auto before = e.g.services.arena_b;
    // Zero is what a failed mem_alloc returns, so handing that result to mem_release changes
    // nothing.
    for (uint16_t block : {uint16_t(0), uint16_t(kStartupRegionStart - 1), uint16_t(kStackTop - 2)}) {
        EXPECT_EQ(services::mem_release(e, block), 0) << block;
        EXPECT_EQ(e.g.services.arena_b.next, before.next);
        EXPECT_EQ(e.g.services.arena_b.left, before.left);
    }
}

TEST(Arena, AfterGoingResidentTheStartupArenaIsTriedFirst) {
    BareEngine b;
    Engine& e = b.e;
    services::open_startup_arena(e);
    const uint16_t small = services::mem_alloc(e, 20);
    EXPECT_EQ(small, kStartupRegionStart);
    EXPECT_EQ(e.g.services.arena_a.left, startup::kStartupRegionSize - 20);
    // A request that does not fit the start-up arena falls through to the main arena.
    EXPECT_EQ(services::mem_alloc(e, uint16_t(startup::kStartupRegionSize - 20)), kStackTop);
    // The block's offset decides which arena it goes back to. This one stood at the start of the
    // start-up region, so the whole region is free again.
    EXPECT_EQ(services::mem_release(e, small), startup::kStartupRegionSize);
}

TEST(Arena, TrimForResidentKeepsTheReserveAPopupNeeds) {
    BareEngine b;
    Engine& e = b.e;
    // The last two numbers of an entry are added together, and the largest sum counts: 300 + 1000
    // = 1300 against 200 + 2000 = 2200. The trim then lowers the limit to 9024 + 2200 = 11224
    // bytes above next.
    e.g.database.manual_list[0] = {0, 0, 300, 1000};
    e.g.database.manual_list[1] = {0, 0, 200, 2000};
    e.g.database.manual_count = 2;
    const uint16_t next = services::mem_alloc(e, 500) + 500;
    services::mem_trim_for_resident(e, database::largest_manual_need(e));
    EXPECT_EQ(e.g.services.arena_b.limit, next + 9024 + 2200);
    EXPECT_EQ(e.g.services.arena_b.left, 9024 + 2200);
}

// An environment block in the bare machine's memory.
uint16_t put_environment(BareEngine& b, std::initializer_list<std::string> entries) {
    constexpr uint16_t kEnv = 0x3000;
    uint32_t at = pc::linear(kEnv, 0);
    for (const std::string& s : entries) {
        b.machine->memory().write_string(at, s);
        // Each entry takes its length plus one byte for the NUL. The zero written after the loop
        // forms the empty string that ends the block, and with no entries it is the whole block.
        // Text from an earlier, longer block may remain beyond it, so a lookup must stop there.
        at += uint32_t(s.size()) + 1;
    }
    b.machine->memory().write8(at, 0);
    b.e.g.services.env_segment = kEnv;
    return kEnv;
}

TEST(Services, EnvLookupMatchesTheWholeNameAndCutsToMax) {
    BareEngine b;
    Engine& e = b.e;
    const uint16_t buffer = services::mem_alloc(e, 300);
    struct Case {
        std::initializer_list<std::string> env;
        const char* name;
        uint16_t max;
        uint16_t found;
        const char* value;
    };
    // HELP and HELPPATH are tried both ways round, so neither a shorter nor a longer name may
    // match, and case counts. A maximum of 6 keeps six characters, "C:\COM". An empty value is
    // found and empties the buffer, whereas a missing name leaves the buffer as it was.
    const Case cases[] = {
        {{"HELP=C:\\X", "PATH=C:\\DOS"}, "HELPPATH", 255, 0, "untouched"},
        {{"HELP=C:\\X", "HELPPATH=C:\\HELP;D:\\MAN", "PATH=C:\\DOS"}, "HELPPATH", 255, 1, "C:\\HELP;D:\\MAN"},
        {{"HELPPATH=C:\\HELP"}, "HELP", 255, 0, "untouched"},
        {{"helppath=C:\\HELP"}, "HELPPATH", 255, 0, "untouched"},
        {{"COMSPEC=C:\\COMMAND.COM"}, "COMSPEC", 6, 1, "C:\\COM"},
        {{"EMPTY="}, "EMPTY", 10, 1, ""},
        {{}, "PATH", 255, 0, "untouched"},
    };
    for (const Case& c : cases) {
        put_environment(b, c.env);
        std::strcpy(e.text(buffer), "untouched");
        EXPECT_EQ(services::env_lookup(e, c.name, buffer, c.max), c.found) << c.name;
        EXPECT_STREQ(e.text(buffer), c.value) << c.name;
    }
}

TEST(Services, FarReadsAndFarCopyStopAtNulOrMax) {
    BareEngine b;
    Engine& e = b.e;
    b.machine->memory().write_string(pc::linear(0x4000, 0x10), "ABCDEF");
    EXPECT_EQ(services::far_peek_byte(e, 0x4000, 0x10), 'A');
    // The word is read low byte first, so 'A' at the lower address is the low half.
    EXPECT_EQ(services::far_peek_word(e, 0x4000, 0x10), 'A' | ('B' << 8));
    const uint16_t buffer = services::mem_alloc(e, 16);
    std::memset(e.text(buffer), 'x', 16);
    services::far_copy_string(e, 0x4000, 0x10, buffer, 3);
    EXPECT_STREQ(e.text(buffer), "ABC");
    services::far_copy_string(e, 0x4000, 0x10, buffer, 10);
    EXPECT_STREQ(e.text(buffer), "ABCDEF");
    // This byte held 'x', so the copy wrote a zero at buffer + max although the text ended after
    // six characters. A destination therefore needs max + 1 bytes.
    EXPECT_EQ(e.text(buffer)[10], 0);
}

TEST(Strings, TextUpperChangesOnlyAsciiLetters) {
    // The backquote and the brace are the direct neighbours of a and z, so they catch a range
    // check that is off by one. The two bytes above 7Fh must stay as they are, even where char is
    // signed.
    char s[] = "abz{AZ`\x84\xe1 1";
    services::text_upper(s);
    EXPECT_STREQ(s, "ABZ{AZ`\x84\xe1 1");
}

TEST(Strings, TextFitCentresOrCutsToTheWidth) {
    struct Case {
        const char* in;
        uint16_t width;
        const char* out;
    };
    // An odd blank goes to the right: "abc" in 10 gets 3 before and 4 after. A text exactly as
    // long as the width is cut as well, to width - 3 characters and three dots.
    const Case cases[] = {
        {"abc", 10, "   abc    "},
        {"abcd", 10, "   abcd   "},
        {"0123456789", 10, "0123456..."},
        {"0123456789AB", 10, "0123456..."},
        {"", 4, "    "},
    };
    for (const Case& c : cases) {
        char buf[128] = {};
        std::strcpy(buf, c.in);
        // The '#' stands just past the old NUL. For "abc" that is index 4, inside the ten columns,
        // so padding that failed to overwrite it would show in the result.
        buf[std::strlen(c.in) + 1] = '#';
        EXPECT_EQ(services::text_fit(buf, c.width), 0);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

}  // namespace
}  // namespace orvex
