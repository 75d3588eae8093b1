// The resident engine on a headless PC: ORVEX.EXE made resident first (with the install tail the test
// chooses), then a program of the test's own, or the PC's COMMAND.COM, run under the key script, with
// a look at every input point: whether a pop-up is up, the interrupt it runs inside, and the screen.
//
// APP.COM, the test program, takes one word of its command tail: READ (fills the screen with a known
// picture, puts the cursor on an optional word and records every key it reads through int 16h until
// Esc), INDOS (one DOS call during which the trigger arrives, then computes without DOS for three
// ticks), COMPUTE (computes for twenty ticks, polling a port), DISK (a BIOS disk call that takes
// time), MODE n (sets video mode n, then READ).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/boot.h"
#include "host/dump.h"
#include "host/headless.h"
#include "host/script_host.h"
#include "ox/compiler.h"
#include "pc/bda.h"
#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "pc/dos/structures.h"
#include "pc/machine.h"
#include "engine/engine.h"
#include "engine/startup/startup.h"
#include "tests/engine_runs/manuals.h"
#include "tests/support/headless_setup.h"

namespace orvex::test {

namespace fs = std::filesystem;

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// What an input point saw.
struct Look {
    bool popped_up = false;            // busy was 1
    bool waits = false;                // the script gave its next key here: what is drawn is complete
    std::vector<uint8_t> vectors;      // the interrupt activations, outermost first
    std::vector<std::string> screen;   // the characters, one UTF-8 line per row
};

class ResidentPc {
public:
    fs::path root;
    std::vector<std::string> host_options;  // such as {"--rows", "50"}
    std::string install = "/P /Q";          // the resident copy's command line; empty: none
    std::function<void(pc::Machine&, ResidentPc&)> on_input_point;

    int status = 0;
    std::string fault;
    std::vector<Look> looks;
    std::vector<std::string> screen, attrs;
    std::vector<uint16_t> app_keys;  // what APP.COM read through int 16h
    int bells = 0;
    std::unique_ptr<pc::Machine> m;

    ResidentPc() {
        static int serial = 0;
        root = fs::temp_directory_path() / ("orvex-resident-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(root);
        fs::create_directories(root);
        put_source(garden_source());
    }
    ~ResidentPc() { fs::remove_all(root); }
    ResidentPc(const ResidentPc&) = delete;
    ResidentPc& operator=(const ResidentPc&) = delete;

    void put_source(const std::string& source, const std::string& name = "TEST.OX") {
        ox::CompileResult r = ox::compile_source(source);
        ASSERT_TRUE(r.ok()) << r.messages();
        std::ofstream f(root / name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(r.bytes.data()), std::streamsize(r.bytes.size()));
    }

    // Installs the resident copy, then runs `program` with `tail` under `keys`. Returns the headless
    // status: the exit code, 3 when the script ran out, 4 after a machine fault.
    int run(const std::string& program, const std::string& tail, const std::string& keys) {
        HeadlessSetup setup = headless_setup(program, root, host_options, keys);
        std::ostringstream out;
        Watcher watcher(std::move(setup.steps), out, *this);
        m = host::make_machine(setup.options, pc::ClockMode::headless);
        m->set_host(&watcher);
        host::boot_machine(*m);
        host::register_programs(*m);
        register_app(*m);
        looks.clear();
        if (!install.empty()) {
            status = run_program_to_end(*m, "ORVEX.EXE", " " + install, fault);
            if (!fault.empty()) {
                ADD_FAILURE() << fault;
                return status;
            }
            EXPECT_EQ(pc::dos::resident_programs(*m).size(), 1u);
        }
        status = run_program_to_end(*m, program, tail.empty() ? "" : " " + tail, fault);
        const pc::bios::VideoState video = pc::bios::video_state(*m);
        screen = lines_of(host::screen_dump(m->memory(), video));
        attrs = lines_of(host::attrs_dump(m->memory(), video));
        return status;
    }

    // The resident engine's data segment.
    DataSegment& segment() {
        const uint16_t psp = pc::dos::resident_programs(*m).at(0).psp;
        return Engine::record_at(*m, uint16_t(psp + startup::kPspParagraphs + startup::kCodeParagraphs));
    }
    resident::ResidentState& state() { return segment().resident.state; }

    // After every pop-up the kernel is idle again.
    void expect_idle() {
        EXPECT_EQ(segment().resident.popup_request, 0);
        EXPECT_EQ(state().popup_pending, 0);
        EXPECT_EQ(state().busy, 0);
    }

    // The looks taken while a pop-up was up and waited for a key.
    std::vector<Look> popup_looks() const {
        std::vector<Look> v;
        for (const Look& l : looks)
            if (l.popped_up && l.waits) v.push_back(l);
        return v;
    }

    static bool runs_inside(const Look& l, uint8_t vector) {
        return std::find(l.vectors.begin(), l.vectors.end(), vector) != l.vectors.end();
    }

    // The picture APP.COM READ draws: row r reads "APP ROW r" and a filler, in attribute 1Eh.
    static std::string app_row(int r) {
        std::string s = "APP ROW " + std::to_string(r) + " ";
        while (s.size() < 80) s += char('a' + (s.size() % 26));
        return s;
    }

private:
    class Watcher : public host::ScriptHost {
    public:
        Watcher(std::vector<host::ScriptStep> steps, std::ostream& out, ResidentPc& pc)
            : ScriptHost(std::move(steps), out), pc_(pc) {}
        void input_point(pc::Machine& m, pc::InputPoint point) override {
            Look l;
            if (!pc::dos::resident_programs(m).empty()) l.popped_up = pc_.state().busy == 1;
            for (const auto& f : m.interrupt_frames()) l.vectors.push_back(f.vector);
            l.screen = lines_of(host::screen_dump(m.memory(), pc::bios::video_state(m)));
            if (pc_.on_input_point) pc_.on_input_point(m, pc_);
            const size_t before = delivered();
            try {
                ScriptHost::input_point(m, point);
            } catch (...) {
                l.waits = true;  // the script ran out while this was shown
                pc_.looks.push_back(std::move(l));
                throw;
            }
            l.waits = delivered() > before;
            pc_.looks.push_back(std::move(l));
        }
        void bell(pc::Machine&) override { ++pc_.bells; }

    private:
        ResidentPc& pc_;
    };

    static void interrupt(pc::Machine& m, uint8_t n, pc::Cpu& c) { m.interrupt(n, c); }

    void register_app(pc::Machine& machine) {
        pc::dos::register_program(machine, "APP.COM", [this](pc::Machine& mm, pc::Cpu& cpu) {
            const pc::dos::Psp& p = pc::dos::Psp::at(mm.memory(), cpu.ds);
            std::istringstream words(std::string(p.tail, p.tail_length));
            std::string mode, arg;
            words >> mode >> arg;
            auto ticks = [&] { return mm.peek16(pc::kBdaSegment, pc::bda::timer_ticks); };
            auto compute = [&](uint16_t n, bool poll) {
                const uint16_t start = ticks();
                while (uint16_t(ticks() - start) < n)
                    if (poll) mm.idle();
            };
            if (mode == "INDOS") {
                pc::Cpu c;
                c.set_ah(0x0B);  // console status: the trigger comes while DOS polls
                interrupt(mm, 0x21, c);
                compute(3, false);
                return;
            }
            if (mode == "COMPUTE") {
                compute(20, true);
                return;
            }
            if (mode == "DISK") {
                pc::Cpu c;
                c.ax = 0x0201;  // read one sector of the diskette: no disk, a timeout
                c.cx = 0x0001;
                c.dx = 0x0000;
                interrupt(mm, 0x13, c);
                compute(3, false);
                return;
            }
            if (mode == "MODE") {
                pc::Cpu c;
                c.ax = uint16_t(std::stoi(arg));
                interrupt(mm, 0x10, c);
                arg.clear();
            } else {
                draw_app_screen(mm, arg);
            }
            for (;;) {
                pc::Cpu c;
                c.set_ah(0x00);
                interrupt(mm, 0x16, c);
                app_keys.push_back(c.ax);
                if (c.ax == 0x011B) return;  // Esc
            }
        });
    }

    // Rows of "APP ROW n" in attribute 1Eh on every row the BIOS reports, except row 5: blank but for
    // `word` at column 10, with the cursor on its third letter (on a blank without a word); and a
    // cursor shape of its own.
    static void draw_app_screen(pc::Machine& mm, const std::string& word) {
        const pc::bios::VideoState v = pc::bios::video_state(mm);
        for (int r = 0; r < v.rows; ++r) {
            std::string s = app_row(r);
            if (r == 5) s = std::string(80, ' ');
            if (r == 5 && !word.empty()) s.replace(10, word.size(), word);
            for (int c = 0; c < 80; ++c) {
                mm.memory().write8(pc::linear(0xB800, uint16_t((r * 80 + c) * 2)), uint8_t(s[size_t(c)]));
                mm.memory().write8(pc::linear(0xB800, uint16_t((r * 80 + c) * 2 + 1)), 0x1E);
            }
        }
        pc::Cpu pos;
        pos.ax = 0x0200;
        pos.dx = uint16_t((5 << 8) | 12);
        interrupt(mm, 0x10, pos);
        pc::Cpu shape;
        shape.ax = 0x0100;
        shape.cx = 0x0407;
        interrupt(mm, 0x10, shape);
    }
};

}  // namespace orvex::test
