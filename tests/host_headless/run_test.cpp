// Whole headless runs through run_headless: a small program of the test's own on the booted PC
// (keys read with int 16h, text printed with int 21h), the dumps, the exit statuses, and the
// stand-in COMMAND.COM's ECHO and EXIT.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/headless.h"
#include "host/options.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kStringOffset = 0x0100;  // in the program's PSP segment, past the PSP

// Prints `text` with int 21h 09h from the program's own memory.
void print(pc::Machine& m, pc::Cpu& cpu, const std::string& text) {
    // Function 09h prints up to the first '$', so text that itself contains one would be cut
    // short. Each call overwrites the previous string at the same offset.
    m.memory().write_string(pc::linear(cpu.ds, kStringOffset), text + "$", false);
    // The registers are set in a copy, so the caller's cpu keeps the ds that later calls still
    // need.
    pc::Cpu c = cpu;
    c.ax = 0x0900;
    c.dx = kStringOffset;
    m.interrupt(0x21, c);
}

// The throw is reached only if the interrupt returns, and keeps the [[noreturn]] promise in that
// case.
[[noreturn]] void terminate(pc::Machine& m, pc::Cpu& cpu, uint8_t code) {
    pc::Cpu c = cpu;
    c.ax = uint16_t(0x4C00 | code);
    m.interrupt(0x21, c);
    throw std::logic_error("int 21h 4Ch returned");
}

// TEST.COM: prints its command tail in brackets, then each key's character as it reads it with
// int 16h; Esc ends it with the number of keys read as its exit code. "F" as the first argument makes
// it call a vector that points at nothing.
void test_program(pc::Machine& m, pc::Cpu& cpu) {
    // The PSP holds the tail's length at 80h and its text from 81h. The tail keeps its leading
    // space, so the arguments "one two" print as "[ one two]".
    uint8_t length = m.memory().read8(pc::linear(cpu.ds, 0x80));
    std::string tail;
    for (uint8_t i = 0; i < length; ++i) tail += char(m.memory().read8(pc::linear(cpu.ds, uint16_t(0x81 + i))));
    print(m, cpu, "[" + tail + "]\r\n");
    if (tail == " F") {
        // F1h is an interrupt number here, not the function key; the fault test looks for it in
        // the error message.
        m.set_vector(0xF1, {0x1234, 0x5678});
        pc::Cpu c;
        m.interrupt(0xF1, c);
    }
    int count = 0;
    for (;;) {
        pc::Cpu k;
        k.ax = 0x0000;
        m.interrupt(0x16, k);
        // Tested before the count goes up, so Esc itself is not counted. The cast keeps the low 8
        // bits: 256 keys would give exit code 0.
        if (k.al() == 0x1B) terminate(m, cpu, uint8_t(count));
        ++count;
        // A key without a character returns 0 in al; it is counted but prints nothing.
        if (k.al()) print(m, cpu, std::string(1, char(k.al())));
    }
}

void register_test_program(pc::Machine& m) { pc::dos::register_program(m, "TEST.COM", test_program, 0x100); }

struct RunResult {
    int status = 0;
    std::string out, err;
};

// Runs one headless session from command line words and collects its status and both streams. A
// parse error is only an EXPECT, because ASSERT cannot be used in a function that returns a value;
// the run then still goes ahead.
RunResult run(std::vector<std::string> args, const ProgramSetup& setup = register_test_program) {
    args.insert(args.begin(), "--headless");
    HostEnvironment env{{{"PATH", "/usr/bin"}}, fs::temp_directory_path().string()};
    ParsedOptions p = parse_host_options(args, env);
    EXPECT_TRUE(p.ok()) << p.error;
    std::ostringstream out, err;
    RunResult r;
    r.status = run_headless(p.options, setup, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct TempDir {
    // The process id keeps test processes running side by side apart. Two of these alive in one
    // process would share the directory, and the first destroyed would remove it for both.
    fs::path path = fs::temp_directory_path() / ("orvex-headless-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

TEST(HeadlessRun, TheProgramsExitCodeIsTheStatus) {
    // Five keys come before Esc (a, B, Pad7, ? and Space), hence status 5.
    RunResult r = run({"--program", "TEST.COM", "--keys", "a B Pad7 ? Space Esc", "--", "one", "two"});
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_EQ(r.out, "[ one two]\naB7? ");
    EXPECT_EQ(r.err, "");
}

TEST(HeadlessRun, RunningOutOfKeysEndsWithStatus3AndTheDumpsOfThatMoment) {
    TempDir dir;
    // The script has no Esc, so the program prints x and then waits for a key that never comes.
    RunResult r = run({"--program", "TEST.COM", "--keys", "x", "--screen", (dir.path / "s.txt").string(), "--attrs",
                 (dir.path / "a.txt").string(), "--state", (dir.path / "st.json").string()});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, "[]\nx");
    std::string screen = read_file(dir.path / "s.txt");
    std::istringstream lines(screen);
    std::string first;
    std::getline(lines, first);
    // A screen row is padded to the full 80 columns: two brackets and 78 spaces.
    EXPECT_EQ(first, "[]" + std::string(78, ' '));
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25);
    std::string attrs = read_file(dir.path / "a.txt");
    EXPECT_EQ(attrs.substr(0, 4), "0707");
    std::string state = read_file(dir.path / "st.json");
    EXPECT_NE(state.find("\"exit_code\": null"), std::string::npos) << state;
    EXPECT_NE(state.find("\"input_ran_out\": true"), std::string::npos) << state;
    // Positions count from 0: "[]" and its line end lead to row 1, and x moves the cursor to
    // column 1. The comma in the pattern stops 1 from matching 10 or 12.
    EXPECT_NE(state.find("\"cursor_row\": 1,"), std::string::npos) << state;
    EXPECT_NE(state.find("\"cursor_column\": 1,"), std::string::npos) << state;
    EXPECT_NE(state.find("\"adapter\": \"vga\""), std::string::npos) << state;
}

TEST(HeadlessRun, ScreenDumpToStandardOutputFollowsTheConsoleText) {
    RunResult r = run({"--program", "TEST.COM", "--rows", "43", "--keys", "x Esc", "--screen", "-"});
    EXPECT_EQ(r.status, 1) << r.err;
    // The program leaves the cursor after x with no line end, so a newline has to be added before
    // the dump.
    ASSERT_EQ(r.out.rfind("[]\nx\n[]", 0), 0u) << "the dump starts on a line of its own: " << r.out;
    // Skips the five characters "[]\nx\n" of console text, leaving only the dump with its 43 rows.
    std::string dump = r.out.substr(5);
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 43);
}

// CLOCK.COM: prints DOS's date and time (2Ah, 2Ch) each time a key is read, until Esc.
void clock_program(pc::Machine& m, pc::Cpu& cpu) {
    for (;;) {
        pc::Cpu d, t, k;
        d.ax = 0x2A00;
        m.interrupt(0x21, d);
        t.ax = 0x2C00;
        m.interrupt(0x21, t);
        char line[40];
        std::snprintf(line, sizeof line, "%04d-%02d-%02d %d %02d:%02d:%02d.%02d\r\n", d.cx, d.dh(), d.dl(), d.al(),
                      t.ch(), t.cl(), t.dh(), t.dl());
        print(m, cpu, line);
        k.ax = 0x0000;
        m.interrupt(0x16, k);
        if (k.al() == 0x1B) terminate(m, cpu, 0);
    }
}

// A headless run shows the same times each time it runs: DOS's clock starts at the fixed boot time
// (or the one given) and goes on with virtual time, whatever the host's clock says.
TEST(HeadlessRun, DosTimesAreTheSameInEveryRunOfAScript) {
    const ProgramSetup setup = [](pc::Machine& m) { pc::dos::register_program(m, "CLOCK.COM", clock_program, 0x100); };
    const std::vector<std::string> script = {"--program", "CLOCK.COM", "--keys", "x wait:20 y Esc"};
    const RunResult first = run(script, setup);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(run(script, setup).out, first.out);
    std::vector<std::string> lines;
    std::istringstream in(first.out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u) << first.out;
    EXPECT_EQ(lines[0].substr(0, 22), "1980-01-01 2 00:00:00.");
    EXPECT_EQ(lines[2].substr(0, 20), "1980-01-01 2 00:00:0") << "20 ticks later: " << lines[2];
    EXPECT_NE(lines[2], lines[1]);

    std::vector<std::string> given = script;
    given.insert(given.begin(), {"--boot-time", "2027-01-02T23:59:59"});
    const RunResult late = run(given, setup);
    EXPECT_EQ(late.out.substr(0, 22), "2027-01-02 6 23:59:59.") << late.out;
    EXPECT_NE(late.out.find("2027-01-03 0 00:00:00."), std::string::npos) << "the day after midnight: " << late.out;
}

TEST(HeadlessRun, AMachineFaultEndsWithStatus4AndItsMessage) {
    // No keys are needed, as the program makes the bad call before its first read.
    RunResult r = run({"--program", "TEST.COM", "--", "F"});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("int F1h"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(HeadlessRun, ADumpFileThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    // Had the program run, it would have printed "[]" and ended on Esc with status 0, so the empty
    // output tells the two cases apart.
    RunResult r = run({"--program", "TEST.COM", "--keys", "Esc", "--screen", "/no/such/dir/s.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "") << "the program did not run";
    EXPECT_NE(r.err.find("--screen /no/such/dir/s.txt"), std::string::npos) << r.err;
}

TEST(HeadlessRun, CommandComEchoesAndExits) {
    // Spaces separate tokens in the script, so the blank inside the typed command needs its own
    // Space token. The empty setup means TEST.COM is not registered for this run.
    RunResult r = run({"--program", "COMMAND.COM", "--keys", "text:ECHO Space text:HELLO Enter text:EXIT Enter", "--screen",
                 "-"},
                {});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> screen;
    for (std::string line; std::getline(lines, line);) screen.push_back(line);
    auto has = [&](const std::string& what) {
        for (const std::string& l : screen)
            if (l.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("ECHO HELLO")) << r.out;
    size_t hello = 0, prompts = 0;
    for (const std::string& l : screen) {
        // Only a line that begins with HELLO is the command's output; the typed line has ECHO in
        // front of it.
        if (l.rfind("HELLO", 0) == 0) ++hello;
        if (l.find('>') != std::string::npos) ++prompts;
    }
    // The output holds console text followed by the screen dump, so a line may appear in both; the
    // counts are therefore lower bounds.
    EXPECT_GE(hello, 1u) << r.out;
    EXPECT_GE(prompts, 2u) << "the prompt before and after: " << r.out;
}

}  // namespace
}  // namespace host
