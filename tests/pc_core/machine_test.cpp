// The machine core: vectors and routines, the interrupt controller, the timer, the keyboard controller
// and virtual time, on a bare machine (no BIOS or DOS).
#include <gtest/gtest.h>

#include <stdexcept>

#include "pc/machine.h"

namespace pc {
namespace {

constexpr FarAddress kHandler{0xF000, 0x1000};
constexpr FarAddress kOther{0xF000, 0x2000};

TEST(Machine, InterruptCallsTheRoutineTheVectorPointsAt) {
    Machine m;
    int calls = 0;
    m.add_routine(kHandler, "test", [&](Machine& mm, Cpu& cpu) {
        ++calls;
        EXPECT_FALSE(mm.interrupts_enabled());  // INT clears IF
        cpu.ax = 0x1234;
        cpu.set_carry(true);
    });
    m.set_vector(0x60, kHandler);
    Cpu cpu;
    m.interrupt(0x60, cpu);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cpu.ax, 0x1234);
    EXPECT_TRUE(cpu.carry());
    EXPECT_TRUE(m.interrupts_enabled());  // IRET puts it back
    EXPECT_EQ(m.memory().read16(0x60 * 4), 0x1000);
    EXPECT_EQ(m.memory().read16(0x60 * 4 + 2), 0xF000);
}

TEST(Machine, VectorAtNothingIsAFaultNamingVectorAndAx) {
    Machine m;
    m.set_vector(0x21, {0x1234, 0x5678});
    Cpu cpu;
    cpu.ax = 0x4C01;
    try {
        m.interrupt(0x21, cpu);
        FAIL() << "no fault";
    } catch (const MachineFault& f) {
        std::string what = f.what();
        EXPECT_NE(what.find("21h"), std::string::npos) << what;
        EXPECT_NE(what.find("4C01"), std::string::npos) << what;
    }
}

TEST(Machine, HookedVectorChainsToTheSavedAddress) {
    Machine m;
    std::string trail;
    m.add_routine(kHandler, "old", [&](Machine&, Cpu&) { trail += "old"; });
    m.set_vector(0x60, kHandler);
    FarAddress saved = m.vector(0x60);
    m.add_routine(kOther, "new", [&, saved](Machine& mm, Cpu& cpu) {
        trail += "new>";
        mm.far_call(saved, cpu);
    });
    m.set_vector(0x60, kOther);
    Cpu cpu;
    m.interrupt(0x60, cpu);
    EXPECT_EQ(trail, "new>old");
}

// Installs counting handlers for the timer and keyboard lines that send EOI like the BIOS does.
struct IrqCounter {
    int timer = 0;
    std::vector<uint8_t> keys;
    explicit IrqCounter(Machine& m) {
        m.add_routine({0xF000, 0x08}, "timer", [this](Machine& mm, Cpu&) {
            ++timer;
            mm.out8(0x20, 0x20);
        });
        m.add_routine({0xF000, 0x09}, "keyboard", [this](Machine& mm, Cpu&) {
            keys.push_back(mm.in8(0x60));
            mm.out8(0x20, 0x20);
        });
        m.set_vector(0x08, {0xF000, 0x08});
        m.set_vector(0x09, {0xF000, 0x09});
    }
};

TEST(Machine, TimerTicksArriveOnlyWhileInterruptsAreEnabled) {
    Machine m;
    IrqCounter c(m);
    m.cli();
    m.charge(3 * kTickPeriod);
    EXPECT_EQ(c.timer, 0);
    m.sti();  // one request was latched; the others were lost, as on a PC
    EXPECT_EQ(c.timer, 1);
    m.run_until(m.now() + 5 * kTickPeriod);
    EXPECT_EQ(c.timer, 6);
}

TEST(Machine, HardwareRoutineReturningWithoutEoiIsAFaultNamingTheVector) {
    Machine m;
    m.add_routine({0xF000, 0x08}, "forgetful", [](Machine&, Cpu&) {});
    m.set_vector(0x08, {0xF000, 0x08});
    try {
        m.run_until(2 * kTickPeriod);
        FAIL() << "no fault";
    } catch (const MachineFault& f) {
        EXPECT_NE(std::string(f.what()).find("int 08h (IRQ 0) returned without its end-of-interrupt"),
                  std::string::npos) << f.what();
    }
    EXPECT_EQ(m.irq_in_service(), 0);
    EXPECT_TRUE(m.interrupt_frames().empty());
}

// A keyboard hook that leaves by exception before its EOI (as a pop-up that unwinds too early would)
// fails at once with the vector's name instead of blocking the keyboard line for good.
TEST(Machine, KeyboardHookLeftByExceptionBeforeEoiFailsFast) {
    Machine m;
    m.add_routine({0xF000, 0x09}, "hook", [](Machine& mm, Cpu&) {
        mm.in8(0x60);
        throw std::runtime_error("left early");
    });
    m.set_vector(0x09, {0xF000, 0x09});
    m.key_scancode(0x23);
    try {
        m.charge(kAccessCost);
        FAIL() << "no fault";
    } catch (const MachineFault& f) {
        EXPECT_NE(std::string(f.what()).find("int 09h (IRQ 1) was left by an unwind before its end-of-interrupt"),
                  std::string::npos) << f.what();
    }
    EXPECT_EQ(m.irq_in_service(), 0) << "the unwind puts the in-service bits back";
    EXPECT_TRUE(m.interrupts_enabled());
    EXPECT_TRUE(m.interrupt_frames().empty());
}

// An unwind through acknowledged activations passes unchanged and puts back what each found.
TEST(Machine, UnwindThroughAcknowledgedActivationsRestoresTheirEntryState) {
    Machine m;
    struct Leave {};
    std::vector<size_t> depths;
    m.add_routine({0xF000, 0x60}, "inner", [&](Machine& mm, Cpu&) {
        depths.push_back(mm.interrupt_frames().size());
        mm.sti();
        throw Leave{};
    });
    m.set_vector(0x60, {0xF000, 0x60});
    m.add_routine({0xF000, 0x09}, "keyboard", [&](Machine& mm, Cpu& cpu) {
        mm.in8(0x60);
        mm.out8(0x20, 0x20);
        depths.push_back(mm.interrupt_frames().size());
        mm.interrupt(0x60, cpu);
    });
    m.set_vector(0x09, {0xF000, 0x09});
    m.key_scancode(0x1C);
    EXPECT_THROW(m.charge(kAccessCost), Leave);
    EXPECT_EQ(depths, (std::vector<size_t>{1, 2}));
    EXPECT_TRUE(m.interrupt_frames().empty());
    EXPECT_TRUE(m.interrupts_enabled());
    EXPECT_EQ(m.irq_in_service(), 0);
}

TEST(Machine, HaltThatNoLineCanEndIsAFault) {
    Machine m;
    m.add_routine({0xF000, 0x08}, "waits inside the tick", [](Machine& mm, Cpu&) {
        mm.sti();
        mm.halt();  // the timer line is in service: nothing can ever arrive
    });
    m.set_vector(0x08, {0xF000, 0x08});
    try {
        m.run_until(2 * kTickPeriod);
        FAIL() << "no fault";
    } catch (const MachineFault& f) {
        EXPECT_NE(std::string(f.what()).find("int 08h (IRQ 0) halts"), std::string::npos) << f.what();
    }
}

// A scan code queued while the keyboard line is in service waits for the line, not for time: a wait
// for time inside the keyboard routine still ends.
TEST(Machine, RunUntilInsideTheKeyboardRoutineEndsWithScanCodesQueued) {
    Machine m;
    IrqCounter c(m);
    int keyboard = 0;
    m.add_routine({0xF000, 0x09}, "slow keyboard", [&](Machine& mm, Cpu&) {
        mm.in8(0x60);
        if (keyboard++ == 0) {
            mm.sti();
            mm.run_until(mm.now() + 2 * kTickPeriod);
        }
        mm.out8(0x20, 0x20);
    });
    m.key_scancode(0x1E);
    m.key_scancode(0x9E);
    m.charge(kAccessCost);
    EXPECT_EQ(keyboard, 2);
    EXPECT_GE(c.timer, 2);
}

TEST(Machine, ScanCodesArriveOneInterruptEach) {
    Machine m;
    IrqCounter c(m);
    for (uint8_t code : {0x2A, 0x23, 0xA3, 0xAA}) m.key_scancode(code);
    m.charge(kAccessCost);
    EXPECT_EQ(c.keys, (std::vector<uint8_t>{0x2A, 0x23, 0xA3, 0xAA}));
    EXPECT_TRUE(m.keyboard_idle());
}

TEST(Machine, HaltWaitsForTheNextInterrupt) {
    Machine m;
    IrqCounter c(m);
    uint64_t before = m.now();
    m.halt();
    EXPECT_EQ(c.timer, 1);
    EXPECT_GE(m.now() - before, kTickPeriod - kAccessCost);
    m.key_scancode(0x1C);
    uint64_t t = m.now();
    m.halt();  // the scan code is due at once: no tick needed
    EXPECT_EQ(c.keys.size(), 1u);
    EXPECT_LT(m.now() - t, kTickPeriod);
}

TEST(Machine, HigherPriorityLineInterruptsALowerOne) {
    Machine m;
    std::string order;
    m.add_routine({0xF000, 0x09}, "keyboard", [&](Machine& mm, Cpu&) {
        order += "k(";
        mm.in8(0x60);
        mm.sti();
        mm.charge(kTickPeriod);  // a tick arrives while the keyboard is served
        order += ")";
        mm.out8(0x20, 0x20);
    });
    m.add_routine({0xF000, 0x08}, "timer", [&](Machine& mm, Cpu&) {
        order += "t";
        mm.out8(0x20, 0x20);
    });
    m.set_vector(0x08, {0xF000, 0x08});
    m.set_vector(0x09, {0xF000, 0x09});
    m.key_scancode(0x1C);
    m.charge(kAccessCost);
    EXPECT_EQ(order, "k(t)");
}

// Between two due moments an access does no more than let time pass; whatever becomes due is served
// at the first access at or past its time, and whatever the host queues or a program unmasks at the
// very next access, however long the machine has been quiet.
TEST(Machine, EverythingDueIsServedAtTheFirstAccessThatReachesIt) {
    struct SyncHost : HostPort {
        std::vector<uint64_t> syncs;
        uint64_t wait_until(Machine& m, uint64_t deadline) override {
            syncs.push_back(m.now());
            return deadline;
        }
    };
    MachineConfig config;
    config.clock = ClockMode::interactive;
    Machine m(config);
    SyncHost host;
    m.set_host(&host);
    IrqCounter c(m);
    std::vector<uint64_t> ticks_at;
    m.add_routine({0xF000, 0x08}, "timer", [&](Machine& mm, Cpu&) {
        ticks_at.push_back(mm.now());
        mm.out8(0x20, 0x20);
    });
    auto access = [&] { m.peek16(0x40, 0x1A); };
    while (ticks_at.size() < 2) access();
    // Each tick at the first access past its time (the routine's activation adds its own cost).
    for (size_t i = 0; i < ticks_at.size(); ++i) {
        const uint64_t due = (i + 1) * kTickPeriod, entry = ticks_at[i] - kInterruptCost;
        EXPECT_GE(entry, due);
        EXPECT_LT(entry, due + kAccessCost);
    }
    // The real-time sync at the first access a millisecond after the last one.
    ASSERT_GT(host.syncs.size(), 100u);
    for (size_t i = 1; i < host.syncs.size(); ++i) {
        EXPECT_GE(host.syncs[i] - host.syncs[i - 1], kNanosPerMs);
        EXPECT_LT(host.syncs[i] - host.syncs[i - 1], kNanosPerMs + kAccessCost + kInterruptCost + 2 * kAccessCost);
    }
    // A scan code queued in the middle of a quiet stretch: at the next access.
    for (int i = 0; i < 100; ++i) access();
    m.key_scancode(0x1C);
    access();
    EXPECT_EQ(c.keys, (std::vector<uint8_t>{0x1C}));
    // A line raised by a device, and a request that waited behind its mask: at the next access.
    for (int i = 0; i < 100; ++i) access();
    m.raise_irq(1);
    access();
    EXPECT_EQ(c.keys.size(), 2u);
    m.cli();
    while (m.now() < 3 * kTickPeriod) access();  // the third tick is requested, not delivered
    m.out8(0x21, 0x01);                           // and then masked
    m.sti();
    for (int i = 0; i < 100; ++i) access();
    EXPECT_EQ(ticks_at.size(), 2u);
    m.out8(0x21, 0x00);
    EXPECT_EQ(ticks_at.size(), 3u);
}

TEST(Machine, CgaStatusPortTogglesRetraceBits) {
    Machine m;
    uint8_t a = m.in8(0x3DA), b = m.in8(0x3DA);
    EXPECT_EQ((a ^ b) & 0x09, 0x09);
}

TEST(Machine, PlatformAccessesCostVirtualTime) {
    Machine m;
    uint64_t t = m.now();
    for (int i = 0; i < 100; ++i) m.peek16(0x40, 0x1A);
    EXPECT_EQ(m.now() - t, 100 * kAccessCost);
}

TEST(Machine, UnknownPortIsAFault) {
    Machine m;
    EXPECT_THROW(m.in8(0x1234), MachineFault);
}

}  // namespace
}  // namespace pc
