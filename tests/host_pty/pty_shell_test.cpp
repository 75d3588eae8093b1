// LINUX.COM headless over real shells: what a typed command prints lands in video memory with its
// colours, a full-screen child comes and goes, the child's terminal follows the PC's rows, and the
// program's exit code is the child's. Each run waits for the child to go quiet before the next key,
// so nothing here sleeps for timing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/boot.h"
#include "host/dump.h"
#include "host/headless.h"
#include "host/key_script.h"
#include "host/options.h"
#include "host/pty_shell.h"
#include "host/script_host.h"
#include "pc/bios/bios.h"
#include "pc/dos/dos.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Runs the PTY shell program in a headless PC over real shells and judges it by its exit status
// and the final contents of video memory. The fixture gives each test a temporary directory that
// serves as working directory, home and socket location. Its run method parses the options and the
// key script, boots the machine, registers the program, applies any setup and runs it, then dumps
// the screen into an Outcome. A shell still waiting when the keys run out ends the run with
// kExitInputRanOut, which is the normal end for tests that never type exit.
struct Outcome {
    int status = -1;
    std::string screen, attrs;
    // Splits the dump at newlines and cuts trailing blanks, so that tests can compare rows without
    // padding; a blank row becomes an empty string but keeps its place.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        std::istringstream s(screen);
        for (std::string line; std::getline(s, line);) out.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        return out;
    }
    bool shows(const std::string& row_text) const {
        for (const std::string& r : rows())
            if (r == row_text) return true;
        return false;
    }
};

class PtyShellRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template has to be a writable array.
        char t[] = "/tmp/orvex-ptyshell-XXXXXX";
        dir = mkdtemp(t);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);  // the request socket goes here
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(dir);
    }

    // The temporary stream is closed at the end of its statement, so the file is complete and no
    // longer open for writing when the shell executes it. The execute permission is needed because
    // tests start the script by its path.
    void script(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << "#!/bin/sh\n" << text;
        fs::permissions(dir / name, fs::perms::owner_all);
    }

    // Runs LINUX.COM with `tail` and the key script over `shell`. `resize_after`: the PC's rows
    // become `rows` once that many script steps have been delivered.
    Outcome run(const std::string& shell, const std::string& tail, const std::string& keys, int resize_after = -1,
            int rows = 0, const std::function<void(pc::Machine&)>& setup = {}) {
        HostEnvironment env;
        env.cwd = dir.string();
        // PATH is inherited so that the shells find tools such as less, od and stty; getenv
        // returns null when it is unset, hence the fallback. The fixed prompt and locale keep the
        // screen the same from one machine to another.
        env.variables = {{"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"},
                         {"HOME", dir.string()}, {"SHELL", shell}, {"PS1", "$ "}, {"LANG", "C.UTF-8"}};
        std::vector<std::string> args = {"--headless", "--program", kPtyShellName};
        // The tail is split at white space without regard to quotes, so no argument in it can
        // contain a blank.
        std::istringstream words(tail);
        for (std::string w; words >> w;) args.push_back(w);
        ParsedOptions parsed = parse_host_options(args, env);
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        KeyScript ks = parse_key_script(keys);
        EXPECT_TRUE(ks.ok()) << ks.error;

        class ResizingHost : public ScriptHost {
        public:
            ResizingHost(std::vector<ScriptStep> steps, std::ostream& out, int after, int rows)
                : ScriptHost(std::move(steps), out), after_(after), rows_(rows) {}
            // The base class acts first, so delivered() already counts the step it has just handed
            // over. Setting after_ to -1 makes the change happen once. With a limit of 0 the
            // condition already holds at the first input point.
            void input_point(pc::Machine& m, pc::InputPoint p) override {
                ScriptHost::input_point(m, p);
                if (after_ >= 0 && int(delivered()) >= after_) {
                    after_ = -1;
                    pc::bios::set_text_rows(m, rows_);
                }
            }

        private:
            int after_, rows_;
        };
        std::ostringstream console;
        auto m = make_machine(parsed.options, pc::ClockMode::headless);
        ResizingHost host(std::move(ks.steps), console, resize_after, rows);
        m->set_host(&host);
        Outcome r;
        // The exception is caught here, and not left to the test, so that the screen can still be
        // dumped when the keys have run out.
        try {
            boot_machine(*m);
            register_pty_shell(*m);
            // Setup comes after the boot and before the program, so an interrupt vector it sets is
            // already in place when the program starts.
            if (setup) setup(*m);
            r.status = pc::dos::run_program(*m, parsed.options.program, parsed.options.tail);
        } catch (const pc::InputExhausted&) {
            r.status = kExitInputRanOut;
        }
        // Read after the run, so the dumps follow the number of rows the PC ended with.
        pc::bios::VideoState v = pc::bios::video_state(*m);
        r.screen = screen_dump(m->memory(), v);
        r.attrs = attrs_dump(m->memory(), v);
        return r;
    }
};

TEST_F(PtyShellRun, ATypedCommandsOutputIsOnTheScreenOverShAndBash) {
    for (const char* shell : {"/bin/sh", "/bin/bash"}) {
        // Blanks separate the steps of a key script, so a typed blank has to be written as the
        // Space key.
        Outcome r = run(shell, "", "text:echo Space text:hello Space text:world Enter");
        EXPECT_EQ(r.status, kExitInputRanOut) << shell;
        EXPECT_TRUE(r.shows("hello world")) << shell << "\n" << r.screen;
        // Typing exit ends the shell before the keys run out, so its own code comes back and not
        // kExitInputRanOut.
        Outcome done = run(shell, "", "text:exit Space text:4 Enter");
        EXPECT_EQ(done.status, 4) << shell;
    }
}

TEST_F(PtyShellRun, TheExitCodeIsTheChilds) {
    script("killed.sh", "kill -TERM $$\n");
    struct Case {
        std::string tail;
        int status;
    };
    // The commands are in capitals as a DOS user might type them, yet sh knows only the
    // small-letter forms, so a 3 from EXIT shows that the word was folded. A child ended by a
    // signal reports 128 plus its number: 143 for SIGTERM.
    const Case cases[] = {
        {"/c EXIT 3", 3}, {"/c TRUE", 0}, {"/c FALSE", 1}, {"/c NOSUCHCOMMAND", 127},
        {"/c " + (dir / "killed.sh").string(), 128 + 15},
    };
    for (const Case& c : cases) EXPECT_EQ(run("/bin/sh", c.tail, "").status, c.status) << c.tail;
}

TEST_F(PtyShellRun, OneCommandRunsThroughTheShellWithItsWordFoundOnPath) {
    std::ofstream(dir / "listed.txt") << "x\n";
    // The -1 option puts each name on a row of its own, which the whole-row comparison of shows()
    // depends on.
    Outcome r = run("/bin/bash", "/c LS -1 " + dir.string(), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.shows("listed.txt")) << r.screen;
}

TEST_F(PtyShellRun, ColoursAndGlyphsReachVideoMemory) {
    // The doubled backslashes leave octal escapes for the script's printf to turn into bytes;
    // \342\225\224 is the UTF-8 form of U+2554 and \342\226\210 that of U+2588.
    script("paint.sh", "printf '\\033[1;31mRED\\033[0m \\033[30;47mINV\\033[0m \\342\\225\\224\\342\\226\\210\\n'\n");
    Outcome r = run("/bin/bash", "/c " + (dir / "paint.sh").string(), "");
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.rows()[0], "RED INV \xE2\x95\x94\xE2\x96\x88");  // the dump is UTF-8 of code page 437
    std::istringstream attrs(r.attrs);
    std::string first;
    std::getline(attrs, first);
    // Two hex digits per cell, so 16 digits cover eight cells: RED in 0C, a blank in 07, INV in 70
    // and another blank in 07.
    EXPECT_EQ(first.substr(0, 16), "0C0C0C0770707007");
}

TEST_F(PtyShellRun, AFullScreenChildComesAndGoes) {
    std::ofstream f(dir / "lines.txt");
    for (int i = 1; i <= 100; ++i) f << "line " << i << "\n";
    // Closed before the first run, since less would otherwise miss lines still in the stream's
    // buffer.
    f.close();
    Outcome inside = run("/bin/bash", "", "text:echo Space text:before Enter text:less Space text:lines.txt Enter");
    EXPECT_TRUE(inside.shows("line 1")) << inside.screen;
    EXPECT_TRUE(inside.shows("line 24")) << inside.screen;
    EXPECT_FALSE(inside.shows("before"));
    Outcome paged = run("/bin/bash", "", "text:less Space text:lines.txt Enter Space");
    EXPECT_TRUE(paged.shows("line 30")) << paged.screen;
    Outcome after = run("/bin/bash", "", "text:echo Space text:before Enter text:less Space text:lines.txt Enter q");
    // Leaving less brings back the main screen, with the earlier output on it and nothing of the
    // file.
    EXPECT_TRUE(after.shows("before")) << after.screen;
    EXPECT_FALSE(after.shows("line 1")) << after.screen;
}

// A child that writes now and then while it works is not waiting for input, however long it has
// worked: the run (with nothing to type) ends when it does, with all it wrote on the screen.
TEST_F(PtyShellRun, AChildThatWritesWhileItWorksIsWaitedFor) {
    script("ticks.sh", "for i in 1 2 3 4 5 6; do echo tick $i; sleep 0.1; done\necho done\n");
    // The key script is empty, so taking one of the 0.1 second pauses for a wait for input would
    // end the run with kExitInputRanOut instead of 0.
    Outcome r = run("/bin/sh", "/c " + (dir / "ticks.sh").string(), "");
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(r.shows("tick 6")) << r.screen;
    EXPECT_TRUE(r.shows("done")) << r.screen;
}

TEST_F(PtyShellRun, TheChildsTerminalFollowsThePcsRows) {
    // The limit of 0 changes the rows at the first input point. stty prints rows, then columns, as
    // the child's terminal reports them.
    Outcome r = run("/bin/sh", "", "text:stty Space text:size Enter", 0, 43);
    EXPECT_TRUE(r.shows("43 80")) << r.screen;
    EXPECT_EQ(r.rows().size(), 43u);
}

TEST_F(PtyShellRun, AClickReachesAChildThatAskedForTheMouse) {
    // Raw mode lets dd receive the report without an Enter, and echo is off so that the report
    // does not also land on the screen. dd reads exactly nine bytes, the length of ESC [ < 0 ; 6 ;
    // 3 M. The click at column 5, row 2 is reported counting from one, as 6;3.
    script("mouse.sh",
           "printf '\\033[?1000h\\033[?1006h'\nstty raw -echo\ns=$(dd bs=1 count=9 2>/dev/null)\nstty sane\n"
           "printf '\\033[?1000l'\nprintf '%s' \"$s\" | od -An -c | tr -d ' \\n'; echo\n");
    Outcome r = run("/bin/sh", "/c " + (dir / "mouse.sh").string(), "click:5,2");
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.rows()[0], "033[<0;6;3M") << r.screen;  // od writes ESC as 033
}

// What the child reads, byte for byte: keys with the shift keys held when they were typed, text the
// PC keyboard cannot type and a paste, each in its place among the keys around it.
TEST_F(PtyShellRun, TheChildReadsKeysAndTextAsATerminalSendsThem) {
    struct Case {
        const char* keys;
        std::string expected;
    };
    const Case cases[] = {
        {"Shift-Up Shift-Del Ctrl-Shift-Right Shift-F1", "\x1b[1;2A\x1b[3;2~\x1b[1;6C\x1b[1;2P"},
        {"Alt-< Alt-? Alt-Shift-A Ctrl-Alt-A Alt-x", "\x1b<\x1b?\x1b" "A\x1b\x01\x1bx"},
        {"Ctrl-Space Ctrl-@ Alt-Space", std::string("\0\0\x1b ", 4)},
        {"type:rm\\s中文.txt\\sŁódź\\sø\\s€5\\sï", "rm 中文.txt Łódź ø €5 ï"},
        {"a type:中 b paste:x\\sy\\rz F1", "a中b\x1b[200~x y\rz\x1b[201~\x1bOP"},
        // A closing bracket inside a paste does not end it.
        {"paste:a\\e[201~b", "\x1b[200~ab\x1b[201~"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "read.bin";
        fs::remove(file);
        run("/bin/sh", std::string("/c ") + TTY_PROBE + " record " + file.string() + " bracketed", c.keys);
        std::ifstream in(file, std::ios::binary);
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got, c.expected) << c.keys;
    }
}

TEST_F(PtyShellRun, CtrlCInterruptsTheChild) {
    Outcome r = run("/bin/sh", "", "text:cat Enter text:abc Enter Ctrl-C text:echo Space text:after Enter");
    EXPECT_TRUE(r.shows("abc")) << r.screen;
    // If cat were still running it would repeat the typed line as "echo after"; a row holding only
    // "after" means the shell ran it.
    EXPECT_TRUE(r.shows("after")) << r.screen;
}

// A stand-in for the resident engine's multiplex handler: it answers the presence check with the
// keys of /K=30,31,4 and records each request with what its pointers show at the time of the call.
struct FakeEngine {
    struct Call {
        uint8_t function = 0;
        std::string text, manual;
        uint16_t dx = 0, number = 0, window = 0;
    };
    std::vector<Call> calls;
    int report_asks = 0;

    static std::string string_at(pc::Memory& mem, pc::FarAddress a) {
        std::string s;
        for (uint32_t at = a.linear(); mem.read8(at) && s.size() < 100; ++at) s.push_back(char(mem.read8(at)));
        return s;
    }
    void install(pc::Machine& m) {
        constexpr pc::FarAddress kHandler{0xC000, 0x0100};
        m.add_routine(kHandler, "test engine int 2Fh", [this](pc::Machine& mm, pc::Cpu& c) {
            if (c.ah() != 0xEE) return;
            if (c.al() == 0x06) {  // an engine that reports nothing: the client is told "taken" at once
                ++report_asks;
                c.ax = 0x0001;
                return;
            }
            pc::Memory& mem = mm.memory();
            Call call;
            call.function = c.al();
            call.dx = c.dx;
            if (c.al() == 0x01) call.text = string_at(mem, {c.ds, c.dx});
            if (c.al() == 0x03) {
                uint32_t b = pc::linear(c.ds, c.dx);
                call.manual = string_at(mem, mem.read_far(b));
                pc::FarAddress topic = mem.read_far(b + 4);
                if (!topic.is_null()) call.text = string_at(mem, topic);
                call.number = mem.read16(b + 8);
                call.window = mem.read16(b + 10);
            }
            calls.push_back(call);
            if (c.al() == 0x00) {
                c.ax = 0x00FF;
                c.bx = 30;
                c.cx = 31;
                c.dx = 4;
            } else {
                c.ax = c.al() <= 0x05 ? 0x0000 : 0x0001;
            }
        });
        m.set_vector(0x2F, kHandler);
    }
};

TEST_F(PtyShellRun, RequestsFromTheShellBecomeMultiplexCallsOfTheForegroundProgram) {
    const std::string orvex = std::string(ORVEX_BUILD_DIR) + "/orvex";
    script("ask.sh", "test -S \"$ORVEX_SOCKET\" || exit 9\n" + orvex + " --request check; echo check=$?\n" + orvex +
                         " --request topic grep\n" + orvex + " --request number 17\n" + orvex + " --request lookup\n" +
                         orvex + " --request resume\n" + orvex +
                         " --request manual SHELL --topic tar --window 1\n" + orvex +
                         " --request manual ../../etc/passwd; echo refused=$?\n");
    FakeEngine engine;
    Outcome r = run("/bin/sh", "/c " + (dir / "ask.sh").string(), "", -1, 0, [&](pc::Machine& m) { engine.install(m); });
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(r.shows("Ctrl-A or Ctrl-S")) << r.screen;
    EXPECT_TRUE(r.shows("check=0")) << r.screen;
    EXPECT_TRUE(r.shows("refused=2")) << r.screen;
    ASSERT_EQ(engine.calls.size(), 6u);
    EXPECT_EQ(engine.report_asks, 5);  // before every request but the check
    EXPECT_EQ(engine.calls[0].function, 0x00);
    EXPECT_EQ(engine.calls[1].function, 0x01);
    EXPECT_EQ(engine.calls[1].text, "grep");
    EXPECT_EQ(engine.calls[2].function, 0x02);
    EXPECT_EQ(engine.calls[2].dx, 17);
    EXPECT_EQ(engine.calls[3].function, 0x04);
    EXPECT_EQ(engine.calls[4].function, 0x05);
    EXPECT_EQ(engine.calls[5].function, 0x03);
    EXPECT_EQ(engine.calls[5].manual, "SHELL");
    EXPECT_EQ(engine.calls[5].text, "tar");
    EXPECT_EQ(engine.calls[5].window, 1);
    EXPECT_TRUE(fs::is_empty(dir / "orvex"));  // the socket went with the program
}

// A socket directory that is not the user's own (here a file in its place, as another user could
// make /tmp/orvex-UID first) leaves LINUX.COM without a socket, and it says so before the shell starts.
TEST_F(PtyShellRun, NoRequestSocketIsSaid) {
    std::ofstream(dir / "orvex") << "not a directory";
    Outcome r = run("/bin/sh", "/c echo started", "");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screen.find("LINUX.COM: no request socket, orvex --request cannot reach this engine: "),
              std::string::npos) << r.screen;
    EXPECT_TRUE(r.shows("started")) << r.screen;
}

TEST_F(PtyShellRun, WithoutAnEngineARequestSaysSo) {
    const std::string orvex = std::string(ORVEX_BUILD_DIR) + "/orvex";
    script("ask.sh", orvex + " --request topic grep; echo status=$?\n");
    Outcome r = run("/bin/sh", "/c " + (dir / "ask.sh").string(), "");
    EXPECT_TRUE(r.shows("orvex: no engine is resident in that PC")) << r.screen;
    // Status 1 means that the request was valid but no engine took it; a refused argument gives 2,
    // as in the test above.
    EXPECT_TRUE(r.shows("status=1")) << r.screen;
}

}  // namespace
}  // namespace host
