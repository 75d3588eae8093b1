// The shell mode (/X): the engine resident over a child command interpreter, the PC's COMMAND.COM
// (--dos-shell) and LINUX.COM over /bin/sh, from the notices to the removal and the memory, vectors
// and environment as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "pc/dos/structures.h"
#include "tests/engine_resident/resident_fixture.h"

namespace orvex::test {
namespace {

const std::string kActiveTop = "\xE2\x95\x94" + [] {
    std::string s;
    for (int i = 0; i < 46; ++i) s += "\xE2\x95\x90";
    return s;
}() + "\xE2\x95\x97";
const std::string kRemovedTop = "\xE2\x95\x94" + [] {
    std::string s;
    for (int i = 0; i < 39; ++i) s += "\xE2\x95\x90";
    return s;
}() + "\xE2\x95\x97";
const std::string kActive = "\xE2\x95\x91 The RAM-resident Orvex Engine is now active. \xE2\x95\x91";
const std::string kRemoved = "\xE2\x95\x91 The Orvex Engine is removed from RAM. \xE2\x95\x91";
const std::string kManualLine = "Active hypertext manual: 'C:\\TEST.OX'.";
const std::string kKeysLine = "Use Alt-H or Alt-L to pop up.";
const std::string kExitLine = "Use DOS command EXIT to remove from memory.";

std::string slurp_source(const std::string& relative) {
    std::ifstream f(std::string(ORVEX_SOURCE_DIR) + "/" + relative);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

bool shows(const std::vector<std::string>& screen, const std::string& text) {
    for (const std::string& r : screen)
        if (trimmed(r) == text) return true;
    return false;
}
bool contains(const std::vector<std::string>& screen, const std::string& text) {
    for (const std::string& r : screen)
        if (r.find(text) != std::string::npos) return true;
    return false;
}

// The memory control blocks from the first: owner and size of each.
std::vector<std::pair<uint16_t, uint16_t>> memory_chain(pc::Machine& m) {
    std::vector<std::pair<uint16_t, uint16_t>> chain;
    for (uint16_t seg = pc::dos::kFirstMcb;;) {
        const auto& mcb = pc::dos::Mcb::at(m.memory(), seg);
        if (mcb.kind != pc::dos::Mcb::kMiddle && mcb.kind != pc::dos::Mcb::kLast) break;
        chain.emplace_back(uint16_t(mcb.owner), uint16_t(mcb.size));  // copies: the fields are not aligned
        if (mcb.kind == pc::dos::Mcb::kLast) break;
        seg = uint16_t(seg + mcb.size + 1);
    }
    return chain;
}

// Whether the engine that runs the shell has a pop-up up (busy while the shell runs).
bool engine_busy(pc::Machine& m) {
    for (uint16_t seg = pc::dos::kFirstMcb;;) {
        const auto& mcb = pc::dos::Mcb::at(m.memory(), seg);
        if (mcb.kind != pc::dos::Mcb::kMiddle && mcb.kind != pc::dos::Mcb::kLast) return false;
        if (mcb.owner == seg + 1 && std::string(mcb.name, strnlen(mcb.name, 8)) == "ORVEX") {
            const uint16_t ds = uint16_t(seg + 1 + startup::kPspParagraphs + startup::kCodeParagraphs);
            return Engine::record_at(m, ds).resident.state.busy == 1;
        }
        if (mcb.kind == pc::dos::Mcb::kLast) return false;
        seg = uint16_t(seg + mcb.size + 1);
    }
}

class ShellMode : public ::testing::Test {
protected:
    ResidentPc pc;
    std::vector<bool> up;  // at each look: a pop-up was up
    void SetUp() override {
        pc.install = "";
        setenv("XDG_RUNTIME_DIR", pc.root.c_str(), 1);
        pc.on_input_point = [this](pc::Machine& m, ResidentPc&) { up.push_back(engine_busy(m)); };
    }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
    int run_dos_shell(const std::string& tail, const std::string& keys, std::vector<std::string> extra = {}) {
        pc.host_options = {"--dos-shell"};
        pc.host_options.insert(pc.host_options.end(), extra.begin(), extra.end());
        return pc.run("ORVEX.EXE", tail, keys);
    }
};

TEST_F(ShellMode, OverCommandComTheNoticesFollowTheTail) {
    struct Case {
        std::string tail;
        bool three_lines, removed;
    };
    const Case cases[] = {
        {"/X", true, true}, {"/X=DOS", true, true}, {"/x=dos", true, true}, {"/X=DIR /W", false, true},
        {"/X /Q", false, false},
    };
    for (const Case& c : cases) {
        const bool interactive = c.tail != "/X=DIR /W";
        EXPECT_EQ(run_dos_shell(c.tail, interactive ? "text:EXIT Enter" : ""), 1) << c.tail << pc.fault;
        const bool quiet = c.tail == "/X /Q";
        EXPECT_EQ(shows(pc.screen, kActiveTop), !quiet) << c.tail;
        EXPECT_EQ(shows(pc.screen, kActive), !quiet) << c.tail;
        EXPECT_EQ(shows(pc.screen, kManualLine), c.three_lines) << c.tail;
        EXPECT_EQ(shows(pc.screen, kKeysLine), c.three_lines) << c.tail;
        EXPECT_EQ(shows(pc.screen, kExitLine), c.three_lines) << c.tail;
        EXPECT_EQ(shows(pc.screen, kRemovedTop), c.removed) << c.tail;
        EXPECT_EQ(shows(pc.screen, kRemoved), c.removed) << c.tail;
        EXPECT_TRUE(pc::dos::resident_programs(*pc.m).empty());
    }
    // DIR /W ran as the shell's one command: its wide listing shows the manual.
    run_dos_shell("/X=DIR /W", "");
    EXPECT_TRUE(contains(pc.screen, "TEST.OX")) << pc.screen[3];
}

TEST_F(ShellMode, ComspecFailures) {
    EXPECT_EQ(run_dos_shell("/X", "", {"--unset", "COMSPEC"}), 1);
    EXPECT_TRUE(shows(pc.screen, "Can't find COMSPEC= in environment (needed for /X)"));
    EXPECT_FALSE(shows(pc.screen, kActive));

    EXPECT_EQ(run_dos_shell("/X", "", {"--env", "COMSPEC=C:\\NOWHERE\\NONE.COM"}), 1);
    EXPECT_TRUE(shows(pc.screen, "Orvex Engine: Error during loading/installation."));
    EXPECT_TRUE(shows(pc.screen, "Popup Orvex is NOT active."));
    EXPECT_FALSE(shows(pc.screen, kRemoved));
    for (uint8_t v : {0x08, 0x09, 0x13, 0x25, 0x26, 0x28, 0x2F})
        EXPECT_EQ(pc.m->routine_name(pc.m->vector(v)).find("Orvex"), std::string::npos) << int(v);
}

TEST_F(ShellMode, ASecondStartInsideTheShellFindsTheEngine) {
    for (const char* again : {"/X", "/P"}) {
        EXPECT_EQ(run_dos_shell("/X", std::string("text:ORVEX Space text:") + again + " Enter text:EXIT Enter"), 1);
        EXPECT_TRUE(shows(pc.screen, "Orvex Engine is already installed.")) << again;
        EXPECT_EQ(pc.bells, 1) << again;
        pc.bells = 0;
        EXPECT_TRUE(shows(pc.screen, kRemoved)) << again;
    }
}

TEST_F(ShellMode, TheTriggerAtThePromptPopsUpAndTheEndGivesEverythingBack) {
    // A PC booted the same way, where nothing ran: memory and vectors as ORVEX.EXE found them.
    HeadlessSetup fresh = headless_setup("ORVEX.EXE", pc.root, {"--dos-shell"}, "");
    auto clean = host::make_machine(fresh.options, pc::ClockMode::headless);
    host::boot_machine(*clean);
    host::register_programs(*clean);

    // The first key ends the title screen's pause and is the shell's; Alt-H then comes at the prompt,
    // where DOS polls for a key before its idle call: the wait lets that call come first.
    EXPECT_EQ(run_dos_shell("/X", "text:REM Enter Alt-H wait:1 Esc text:SET Enter text:EXIT Enter", {"--env", "MARK=kept"}), 1);
    bool popped = false;
    for (size_t i = 0; i < pc.looks.size(); ++i) popped |= up[i] && pc.looks[i].waits;
    EXPECT_TRUE(popped);
    // The shell was given a whole copy of the engine's environment.
    EXPECT_TRUE(shows(pc.screen, "MARK=kept"));
    EXPECT_TRUE(shows(pc.screen, "COMSPEC=C:\\COMMAND.COM"));
    EXPECT_TRUE(shows(pc.screen, kRemoved));
    EXPECT_EQ(memory_chain(*pc.m), memory_chain(*clean));
    for (uint8_t v : {0x08, 0x09, 0x13, 0x16, 0x23, 0x24, 0x25, 0x26, 0x28, 0x2F})
        EXPECT_EQ(pc.m->vector(v), clean->vector(v)) << int(v);
}

// LINUX.COM as the shell: /bin/sh in the PC's screen, the viewer over it and its screen back.
class LinuxShellMode : public ShellMode {
protected:
    int run_linux(const std::string& tail, const std::string& keys) {
        pc.host_options = {"--env", "SHELL=/bin/sh", "--env", "PATH=/usr/bin:/bin", "--env", "PS1=$ "};
        return pc.run("ORVEX.EXE", tail, keys);
    }
};

TEST_F(LinuxShellMode, AltHOverTheShellAndItsScreenBackCellForCell) {
    EXPECT_EQ(run_linux("/X", "text:echo Space text:hello Enter Alt-H Esc text:exit Enter"), 1) << pc.fault;
    // The look at which Alt-H was given shows the shell; the one at which Esc was given the viewer;
    // the one after it the shell again, every cell as before.
    std::vector<const Look*> given;
    std::vector<bool> given_up;
    for (size_t i = 0; i < pc.looks.size(); ++i)
        if (pc.looks[i].waits) {
            given.push_back(&pc.looks[i]);
            given_up.push_back(up[i]);
        }
    const Look* before = nullptr;
    const Look* after = nullptr;
    for (size_t i = 0; i + 1 < given.size(); ++i)
        if (given_up[i + 1] && !given_up[i] && !before) before = given[i];
    for (size_t i = 1; i < given.size(); ++i)
        if (given_up[i - 1] && !given_up[i]) after = given[i];
    ASSERT_TRUE(before && after);
    EXPECT_TRUE(shows(before->screen, "hello"));
    EXPECT_EQ(before->screen, after->screen);
    EXPECT_TRUE(shows(pc.screen, kRemoved));
    EXPECT_TRUE(shows(pc.screen, "$ exit"));
}

TEST_F(LinuxShellMode, ResidentWithPTheShellIsTheCommandInterpreter) {
    pc.host_options = {"--env", "SHELL=/bin/sh", "--env", "PATH=/usr/bin:/bin", "--env", "PS1=$ "};
    pc.install = "/P /Q";
    EXPECT_EQ(pc.run("LINUX.COM", "", "text:echo Space text:resident Enter Alt-H"), host::kExitInputRanOut);
    EXPECT_TRUE(contains(pc.screen, "Main Menu")) << pc.screen[1];
    bool shell_seen = false;
    for (const Look& l : pc.looks) shell_seen |= shows(l.screen, "resident");
    EXPECT_TRUE(shell_seen);
}

TEST_F(LinuxShellMode, OneCommandAndTheEngineAlwaysEndsWithOne) {
    EXPECT_EQ(run_linux("/X=echo from-the-shell", ""), 1) << pc.fault;
    EXPECT_TRUE(shows(pc.screen, "from-the-shell"));
    EXPECT_TRUE(shows(pc.screen, kActive));
    EXPECT_FALSE(shows(pc.screen, kExitLine));
    EXPECT_TRUE(shows(pc.screen, kRemoved));
}

TEST_F(LinuxShellMode, AltLLooksUpTheWordAtThePrompt) {
    pc.put_source(slurp_source("manuals/shell.oxs"), "SHELL.OX");
    pc.host_options = {"--env", "SHELL=/bin/bash", "--env", "PATH=/usr/bin:/bin", "--env", "HOME=" + pc.root.string()};
    EXPECT_EQ(pc.run("ORVEX.EXE", "/X /M=C:\\SHELL", "text:tar Home Alt-L"), host::kExitInputRanOut) << pc.fault;
    EXPECT_TRUE(contains(pc.screen, "tar: make and unpack archives")) << pc.screen[1];
    bool page = false;
    for (const std::string& r : pc.screen) page |= r.find("archive") != std::string::npos;
    EXPECT_TRUE(page) << pc.screen[3];
}

}  // namespace
}  // namespace orvex::test
