// The vector table and data area after power-on, the timer, and the small system services.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bios_fixture.h"

namespace pc::test {
namespace {

TEST(Bios, EveryVectorPointsAtARoutineAndServicesSitAtTheRomOffsets) {
    BiosMachine b;
    for (int v = 0; v < 256; ++v) EXPECT_TRUE(b.m.has_routine(b.m.vector(uint8_t(v)))) << "vector " << v;
    struct {
        uint8_t vector;
        uint16_t offset;
    } entries[] = {{0x08, 0xFEA5}, {0x09, 0xE987}, {0x10, 0xF065}, {0x11, 0xF84D}, {0x12, 0xF841},
                   {0x13, 0xEC59}, {0x16, 0xE82E}, {0x1A, 0xFE6E}, {0x1C, 0xFF53}, {0x1B, 0xFF53}};
    for (auto& e : entries) EXPECT_EQ(b.m.vector(e.vector), (FarAddress{0xF000, e.offset})) << int(e.vector);
    // Vector 1Eh is the diskette parameter table, which is what int 13h 08h points at as well.
    Cpu params = b.call(0x13, 0x0800, 0, 0, 0x0000);
    EXPECT_EQ((FarAddress{params.es, params.di}), b.m.vector(0x1E));
    EXPECT_EQ(b.m.memory().read8(b.m.vector(0x1E).linear() + 4), 18);  // sectors per track
    EXPECT_THROW(b.call(0x1E, 0), MachineFault);
}

TEST(Bios, DataAreaAfterPowerOn) {
    BiosMachine b;
    BiosData& d = b.bda();
    EXPECT_EQ(d.kb_buffer_start, 0x1E);
    EXPECT_EQ(d.kb_buffer_end, 0x3E);
    EXPECT_EQ(d.kb_head, 0x1E);
    EXPECT_EQ(d.kb_tail, 0x1E);
    EXPECT_EQ(d.video_mode, 3);
    EXPECT_EQ(d.video_columns, 80);
    EXPECT_EQ(d.video_page_size, 0x1000);
    EXPECT_EQ(uint16_t(d.crtc_port), 0x3D4);  // a copy: the field is not aligned
    EXPECT_EQ(d.cursor_shape, 0x0607);
    EXPECT_EQ(d.video_rows, 24);
    EXPECT_EQ(uint16_t(d.char_height), 16);
    EXPECT_EQ(d.timer_ticks, 0u);

    BiosMachine mda(with(Adapter::mda));
    EXPECT_EQ(uint16_t(mda.bda().crtc_port), 0x3B4);
    EXPECT_EQ(mda.bda().cursor_shape, 0x0B0C);
}

TEST(Bios, EquipmentAndMemorySize) {
    BiosMachine b;
    uint16_t equipment = b.call(0x11, 0).ax;
    EXPECT_EQ(equipment & 0x0001, 0x0001);  // a diskette drive
    EXPECT_EQ(equipment & 0x0004, 0x0004);  // a pointing device
    EXPECT_EQ(equipment & 0xC000, 0x4000);  // one printer
    EXPECT_EQ(b.call(0x12, 0).ax, 640);
    BiosMachine no_mouse(with(Adapter::vga, 25, false));
    EXPECT_EQ(no_mouse.call(0x11, 0).ax & 0x0004, 0);
}

TEST(Bios, DiskServiceAnswersResetStatusAndParameters) {
    BiosMachine b;
    Cpu reset = b.call(0x13, 0x0000, 0, 0, 0x0080);
    EXPECT_FALSE(reset.carry());
    EXPECT_EQ(reset.ah(), 0);
    Cpu fixed = b.call(0x13, 0x0800, 0, 0, 0x0080);
    EXPECT_FALSE(fixed.carry());
    EXPECT_EQ(fixed.dl(), 1);
    EXPECT_EQ(fixed.dh(), 15);
    EXPECT_EQ(fixed.cl() & 0x3F, 63);
    Cpu floppy = b.call(0x13, 0x0800, 0, 0, 0x0000);
    EXPECT_EQ(floppy.cx, 0x4F12);
    EXPECT_EQ(floppy.bl(), 0x04);

    // A sector read waits for a diskette that never turns, then times out.
    const uint64_t before = b.m.now();
    Cpu read = b.call(0x13, 0x0201, 0, 0x0001, 0x0000);
    EXPECT_TRUE(read.carry());
    EXPECT_EQ(read.ah(), 0x80);
    EXPECT_GE(b.m.now() - before, 500 * kNanosPerMs);
    Cpu status = b.call(0x13, 0x0100, 0, 0, 0x0000);
    EXPECT_TRUE(status.carry());
    EXPECT_EQ(status.ah(), 0x80);
    EXPECT_EQ(b.call(0x13, 0x0501, 0, 0x0001, 0x0000).ah(), 0x01);  // format: not provided
    EXPECT_TRUE(b.call(0x13, 0x0800, 0, 0, 0x0003).carry());  // no such drive
}

TEST(Bios, SystemServicesAnswerUnsupported) {
    BiosMachine b;
    for (uint16_t ax : {0x8800, 0xC000, 0x4F1E, 0x9000}) {
        Cpu cpu = b.call(0x15, ax);
        EXPECT_TRUE(cpu.carry()) << std::hex << ax;
        EXPECT_EQ(cpu.ah(), 0x86) << std::hex << ax;
    }
}

TEST(Timer, TicksCountAndChainToInt1C) {
    BiosMachine b;
    int user_ticks = 0;
    b.m.add_routine({0x5000, 0}, "tick hook", [&](Machine& mm, Cpu&) {
        ++user_ticks;
        EXPECT_NE(mm.irq_in_service() & 1, 0);  // called before the end of interrupt
    });
    b.m.set_vector(0x1C, {0x5000, 0});
    b.m.run_until(5 * kTickPeriod);
    EXPECT_EQ(b.bda().timer_ticks, 5u);
    EXPECT_EQ(user_ticks, 5);
    Cpu now = b.call(0x1A, 0x0000);
    EXPECT_EQ(now.cx, 0);
    EXPECT_EQ(now.dx, 5);
    EXPECT_EQ(now.al(), 0);
    EXPECT_EQ(b.m.irq_in_service(), 0);
}

// Records, for each wait of a halted machine, whether the machine said its ticks were needed.
struct QuietProbe : HostPort {
    std::vector<bool> quiet;
    uint64_t wait_until(Machine& m, uint64_t deadline) override {
        if (m.halted()) quiet.push_back(m.tick_quiet());
        return deadline;
    }
};

// A halt may sleep through the ticks only when nothing acts on them: the BIOS's own routines on
// 08h and 1Ch, no event on its way in, no button held and no look at the time since the last halt.
TEST(Timer, TicksAreQuietOnlyWhenNothingActsOnThem) {
    constexpr FarAddress kHook{0x5000, 0};
    struct Case {
        const char* what;
        std::function<void(BiosMachine&)> set_up;
        bool quiet;
    };
    const Case cases[] = {
        {"the BIOS's own routines", [](BiosMachine&) {}, true},
        {"a hook on 1Ch", [&](BiosMachine& b) {
             b.m.add_routine(kHook, "tick hook", [](Machine&, Cpu&) {});
             b.m.set_vector(0x1C, kHook);
         }, false},
        {"a hook on 08h", [&](BiosMachine& b) {
             b.m.add_routine(kHook, "timer hook", [](Machine& m, Cpu&) { m.out8(0x20, 0x20); });
             b.m.set_vector(0x08, kHook);
         }, false},
        {"a hook declared quiet", [&](BiosMachine& b) {
             b.m.add_routine(kHook, "tick hook", [](Machine&, Cpu&) {});
             b.m.set_vector(0x1C, kHook);
             b.m.declare_tick_quiet(kHook, [](const Machine& m) { return m.tick_quiet_routine({0xF000, 0xFF53}); });
         }, true},
        {"a hook quiet only while nothing is pending", [&](BiosMachine& b) {
             b.m.add_routine(kHook, "tick hook", [](Machine&, Cpu&) {});
             b.m.set_vector(0x1C, kHook);
             b.m.declare_tick_quiet(kHook, [](const Machine&) { return false; });
         }, false},
        {"the tick count read before the halt", [](BiosMachine& b) { b.m.peek16(0x40, 0x6C); }, false},
        {"int 1Ah before the halt", [](BiosMachine& b) { b.call(0x1A, 0x0000); }, false},
        {"a mouse button held", [](BiosMachine& b) {
             b.m.out8(0xA1, 0x00);  // the mouse line unmasked, as a driver does
             b.m.mouse_report(0, 0, 1);
             b.m.take_mouse_report();
         }, false},
    };
    for (const Case& c : cases) {
        BiosMachine b;
        QuietProbe probe;
        c.set_up(b);
        b.m.set_host(&probe);
        b.m.halt();
        ASSERT_FALSE(probe.quiet.empty()) << c.what;
        EXPECT_EQ(probe.quiet.front(), c.quiet) << c.what;
        // The look at the time counts for one halt only.
        probe.quiet.clear();
        b.m.halt();
        if (std::string(c.what).find("before the halt") != std::string::npos) {
            EXPECT_TRUE(probe.quiet.front()) << c.what;
        }
    }
}

TEST(Timer, CountWrapsAtMidnightAndTheFlagIsReadOnce) {
    BiosMachine b;
    b.call(0x1A, 0x0100, 0, 0x0018, 0x00AF);  // 1800AFh: one tick before midnight
    b.m.run_until(b.m.now() + kTickPeriod);
    Cpu first = b.call(0x1A, 0x0000);
    EXPECT_EQ(first.al(), 1);
    EXPECT_EQ(first.cx, 0);
    EXPECT_LE(first.dx, 1);
    EXPECT_EQ(b.call(0x1A, 0x0000).al(), 0);
    EXPECT_TRUE(b.call(0x1A, 0x0200).carry());  // no real-time clock
    EXPECT_THROW(b.call(0x1A, 0x0900), MachineFault);
}

TEST(Bios, DefaultHardwareHandlersEndTheInterrupt) {
    BiosMachine b;
    for (int irq : {3, 5, 7, 10, 15}) {
        b.m.raise_irq(irq);
        b.m.charge(kAccessCost);
        EXPECT_EQ(b.m.irq_in_service(), 0) << "IRQ " << irq;
    }
}

}  // namespace
}  // namespace pc::test
