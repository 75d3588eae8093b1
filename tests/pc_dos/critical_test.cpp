// Injected device faults and int 24h: the registers the handler sees, and each answer.
#include "dos_fixture.h"
#include "pc/dos/structures.h"

namespace pc::dos::test {
namespace {

constexpr FarAddress kHandler{0x9300, 0};

struct Seen {
    int calls = 0;
    Cpu regs;
    uint8_t indos = 0, critical = 0;
};

class Critical : public DosTest {
protected:
    // Installs an int 24h handler that answers `answer` and records what it saw.
    void handler(uint8_t answer) {
        m->add_routine(kHandler, "test int 24h", [this, answer](Machine& mm, Cpu& cpu) {
            ++seen.calls;
            seen.regs = cpu;
            seen.indos = mm.memory().read8(linear(kDataSegment, 0x0121));
            seen.critical = mm.memory().read8(linear(kDataSegment, 0x0120));
            cpu.set_al(answer);
        });
        m->set_vector(0x24, kHandler);
    }
    Seen seen;
};

TEST_F(Critical, AnswersToADriveThatIsNotReady) {
    put_file("data.bin", "payload");
    struct Case {
        uint8_t dos_major;
        uint8_t answer;
        int count;
        bool carry;
        uint16_t ax;        // the result of the read (carry clear) or the error (carry set)
        int calls;
        uint16_t status;    // 4Dh after the program: AH 2 when it was aborted
    } cases[] = {
        {5, 1, 1, false, 7, 1, 0x0000},      // retry: the second try succeeds
        {5, 1, 3, false, 7, 3, 0x0000},      // a fault of count 3 fails three times
        {5, 3, -1, true, 0x53, 1, 0x0000},   // fail
        {5, 0, -1, false, 16, 1, 0x0000},    // ignore: the read counts as done
        {5, 2, -1, false, 0, 1, 0x0200},     // abort ends the program
        {2, 3, -1, false, 0, 1, 0x0200},     // DOS 2 knows no fail: it aborts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dos_major) + "/" + std::to_string(c.answer));
        config.dos_major = c.dos_major;
        m.reset();
        boot();
        seen = {};
        bool finished = false;
        run([&](Machine&, Cpu&) {
            handler(c.answer);
            Cpu f = open("DATA.BIN", 0);
            ASSERT_FALSE(f.carry());
            add_fault(*m, {FaultSpec::Kind::not_ready, 'C', c.count});
            Cpu r = ah(0x3F);
            r.bx = f.ax;
            r.cx = 16;
            r.ds = kBuf;
            r.dx = 0;
            r = dos(r);
            EXPECT_EQ(r.carry(), c.carry);
            EXPECT_EQ(r.ax, c.ax);
            finished = true;
        });
        EXPECT_EQ(finished, c.status == 0);
        EXPECT_EQ(seen.calls, c.calls);
        EXPECT_EQ(seen.regs.al(), 2);                          // drive C:
        EXPECT_EQ(seen.regs.di, 2);                            // not ready
        EXPECT_EQ(seen.regs.ah() & 0x81, 0);                   // a disk, reading
        EXPECT_EQ((seen.regs.ah() >> 1) & 3, 3);               // the data area
        EXPECT_EQ(seen.regs.ah() & 0x38, c.dos_major >= 3 ? 0x38 : 0);
        EXPECT_EQ(seen.indos, 1);
        EXPECT_EQ(seen.critical, 1);
        EXPECT_EQ(m->memory().read8(linear(kDataSegment, 0x0120)), 0);
        Cpu status = dos(ah(0x4D));
        EXPECT_EQ(status.ah(), c.status >> 8);
    }
}

TEST_F(Critical, WriteProtectedDiskAndPrinterNotReady) {
    run([&](Machine&, Cpu&) {
        handler(3);
        add_fault(*m, {FaultSpec::Kind::write_protect, 'C', -1});
        Cpu r = open("NEW.TXT", 0);  // reading is not affected
        EXPECT_EQ(r.ax, 2);
        EXPECT_EQ(seen.calls, 0);
        Cpu c = dos(with_path(ah(0x3C), "NEW.TXT"));
        EXPECT_TRUE(c.carry());
        EXPECT_EQ(c.ax, 0x53);
        EXPECT_EQ(seen.regs.di, 0);
        EXPECT_EQ(seen.regs.ah() & 0x81, 0x01);  // a disk, writing
        clear_faults(*m);

        // No printer file: handle 4 is a printer that is not ready.
        Cpu w = write_handle(4, "x");
        EXPECT_TRUE(w.carry());
        EXPECT_EQ(w.ax, 0x53);
        EXPECT_EQ(seen.regs.ah() & 0x81, 0x81);  // a character device, writing
        EXPECT_EQ(seen.regs.di, 2);
        const auto& header = *reinterpret_cast<const DeviceHeader*>(m->memory().data(linear(seen.regs.bp, seen.regs.si)));
        EXPECT_TRUE(header.attribute & 0x8000);
        EXPECT_EQ(std::string(header.name, 8), "PRN     ");
    });
    EXPECT_FALSE(fs::exists(root / "NEW.TXT"));
}

TEST_F(Critical, PrinterOutOfPaperThenReady) {
    config.printer_file = (root / "lpt.out").string();
    config.faults = {{FaultSpec::Kind::printer_out_of_paper, 'C', 1}};
    run([&](Machine&, Cpu&) {
        handler(1);
        Cpu status = ah(0x44, 7);
        status.bx = 4;
        EXPECT_EQ(dos(status).al(), 0x00);
        Cpu w = write_handle(4, "page");
        EXPECT_FALSE(w.carry());
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.regs.di, 9);
        EXPECT_EQ(dos(status).al(), 0xFF);
    });
    EXPECT_EQ(host_file("lpt.out"), "page");
}

}  // namespace
}  // namespace pc::dos::test
