// A thousand pop-ups in a row, by both triggers and by requests, leave nothing behind: the arenas, DOS's memory
// chain, the interrupted program's handle table and every vector are as before; Ctrl-Break during a
// pop-up is ignored, also by DOS afterwards; a device error during one shows the box and harms nothing.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "resident_fixture.h"

namespace orvex::test {
namespace {

struct Snapshot {
    std::array<uint16_t, 6> arenas{};  // next, left and limit of arena A, then of arena B
    std::array<uint32_t, 256> vectors{};
    std::vector<uint8_t> mcb_chain;  // every MCB's 16 bytes, in chain order
    std::vector<uint8_t> handles;    // the current process's job file table
    bool operator==(const Snapshot&) const = default;
};

Snapshot take(pc::Machine& m, ResidentPc& pc) {
    Snapshot s;
    const services::Arena a = pc.segment().services.arena_a, b = pc.segment().services.arena_b;
    s.arenas = {a.next, a.left, a.limit, b.next, b.left, b.limit};
    for (int v = 0; v < 256; ++v) s.vectors[size_t(v)] = m.memory().read32(uint32_t(v) * 4);
    uint16_t mcb = pc::dos::kFirstMcb;
    for (int i = 0; i < 64; ++i) {
        for (int k = 0; k < 16; ++k) s.mcb_chain.push_back(m.memory().read8(mcb, uint16_t(k)));
        if (m.memory().read8(mcb, 0) != 'M') break;
        mcb = uint16_t(mcb + 1 + m.memory().read16(mcb, 3));
    }
    pc::Cpu psp;
    psp.set_ah(0x62);
    m.interrupt(0x21, psp);
    const pc::dos::Psp& p = pc::dos::Psp::at(m.memory(), psp.bx);
    s.handles.assign(std::begin(p.jft), std::end(p.jft));
    return s;
}

TEST(Soundness, AThousandPopUpsLeaveEverythingAsItWas) {
    // Three pop-ups a round: a resume left with F9, a look-up left with F10, and a request for topic
    // 3 that the test makes between them (as a program would) and that pops up at the next tick.
    constexpr int kRounds = 334;
    std::string keys;
    for (int i = 0; i < kRounds; ++i) keys += "Alt-H Down F9 Alt-L Space F10 wait:3 F9 ";
    keys += "Esc";
    ResidentPc pc;
    std::optional<Snapshot> before;
    bool differs = false;
    uint32_t requested_at = 0;
    int requests = 0;
    pc.on_input_point = [&](pc::Machine& m, ResidentPc& p) {
        if (p.state().busy) return;
        // Between pop-ups, with the program waiting for a key.
        Snapshot now = take(m, p);
        if (!before) before = now;
        if (!(now == *before)) differs = true;
        const uint32_t popups = p.segment().resident.popups;
        if (popups % 3 == 2 && requested_at != popups && p.state().popup_pending == 0) {
            requested_at = popups;
            pc::Cpu c;
            c.ax = 0xEE02;
            c.dx = 3;
            m.interrupt(0x2F, c);
            EXPECT_EQ(c.ax, 0);
            ++requests;
        }
    };
    EXPECT_EQ(pc.run("APP.COM", "READ", keys), 0) << pc.fault;
    EXPECT_FALSE(differs);
    EXPECT_EQ(requests, kRounds);
    EXPECT_EQ(pc.segment().resident.popups, uint32_t(3 * kRounds));
    EXPECT_EQ(pc.app_keys, (std::vector<uint16_t>{0x011B}));
    pc.expect_idle();
}

TEST(Soundness, CtrlBreakDuringAPopUpIsIgnored) {
    ResidentPc pc;
    EXPECT_EQ(pc.run("APP.COM", "READ", "Alt-H Ctrl-Break Ctrl-C Down F9 Esc"), 0) << pc.fault;
    const std::vector<Look> up = pc.popup_looks();
    ASSERT_GE(up.size(), 2u);
    EXPECT_EQ(pc.segment().resident.popups, 1u);
    pc.expect_idle();
}

// A Ctrl-Break in a pop-up over the prompt is not kept for the prompt: the line typed before the
// pop-up is still there afterwards, without ^C, and runs with Enter.
TEST(Soundness, CtrlBreakDuringAPopUpLeavesTheInterruptedCommandLineAlone) {
    ResidentPc pc;
    EXPECT_EQ(pc.run("COMMAND.COM", "", "text:REM Space X Alt-H Ctrl-Break F9 text:Y Enter text:EXIT Enter"), 0)
        << pc.fault;
    EXPECT_EQ(pc.segment().resident.popups, 1u);
    std::string all;
    for (std::string l : pc.screen) all += l.erase(l.find_last_not_of(' ') + 1) + "\n";
    EXPECT_EQ(all.find("^C"), std::string::npos) << all;
    EXPECT_NE(all.find("\\>REM XY\n"), std::string::npos) << all;
    pc.expect_idle();
}

// A disk that stops answering during a pop-up: the disk error box first, Cancel, then the file-error
// box; the interrupted program gets its screen and its own int 24h back and goes on.
TEST(Soundness, ADeviceErrorDuringAPopUpShowsTheBoxAndLeavesTheProgramUnharmed) {
    auto with_fault = [](ResidentPc& pc) {
        pc.on_input_point = [done = false](pc::Machine& m, ResidentPc&) mutable {
            if (done) return;
            done = true;
            pc::dos::add_fault(m, pc::FaultSpec{pc::FaultSpec::Kind::not_ready, 'C', -1});
        };
    };
    auto all = [](const ResidentPc& pc) {
        std::string s;
        for (const std::string& l : pc.screen) s += l + "\n";
        return s;
    };
    ResidentPc box;
    with_fault(box);
    EXPECT_EQ(box.run("APP.COM", "READ", "Alt-H"), 3) << box.fault;
    EXPECT_NE(all(box).find("Error with disk or printer"), std::string::npos) << all(box);
    ResidentPc file;
    with_fault(file);
    EXPECT_EQ(file.run("APP.COM", "READ", "Alt-H c"), 3) << file.fault;
    EXPECT_NE(all(file).find("Problem accessing file."), std::string::npos) << all(file);

    ResidentPc pc;
    uint32_t app_critical = 0;
    pc.on_input_point = [&, done = false](pc::Machine& m, ResidentPc& p) mutable {
        if (!done) {
            done = true;
            app_critical = m.memory().read32(0x24 * 4);
            pc::dos::add_fault(m, pc::FaultSpec{pc::FaultSpec::Kind::not_ready, 'C', -1});
        }
        if (!p.state().busy) {
            EXPECT_EQ(m.memory().read32(0x24 * 4), app_critical);
        }
    };
    EXPECT_EQ(pc.run("APP.COM", "READ", "Alt-H c Space Esc"), 0) << pc.fault;
    EXPECT_EQ(pc.app_keys, (std::vector<uint16_t>{0x011B}));
    EXPECT_EQ(pc.screen[0], ResidentPc::app_row(0));
    EXPECT_EQ(pc.segment().database.db.database_handle, 0);
    pc.expect_idle();
}

}  // namespace
}  // namespace orvex::test
