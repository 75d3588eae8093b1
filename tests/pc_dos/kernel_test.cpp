// DOS's small services: version, InDOS, vectors, the break flag, date and time, the absolute disk
// interrupts, and the fault for a function DOS does not provide.
#include <ctime>

#include "dos_fixture.h"

namespace pc::dos::test {
namespace {

using Kernel = DosTest;

// The major number comes back in AL and the minor in AH as a plain number, so 3.30 gives AH = 30.
TEST_F(Kernel, VersionFollowsTheConfiguration) {
    struct Case {
        uint8_t major, minor;
    } cases[] = {{5, 0}, {3, 30}, {2, 11}};
    for (const auto& c : cases) {
        config.dos_major = c.major;
        config.dos_minor = c.minor;
        // The previous machine is dropped so that each pass boots with the version just put into
        // the configuration.
        m.reset();
        boot();
        Cpu v = dos(ah(0x30));
        EXPECT_EQ(v.al(), c.major);
        EXPECT_EQ(v.ah(), c.minor);
        EXPECT_EQ(v.bx, 0);
        EXPECT_EQ(v.cx, 0);
    }
}

TEST_F(Kernel, InDosVectorsAndBreakFlag) {
    boot();
    Cpu a = dos(ah(0x34));
    uint32_t indos = linear(a.es, a.bx);
    EXPECT_EQ(m->memory().read8(indos), 0);
    int inside = -1;
    m->add_routine({0x9500, 0}, "probe", [&](Machine& mm, Cpu&) { inside = mm.memory().read8(indos); });
    Cpu set = ah(0x25, 0x60);
    set.ds = 0x9500;
    set.dx = 0;
    dos(set);
    Cpu get = dos(ah(0x35, 0x60));
    EXPECT_EQ(get.es, 0x9500);
    EXPECT_EQ(get.bx, 0);
    Cpu call;
    m->interrupt(0x60, call);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(m->memory().read8(indos - 1), 0);  // the critical-error flag before it

    Cpu on = ah(0x33, 1);
    on.set_dl(1);
    dos(on);
    EXPECT_EQ(dos(ah(0x33, 0)).dl(), 1);
}

// Seconds since 1970 of a date and time of the PC's calendar.
int64_t civil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return int64_t(timegm(&tm));
}

// DOS's date and time are the configured boot time carried on by virtual time, whatever the host's
// clock says; the BIOS counts the day's ticks from the same moment.
TEST_F(Kernel, DateAndTimeAreTheBootTimeCarriedOnByVirtualTime) {
    constexpr uint64_t kMs = kNanosPerMs;
    const struct Case {
        int64_t boot;
        uint64_t later;  // virtual time after boot
        int year, month, day, weekday, hour, minute, second, hundredths;
    } cases[] = {
        {kDosEpoch, 0, 1980, 1, 1, 2, 0, 0, 0, 0},                        // the default: a Tuesday
        {civil(2027, 1, 2, 13, 5, 30), 0, 2027, 1, 2, 6, 13, 5, 30, 0},
        {civil(2027, 1, 2, 13, 5, 30), 61'250 * kMs, 2027, 1, 2, 6, 13, 6, 31, 25},
        {civil(1999, 12, 31, 23, 59, 59), 1'500 * kMs, 2000, 1, 1, 6, 0, 0, 0, 50},  // midnight, new year
        {civil(2024, 2, 28, 23, 59, 59), 1'000 * kMs, 2024, 2, 29, 4, 0, 0, 0, 0},   // a leap day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boot);
        config.boot_time = c.boot;
        boot();
        const uint64_t booted = m->now();
        const uint32_t ticks_at_boot = BiosData::at(m->memory()).timer_ticks;
        EXPECT_EQ(ticks_at_boot, uint32_t((c.boot % 86'400) * bda::kTicksPerDay / 86'400));
        m->run_until(booted + c.later);
        const Cpu d = dos(ah(0x2A));
        EXPECT_EQ(d.cx, c.year);
        EXPECT_EQ(d.dh(), c.month);
        EXPECT_EQ(d.dl(), c.day);
        EXPECT_EQ(d.al(), c.weekday);
        const Cpu t = dos(ah(0x2C));
        EXPECT_EQ(t.ch(), c.hour);
        EXPECT_EQ(t.cl(), c.minute);
        EXPECT_EQ(t.dh(), c.second);
        EXPECT_EQ(t.dl(), c.hundredths);
        // A device has no stamp of its own: 57h gives the time of the call.
        Cpu stamp = ah(0x57, 0);
        stamp.bx = 1;  // standard output, the console
        stamp = dos(stamp);
        EXPECT_FALSE(stamp.carry());
        EXPECT_EQ(stamp.dx, ((c.year - 1980) << 9) | (c.month << 5) | c.day);
        EXPECT_EQ(stamp.cx, (c.hour << 11) | (c.minute << 5) | (c.second / 2));
        if (c.later == 0) continue;
        // The ticks went on from the boot time (less a day at midnight).
        const uint32_t expected_ticks = uint32_t((ticks_at_boot + c.later / kTickPeriod) % bda::kTicksPerDay);
        EXPECT_NEAR(double(BiosData::at(m->memory()).timer_ticks), double(expected_ticks), 1.0);
    }
}

TEST_F(Kernel, AbsoluteDiskAccessFailsWithSectorNotFound) {
    boot();
    // 25h is the absolute read and 26h the absolute write; AL = 2 names drive C, counting from A =
    // 0.
    for (uint8_t v : {0x25, 0x26}) {
        Cpu c;
        c.set_al(2);
        m->interrupt(v, c);
        EXPECT_TRUE(c.carry());
        EXPECT_EQ(c.ax, 0x0808);
    }
    // A multiplex call that no resident program answers has to leave AX as it was; callers take a
    // changed AX for an answer.
    Cpu mux;
    mux.ax = 0x1234;
    m->interrupt(0x2F, mux);
    EXPECT_EQ(mux.ax, 0x1234);
}

TEST_F(Kernel, AFunctionNotProvidedIsAFaultNamingIt) {
    boot();
    try {
        dos(ah(0x6C, 0x01));
        FAIL() << "no fault";
    } catch (const MachineFault& f) {
        std::string what = f.what();
        EXPECT_NE(what.find("21h"), std::string::npos) << what;
        EXPECT_NE(what.find("6C01"), std::string::npos) << what;
    }
    try {
        // Starting an unknown program from outside is a fault, whereas a program asking for one
        // through 4Bh gets error 2.
        run_program(*m, "NOTHERE.EXE", "");
        FAIL() << "no fault";
    } catch (const MachineFault& f) {
        EXPECT_NE(std::string(f.what()).find("NOTHERE.EXE"), std::string::npos);
    }
}

}  // namespace
}  // namespace pc::dos::test
