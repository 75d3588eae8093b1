// The console: buffered input with its editing and the idle calls while DOS waits, output with tab
// expansion to the screen and the host, and Ctrl-C reaching int 23h.
#include "dos_fixture.h"
#include "pc/dos/structures.h"

namespace pc::dos::test {
namespace {

// Addresses that stand for C++ routines: add_routine ties a routine to one and set_vector points
// int 28h or int 23h at it.
constexpr FarAddress kIdle{0x9400, 0}, kBreak{0x9400, 0x10};

class Console : public DosTest {
protected:
    // Byte 0 of the buffer gives the room including the CR, byte 1 returns the length without it,
    // and the text starts at byte 2. With max 4, "abcdef" yields "abc" and a count of 3.
    std::string buffered_input(uint8_t max) {
        m->memory().write8(linear(kBuf, 0), max);
        Cpu c = ah(0x0A);
        c.ds = kBuf;
        c.dx = 0;
        dos(c);
        uint8_t n = m->memory().read8(linear(kBuf, 1));
        EXPECT_EQ(m->memory().read8(linear(kBuf, uint16_t(2 + n))), 0x0D);
        std::string s(n, ' ');
        m->memory().copy_out(linear(kBuf, 2), s.data(), n);
        return s;
    }
};

TEST_F(Console, BufferedInputEditsEchoesAndIdlesWhileWaiting) {
    // The echo shows how editing works. Ctrl-A is drawn as ^A, two columns wide, so one backspace
    // erases two columns. Esc drops the line, shows a backslash and goes on in a new row.
    struct Case {
        std::string keys;
        uint8_t max;
        std::string line;
        std::string echo;
    } cases[] = {
        {"dir\r", 128, "dir", "dir\r"},
        {"dx\bir\r", 128, "dir", "dx\b \bir\r"},
        {"\b\bab\r", 128, "ab", "ab\r"},
        {"abcdef\r", 4, "abc", "abc\a\a\a\r"},  // room for 3 and the CR; more only rings
        {"a\x01\b\r", 10, "a", "a^A\b \b\b \b\r"},
        {"x\x1bok\r", 10, "ok", "x\\\r\nok\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // The host outlives the machine, so its console text and keys are cleared by hand for each
        // case.
        m.reset();
        host.console.clear();
        host.keys.clear();
        host.type(c.keys);
        int idle_calls = 0;
        std::vector<uint8_t> indos;
        run([&](Machine& mm, Cpu&) {
            mm.add_routine(kIdle, "idle", [&](Machine& m2, Cpu&) {
                ++idle_calls;
                indos.push_back(m2.memory().read8(linear(kDataSegment, 0x0121)));
            });
            mm.set_vector(0x28, kIdle);
            EXPECT_EQ(buffered_input(c.max), c.line);
        });
        EXPECT_EQ(host.console, c.echo);
        EXPECT_EQ(idle_calls, int(c.keys.size()));  // one idle call before each key arrives
        for (uint8_t v : indos) EXPECT_EQ(v, 1);
    }
}

TEST_F(Console, OutputReachesTheScreenAndTheHost) {
    run([&](Machine&, Cpu&) {
        // The tab after A moves from column 1 to column 8, which takes seven spaces. The dollar
        // sign ends the string and is not printed.
        Cpu p = with_path(ah(0x09), "A\tB\r\nline two$not this");
        dos(p);
        Cpu c = ah(0x02);
        c.set_dl('!');
        dos(c);
    });
    EXPECT_EQ(host.console, "A       B\r\nline two!");
    EXPECT_EQ(screen_row(0), "A       B");
    EXPECT_EQ(screen_row(1), "line two!");
}

TEST_F(Console, CtrlCReachesInt23h) {
    // The carry flag on return from int 23h decides: clear resumes the interrupted call, set ends
    // the program.
    struct Case {
        bool handler_sets_carry;
        bool continues;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        m.reset();
        boot();
        host.console.clear();
        int breaks = 0;
        bool after = false;
        // Goes straight into the keyboard buffer in machine memory, so it must follow boot.
        // Function 09h finds it before writing, which is why ^C comes ahead of the text.
        TestHost::push(*m, 0x2E03);  // Ctrl-C waiting in the keyboard buffer
        run([&](Machine& mm, Cpu&) {
            mm.add_routine(kBreak, "break", [&](Machine&, Cpu& cpu) {
                ++breaks;
                cpu.set_carry(c.handler_sets_carry);
            });
            mm.set_vector(0x23, kBreak);
            dos(with_path(ah(0x09), "text$"));
            after = true;
        });
        EXPECT_EQ(breaks, 1);
        EXPECT_EQ(after, c.continues);
        EXPECT_EQ(host.console, c.continues ? "^C\r\ntext" : "^C\r\n");
        // Function 4Dh returns in AH how the last program ended: 0 for a normal end, 1 for Ctrl-C.
        EXPECT_EQ(dos(ah(0x4D)).ah(), c.continues ? 0 : 1);
    }
}

TEST_F(Console, DefaultCtrlCHandlerEndsTheProgram) {
    boot();
    host.type("ab\x03");
    bool after = false;
    run([&](Machine&, Cpu&) {
        buffered_input(20);
        after = true;
    });
    EXPECT_FALSE(after);
    // The line typed so far is lost with the program, since the input call never returns.
    EXPECT_EQ(host.console, "ab^C\r\n");
    EXPECT_EQ(dos(ah(0x4D)).ah(), 1);
}

TEST_F(Console, CtrlBreakSeenByInt1BhCountsAsCtrlC) {
    boot();
    bool after = false;
    run([&](Machine& mm, Cpu&) {
        Cpu brk;
        mm.interrupt(0x1B, brk);  // what the BIOS does on Ctrl-Break
        // A BIOS also leaves a zero word in the buffer on Ctrl-Break.
        TestHost::push(mm, 0x0000);
        Cpu status = dos(ah(0x0B));
        (void)status;
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_EQ(dos(ah(0x4D)).ah(), 1);
    // The zero word must be gone as well, or a later read would take it for a key.
    EXPECT_EQ(BiosData::at(m->memory()).kb_head, BiosData::at(m->memory()).kb_tail);
}

TEST_F(Console, HandleZeroReadsALineWithItsLineEnd) {
    host.type("hi\r");
    run([&](Machine&, Cpu&) {
        // The line is four bytes with its CR LF. The first read takes three, and the second gets
        // the LF left over without waiting for another key.
        EXPECT_EQ(read_handle(0, 3), "hi\r");
        EXPECT_EQ(read_handle(0, 10), "\n");
    });
    EXPECT_EQ(host.console, "hi\r\n");
}

}  // namespace
}  // namespace pc::dos::test
