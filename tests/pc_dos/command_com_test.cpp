// COMMAND.COM: the prompt, internal commands, programs started by name with their command tail,
// and /C, with the screen and the console output checked.
#include "dos_fixture.h"
#include "pc/dos/structures.h"

namespace pc::dos::test {
namespace {

class CommandCom : public DosTest {
protected:
    int shell(const std::string& keys, const std::string& tail = "") {
        // Boots only when there is no machine yet, so a test can set config and just call shell,
        // or boot first and register programs that must still be there.
        if (!m) boot();
        host.type(keys);
        return run_program(*m, "COMMAND.COM", tail);
    }
    std::vector<std::string> screen(int rows) {
        std::vector<std::string> out;
        for (int r = 0; r < rows; ++r) out.push_back(screen_row(r));
        return out;
    }
};

TEST_F(CommandCom, EchoThenExit) {
    EXPECT_EQ(shell("ECHO HELLO\rEXIT\r"), 0);
    EXPECT_EQ(screen(5), (std::vector<std::string>{"C:\\>ECHO HELLO", "HELLO", "", "C:\\>EXIT", ""}));
    // Enter echoes as a bare CR and the interpreter then starts a new line with CR LF, hence CR CR
    // LF after each typed line. The empty line before the second prompt is the CR LF that precedes
    // a prompt after a command.
    EXPECT_EQ(host.console, "C:\\>ECHO HELLO\r\r\nHELLO\r\n\r\nC:\\>EXIT\r\r\n");
}

TEST_F(CommandCom, PromptFollowsTheCurrentDirectory) {
    fs::create_directories(root / "work" / "main");
    // The lone CR in the middle is an empty command: the next prompt follows on the very next row,
    // without the blank row that other commands leave.
    shell("cd work\\main\rcd\r\rcd ..\\nowhere\rcd..\rexit\r");
    EXPECT_EQ(screen(11), (std::vector<std::string>{
                              "C:\\>cd work\\main", "", "C:\\WORK\\MAIN>cd", "C:\\WORK\\MAIN", "",
                              "C:\\WORK\\MAIN>", "C:\\WORK\\MAIN>cd ..\\nowhere", "Invalid directory", "",
                              "C:\\WORK\\MAIN>cd..", ""}));
    EXPECT_EQ(screen_row(11), "C:\\WORK>exit");
}

TEST_F(CommandCom, ProgramsRunByNameWithTheirTail) {
    boot();
    std::vector<std::string> tails;
    register_program(*m, "HELLO.EXE", [&](Machine& mm, Cpu& cpu) {
        uint8_t n = mm.memory().read8(linear(cpu.ds, 0x80));
        // The count at offset 80h leaves out the CR that ends the tail, so one byte more is
        // copied. For "hello one two" the count is 8 and nine bytes are taken, from the leading
        // space to the CR.
        std::string t(size_t(n) + 1, ' ');
        mm.memory().copy_out(linear(cpu.ds, 0x81), t.data(), n + 1u);
        tails.push_back(t);
        Cpu c = with_path(ah(0x09), "hi from hello\r\n$");
        mm.interrupt(0x21, c);
        Cpu e = ah(0x4C, 3);
        mm.interrupt(0x21, e);
    });
    // A slash ends the program name just as a space does, and it stays in the tail: HELLO.EXE/x
    // passes "/x" with no space before it.
    shell("hello one two\rHELLO.EXE/x\rnothing\rexit\r");
    EXPECT_EQ(tails, (std::vector<std::string>{" one two\r", "/x\r"}));
    EXPECT_EQ(screen(9), (std::vector<std::string>{"C:\\>hello one two", "hi from hello", "", "C:\\>HELLO.EXE/x",
                                                   "hi from hello", "", "C:\\>nothing", "Bad command or file name",
                                                   ""}));
}

TEST_F(CommandCom, SlashCRunsOneLineAndEnds) {
    boot();
    register_program(*m, "CODE.COM", [&](Machine& mm, Cpu&) {
        Cpu e = ah(0x4C, 4);
        mm.interrupt(0x21, e);
    });
    EXPECT_EQ(shell("", " /C ECHO one line"), 0);
    EXPECT_EQ(host.console, "one line\r\n");
    // With /C the interpreter hands on the exit code of the program it ran, here the 4 that
    // CODE.COM passes to int 21h function 4Ch.
    EXPECT_EQ(shell("", " /c code"), 4);
}

TEST_F(CommandCom, DirListsTheDirectory) {
    put_file("readme.txt", "12345");
    fs::create_directories(root / "sub");
    shell("dir\rexit\r");
    std::string out = host.console;
    EXPECT_NE(out.find(" Directory of C:\\\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("README   TXT         5 "), std::string::npos) << out;
    EXPECT_NE(out.find("SUB          <DIR>     "), std::string::npos) << out;
    // The directory counts as an entry but adds no bytes: README.TXT and SUB make 2, with 5 bytes
    // from the file alone.
    EXPECT_NE(out.find("        2 file(s)          5 bytes\r\n"), std::string::npos) << out;

    // /W: the names only, a directory in brackets, five to a line in columns of 16, then the summary.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d"}) put_file(name, "1");
    host.console.clear();
    shell("dir /w\rexit\r");
    out = host.console;
    // The first empty line after the heading ends it. Adding 4 skips that CR LF CR LF, so the
    // listing starts at the first name.
    const std::string listing = out.substr(out.find("\r\n\r\n", out.find("Directory of")) + 4);
    // Cutting before " file(s)" keeps the count: five files and SUB make 6. The fifth name on a
    // row is not padded.
    EXPECT_EQ(listing.substr(0, listing.find(" file(s)")),
              "A.TXT           B.TXT           C.TXT           D               README.TXT\r\n"
              "[SUB]\r\n"
              "        6")
        << out;
}

TEST_F(CommandCom, CtrlCAtThePromptCancelsTheLine) {
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // \x03e would be the single character 3Eh.
    EXPECT_EQ(shell("ech\x03" "exit\r"), 0);
    EXPECT_EQ(screen(4), (std::vector<std::string>{"C:\\>ech^C", "", "C:\\>exit", ""}));
}

}  // namespace
}  // namespace pc::dos::test

namespace pc::dos::test {
namespace {

TEST_F(CommandCom, CriticalErrorPromptAsksForTheAnswer) {
    put_file("data.txt", "x");
    config.faults = {{FaultSpec::Kind::not_ready, 'C', 1}};
    // The r right after the first CR answers the error prompt and needs no Enter. The retry
    // succeeds and prints x, and the second type command meets no error.
    shell("type data.txt\rrtype data.txt\rexit\r");
    // data.txt has no line end, so the CR LF before the prompt only finishes the row with x and no
    // blank row appears.
    EXPECT_EQ(screen(8), (std::vector<std::string>{"C:\\>type data.txt", "", "Not ready reading drive C",
                                                   "Abort, Retry, Ignore, Fail?r", "x", "C:\\>type data.txt", "x",
                                                   "C:\\>exit"}));
}

TEST_F(CommandCom, ResidentProgramIdlesAtThePrompt) {
    boot();
    std::vector<int> indos_at_idle;
    register_program(*m, "TSR.COM", [&](Machine& mm, Cpu& cpu) {
        FarAddress previous = mm.vector(0x28);
        // The routine sits at offset 100h of the program's own segment. The 20h paragraphs kept
        // below are 200h bytes, so that address stays inside the resident block.
        mm.add_routine({cpu.ds, 0x100}, "TSR idle", [&, previous](Machine& m2, Cpu& c) {
            indos_at_idle.push_back(m2.memory().read8(linear(kDataSegment, 0x0121)));
            m2.far_call(previous, c);
        });
        Cpu v = with_path(ah(0x25, 0x28), "");
        // DS:DX must hold the handler's address for function 25h, so these lines replace whatever
        // with_path put there.
        v.ds = cpu.ds;
        v.dx = 0x100;
        mm.interrupt(0x21, v);
        Cpu keep = ah(0x31, 0);
        keep.dx = 0x20;
        mm.interrupt(0x21, keep);
    });
    shell("tsr\rexit\r");
    ASSERT_EQ(resident_programs(*m).size(), 1u);
    EXPECT_EQ(indos_at_idle, (std::vector<int>{1, 1, 1, 1, 1}));  // one call for each key of "exit\r"
    EXPECT_EQ(screen_row(1), "");
    EXPECT_EQ(screen_row(2), "C:\\>exit");
}

}  // namespace
}  // namespace pc::dos::test

namespace pc::dos::test {
namespace {

TEST_F(CommandCom, SetChangesTheEnvironmentProgramsReceive) {
    config.environment = {{"PATH", "C:\\DOS"}};
    boot();
    std::string seen;
    register_program(*m, "SHOWENV.COM", [&](Machine& mm, Cpu& cpu) {
        uint16_t env = mm.memory().read16(linear(cpu.ds, 0x2C));
        // Each string ends in a zero byte and an empty string ends the list.
        // COMSPEC=C:\COMMAND.COM has 22 characters, so the next entry is read at offset 23.
        for (uint16_t off = 0;;) {
            std::string e = mm.memory().read_string(linear(env, off));
            if (e.empty()) break;
            seen += e + ";";
            off = uint16_t(off + e.size() + 1);
        }
    });
    // An empty value removes the variable, so PATH is missing from what the program sees. Names
    // are stored in upper case, and a name without an equals sign is a syntax error.
    shell("set helppath=C:\\HELP\rset path=\rshowenv\rset x\rexit\r");
    EXPECT_EQ(seen, "COMSPEC=C:\\COMMAND.COM;HELPPATH=C:\\HELP;");
    EXPECT_NE(host.console.find("set x\r\r\nSyntax error\r\n"), std::string::npos) << host.console;
}

}  // namespace
}  // namespace pc::dos::test

namespace pc::dos::test {
namespace {

// The interpreter copies the environment DOS gave it into a block of its own, as much as fits: one
// that fills that block to its last byte still leaves the next block's header whole, so that EXIT
// frees its memory (it once wrote the end of the environment one byte past the block).
TEST_F(CommandCom, AnEnvironmentThatFillsItsBlockLeavesTheNextOneWhole) {
    constexpr size_t kBlock = 1024;
    for (size_t fill = kBlock - 64; fill < kBlock; ++fill) {
        m.reset();
        config.environment = {{"F1", std::string(250, 'x')}, {"F2", std::string(250, 'x')},
                              {"F3", std::string(250, 'x')}, {"F4", std::string(fill - 3 * 254 - 4, 'x')}};
        int status = -1;
        EXPECT_NO_THROW(status = shell("EXIT\r")) << fill;
        EXPECT_EQ(status, 0) << fill;
    }
}

}  // namespace
}  // namespace pc::dos::test

namespace pc::dos::test {
namespace {

// A host environment of several kilobytes (a dircolors LS_COLORS alone is 1.7 KB) still gives the
// prompt and its programs HELPPATH, PATH and COMSPEC; a value longer than a DOS program reads is left
// out, the others are all kept, and SET still has room.
TEST_F(CommandCom, ALargeHostEnvironmentKeepsHelppathPathAndComspec) {
    config.environment = {{"LS_COLORS", std::string(1700, 'c')}};
    for (int i = 0; i < 12; ++i) config.environment.emplace_back("VAR" + std::to_string(i), std::string(200, 'v'));
    config.environment.emplace_back("HELPPATH", "C:\\HELP");
    config.environment.emplace_back("PATH", "C:\\DOS");
    boot();
    std::string seen;
    register_program(*m, "SHOWENV.COM", [&](Machine& mm, Cpu& cpu) {
        uint16_t env = mm.memory().read16(linear(cpu.ds, 0x2C));
        for (uint16_t off = 0;;) {
            std::string e = mm.memory().read_string(linear(env, off));
            if (e.empty()) break;
            seen += e.substr(0, e.find('=')) + ";";
            off = uint16_t(off + e.size() + 1);
        }
    });
    shell("set added=1\rshowenv\rexit\r");
    std::string expected = "COMSPEC;HELPPATH;PATH;";
    for (int i = 0; i < 12; ++i) expected += "VAR" + std::to_string(i) + ";";
    EXPECT_EQ(seen, expected + "ADDED;");
    EXPECT_EQ(host.console.find("Out of environment space"), std::string::npos) << host.console;
}

}  // namespace
}  // namespace pc::dos::test
