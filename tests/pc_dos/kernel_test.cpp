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
    // Starts at -1 so that a probe that never ran is not mistaken for a flag that read 0.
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

    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The date is checked by its year alone and the time by its ranges, since the clock moves on
    // between the calls.
    EXPECT_EQ(dos(ah(0x2A)).cx, tm.tm_year + 1900);
    Cpu t = dos(ah(0x2C));
    EXPECT_LT(t.ch(), 24);
    EXPECT_LT(t.cl(), 60);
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
