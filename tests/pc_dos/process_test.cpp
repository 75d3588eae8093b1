// Programs: load-and-execute with the PSP, environment and command tail it builds; terminate and
// keep-process with their exit codes through 4Dh; nested programs; the master environment.
#include <cstring>

#include "dos_fixture.h"
#include "pc/dos/structures.h"

namespace pc::dos::test {
namespace {

// Runs C++ routines registered under program names as DOS programs, and checks how they are
// started, ended and cleaned up after. The lambda given to run acts as the parent: it calls shrink
// to free memory, then exec, which returns once the child has ended, and 4Dh then hands over the
// exit status. Programs are registered on the machine itself, so boot comes before registration,
// and config must be set before boot.
class Process : public DosTest {
protected:
    // Starts `name` with `tail` (text after the count byte, without the CR) through 4Bh.
    Cpu exec(const std::string& name, const std::string& tail, uint16_t env = 0) {
        // The command tail goes to offset 300h of kBuf and the parameter block to 200h: the
        // environment segment (0 means a copy of the parent's), a far pointer to the tail, and two
        // FCB pointers, left null here.
        Memory& mem = m->memory();
        // The count leaves out the closing CR: " /P HELLO" is stored as 9, followed by 10 bytes.
        mem.write8(linear(kBuf, 0x300), uint8_t(tail.size()));
        mem.write_string(linear(kBuf, 0x301), tail + "\r", false);
        mem.write16(linear(kBuf, 0x200), env);
        mem.write_far(linear(kBuf, 0x202), {kBuf, 0x300});
        mem.write_far(linear(kBuf, 0x206), {0, 0});
        mem.write_far(linear(kBuf, 0x20A), {0, 0});
        Cpu c = with_path(ah(0x4B), name);
        c.es = kBuf;
        c.bx = 0x200;
        return dos(c);
    }
    // A program starts out owning memory up to the top, which would leave none for a child. This
    // cuts its block to 40h paragraphs, 1024 bytes including the 256 of the PSP, and must come
    // before exec.
    void shrink(uint16_t psp) {
        Cpu r = ah(0x4A);
        r.es = psp;
        r.bx = 0x40;
        ASSERT_FALSE(dos(r).carry());
    }
    std::vector<std::string> environment(uint16_t env) {
        std::vector<std::string> out;
        uint16_t off = 0;
        for (;;) {
            std::string e = m->memory().read_string(linear(env, off));
            // An empty string ends the list. With off on its NUL, a 16-bit count follows at off +
            // 1 and the program's path at off + 3; the path is returned as a last entry marked
            // "@".
            if (e.empty()) break;
            out.push_back(e);
            off = uint16_t(off + e.size() + 1);
        }
        out.push_back("@" + m->memory().read_string(linear(env, uint16_t(off + 3))));  // the program's path
        EXPECT_EQ(m->memory().read16(linear(env, uint16_t(off + 1))), 1);
        return out;
    }
};

TEST_F(Process, ExecBuildsThePspAndRunsTheChild) {
    config.environment = {{"PROMPT", "$P$G"}};
    boot();
    uint16_t child_psp = 0;
    register_program(*m, "CHILD.EXE", [&](Machine& mm, Cpu& cpu) {
        child_psp = cpu.ds;
        EXPECT_EQ(cpu.es, cpu.ds);
        const Psp& p = Psp::at(mm.memory(), cpu.ds);
        // The PSP opens with the bytes CD 20, an INT 20h instruction, so a jump to offset 0 ends
        // the program.
        EXPECT_EQ(p.int20[0], 0xCD);
        EXPECT_EQ(p.int20[1], 0x20);
        // This is a segment: A000h paragraphs are 640 KB, the end of conventional memory.
        EXPECT_EQ(p.memory_top, 0xA000);
        EXPECT_EQ(p.tail_length, 9);
        EXPECT_EQ(std::string(p.tail, 10), " /P HELLO\r");
        // The entry is compared with the parent's to show that the child inherits the same open
        // file for handle 0.
        EXPECT_EQ(p.jft[0], Psp::at(mm.memory(), p.parent).jft[0]);
        EXPECT_EQ(environment(p.environment), (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "PROMPT=$P$G", "@C:\\BIN\\CHILD.EXE"}));
        EXPECT_EQ(dos(ah(0x62)).bx, cpu.ds);
        EXPECT_EQ(dos(ah(0x51)).bx, cpu.ds);
        EXPECT_EQ(mm.memory().read8(linear(kDataSegment, 0x0121)), 0);  // InDOS is clear while it runs
        FarAddress dta{dos(ah(0x2F)).es, dos(ah(0x2F)).bx};
        EXPECT_EQ(dta, (FarAddress{cpu.ds, 0x80}));
    });
    int code = run([&](Machine&, Cpu& cpu) {
        shrink(cpu.ds);
        Cpu before = ah(0x48);
        // No block can be this large, so the call fails on purpose and BX returns the size of the
        // largest free one.
        before.bx = 0xFFFF;
        uint16_t largest = dos(before).bx;
        // The program was registered as plain CHILD.EXE, so directory and lower case must not
        // prevent the match; the child's environment shows the full path in upper case.
        Cpu r = exec("c:\\bin\\child.exe", " /P HELLO");
        EXPECT_FALSE(r.carry());
        EXPECT_NE(child_psp, 0);
        EXPECT_EQ(Psp::at(m->memory(), child_psp).parent, cpu.ds);
        EXPECT_EQ(dos(ah(0x62)).bx, cpu.ds);
        Cpu after = ah(0x48);
        after.bx = 0xFFFF;
        EXPECT_EQ(dos(after).bx, largest);  // everything the child had is free again
        Cpu missing = exec("NOSUCH.EXE", "");
        EXPECT_TRUE(missing.carry());
        EXPECT_EQ(missing.ax, 2);
    });
    EXPECT_EQ(code, 0);
}

TEST_F(Process, WaysToEndAndTheirExitStatus) {
    struct Case {
        const char* name;
        std::function<void(Machine&, Cpu&)> body;
        uint16_t status;  // what 4Dh reports: AH how, AL code
    } cases[] = {
        {"RET.EXE", [](Machine&, Cpu&) {}, 0x0000},
        {"EXIT.EXE", [](Machine& mm, Cpu&) { Cpu c; c.ax = 0x4C07; mm.interrupt(0x21, c); }, 0x0007},
        {"INT20.EXE", [](Machine& mm, Cpu&) { Cpu c; mm.interrupt(0x20, c); }, 0x0000},
        {"DEEP.EXE",
         [](Machine& mm, Cpu&) {
             // Ends from inside an interrupt routine it installed.
             mm.add_routine({0x9100, 0}, "deep", [](Machine& m2, Cpu&) { Cpu c; c.ax = 0x4C2A; m2.interrupt(0x21, c); });
             // This program ends two interrupts deep, so its exit has to leave both routines at
             // once and still report 2Ah.
             mm.set_vector(0x60, {0x9100, 0});
             Cpu c;
             mm.interrupt(0x60, c);
         },
         0x002A},
        {"KEEP.EXE", [](Machine& mm, Cpu&) { Cpu c; c.ax = 0x3103; c.dx = 0x20; mm.interrupt(0x21, c); }, 0x0303},
    };
    boot();
    for (auto& c : cases) register_program(*m, c.name, c.body);
    run([&](Machine&, Cpu& cpu) {
        shrink(cpu.ds);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Vector 22h holds the address where a program returns on ending. Each child gets its
            // own, so the parent's must be back after every way of ending.
            FarAddress old22 = m->vector(0x22);
            ASSERT_FALSE(exec(c.name, "").carry());
            EXPECT_EQ(dos(ah(0x4D)).ax, c.status);
            EXPECT_EQ(dos(ah(0x4D)).ax, 0);  // handed out once
            EXPECT_EQ(dos(ah(0x62)).bx, cpu.ds);
            EXPECT_EQ(m->vector(0x22), old22);
        }
    });
    // Only KEEP.EXE may remain after run. It asked for 20h paragraphs in DX, and the memory
    // control block one paragraph below its PSP must still name it as owner.
    auto kept = resident_programs(*m);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "KEEP.EXE");
    EXPECT_EQ(kept[0].paragraphs, 0x20);
    EXPECT_EQ(uint16_t(Mcb::at(m->memory(), uint16_t(kept[0].psp - 1)).owner), kept[0].psp);
}

TEST_F(Process, NestedProgramsAndVectorsPutBack) {
    boot();
    std::vector<std::string> trail;
    register_program(*m, "INNER.COM", [&](Machine& mm, Cpu&) {
        trail.push_back("inner");
        mm.set_vector(0x23, {0x9200, 0});  // DOS puts it back at the end
        Cpu c;
        c.ax = 0x4C05;
        mm.interrupt(0x21, c);
    });
    register_program(*m, "OUTER.COM", [&](Machine&, Cpu& cpu) {
        trail.push_back("outer");
        // The middle program is a parent as well and has to give up memory before it can start
        // INNER.COM.
        shrink(cpu.ds);
        ASSERT_FALSE(exec("INNER.COM", "").carry());
        EXPECT_EQ(dos(ah(0x4D)).al(), 5);
        EXPECT_EQ(dos(ah(0x62)).bx, cpu.ds);
        trail.push_back("outer again");
        Cpu c = ah(0x4C, 9);
        // Does not return: ending the program leaves this routine from within the call, so the
        // push below must not run.
        dos(c);
        trail.push_back("never");
    });
    run([&](Machine&, Cpu& cpu) {
        shrink(cpu.ds);
        FarAddress v23 = m->vector(0x23);
        ASSERT_FALSE(exec("OUTER.COM", "").carry());
        // The status is that of the program that ended last, so 9 from OUTER.COM and not the 5 of
        // INNER.COM, which was already collected.
        EXPECT_EQ(dos(ah(0x4D)).al(), 9);
        EXPECT_EQ(m->vector(0x23), v23);
    });
    EXPECT_EQ(trail, (std::vector<std::string>{"outer", "inner", "outer again"}));
}

// An unwind that passes through a child's load-and-execute (here an exception of the parent's own,
// as a pop-up left from inside the child would be) still ends the child: its memory, handles and
// vectors 22h-24h do not outlive it, and the parent is the current process again.
TEST_F(Process, UnwindThroughAChildStillEndsIt) {
    std::ofstream(root / "DATA.TXT") << "x";
    boot();
    // A type of its own lets EXPECT_THROW tell this exception from one raised by the machine.
    struct Abandon {};
    uint16_t child_psp = 0;
    register_program(*m, "CHILD.COM", [&](Machine& mm, Cpu& cpu) {
        child_psp = cpu.ds;
        Cpu open = with_path(ah(0x3D), "DATA.TXT");
        // The handle is left open on purpose, as is the changed vector, so that there is something
        // to clean up when the exception leaves.
        ASSERT_FALSE(dos(open).carry());
        mm.set_vector(0x24, {0x9300, 0});
        throw Abandon{};
    });
    run([&](Machine&, Cpu& cpu) {
        shrink(cpu.ds);
        const FarAddress v24 = m->vector(0x24);
        Cpu largest = ah(0x48);
        largest.bx = 0xFFFF;  // more than there is: DOS answers the largest block in BX
        const uint16_t free_before = dos(largest).bx;
        EXPECT_THROW(exec("CHILD.COM", ""), Abandon);
        EXPECT_EQ(dos(ah(0x62)).bx, cpu.ds);
        EXPECT_EQ(m->vector(0x24), v24);
        EXPECT_EQ(dos(largest).bx, free_before) << "the child's blocks are free again";
        const Psp& child = Psp::at(m->memory(), child_psp);
        // FFh marks a free entry, so the inherited standard handles must be gone too, not just the
        // one for DATA.TXT.
        for (uint8_t h : child.jft) EXPECT_EQ(h, 0xFF) << "the child's handles are closed";
    });
}

TEST_F(Process, MasterEnvironmentInDosForm) {
    // These directories exist so that the host paths below have something to map to on C:. The
    // space in "help files" forces an 8.3 alias.
    fs::create_directories(root / "usr" / "bin");
    fs::create_directories(root / "help files");
    std::string r = root.string();
    struct Case {
        // PATH is converted entry by entry: the root becomes C:\, while /elsewhere, which is on no
        // drive, and the relative entry drop out. HELPPATH disappears if its directory cannot be
        // mapped, but an ordinary variable such as home keeps its value and only has its name put
        // in upper case.
        std::vector<std::pair<std::string, std::string>> host;
        std::vector<std::string> dos;
    } cases[] = {
        {{{"PATH", r + "/usr/bin:/elsewhere:relative:" + r}, {"HELPPATH", r + "/help files"}},
         {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\USR\\BIN;C:\\", "HELPPATH=C:\\HELPFI~1"}},
        {{{"COMSPEC", "C:\\SHELL.COM"}, {"HELPPATH", "/nowhere"}, {"home", "/x"}},
         {"COMSPEC=C:\\SHELL.COM", "HOME=/x"}},
        {{{"LANG", "C.UTF-8"}, {"SNOW", "\xE2\x98\x83"}, {"PATH", "C:\\DOS;D:\\"}},
         {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;D:\\", "LANG=C.UTF-8"}},
        // COMSPEC, HELPPATH and PATH first; a value longer than the 255 characters a program reads is left out.
        {{{"LS_COLORS", std::string(1700, 'x')}, {"A", std::string(200, 'a')}, {"HELPPATH", r + "/help files"}},
         {"COMSPEC=C:\\COMMAND.COM", "HELPPATH=C:\\HELPFI~1", "A=" + std::string(200, 'a')}},
        {{{"HUGE", std::string(40000, 'x')}, {"TERM", "xterm"}}, {"COMSPEC=C:\\COMMAND.COM", "TERM=xterm"}},
    };
    for (const auto& c : cases) {
        config.environment = c.host;
        m.reset();
        std::vector<std::string> got;
        // Offset 2Ch of the PSP holds the segment of the program's environment.
        run([&](Machine& mm, Cpu& cpu) { got = environment(mm.memory().read16(linear(cpu.ds, 0x2C))); });
        // Removes the "@" entry with the program's path, which the expected lists do not contain.
        got.pop_back();
        EXPECT_EQ(got, c.dos);
    }
}

}  // namespace
}  // namespace pc::dos::test
