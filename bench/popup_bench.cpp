// What a pop-up costs in host time: from the trigger's scan code to the viewer drawn and waiting for a
// key, and from F9 to the interrupted program's screen restored and the program waiting again. The
// resident engine (ORVEX /P /Q over the bundled SHELL.OX, or a generated manual) pops up over a
// program that waits in the BIOS for keys; each benchmark iteration runs 50 pop-ups (Alt-H, F9) and
// reports the mean of each leg in microseconds.
//
//   ORVEX_BUILD=build build/bench/bench_popup_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/boot.h"
#include "host/options.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "engine/engine.h"
#include "engine/startup/startup.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPopUps = 50;
constexpr uint8_t kAlt = 0x38, kH = 0x23, kF9 = 0x43, kEsc = 0x01, kBreak = 0x80;

// Drives the pop-ups from the input points: a trigger while the program waits, F9 once the viewer
// waits, and timings at each change.
class PopUpHost : public pc::HostPort {
public:
    double to_drawn_us = 0, to_restored_us = 0;
    int done = 0;

    void input_point(pc::Machine& m, pc::InputPoint point) override {
        const auto resident = pc::dos::resident_programs(m);
        if (resident.empty()) return;
        const uint16_t ds = uint16_t(resident[0].psp + orvex::startup::kPspParagraphs + orvex::startup::kCodeParagraphs);
        const bool up = orvex::Engine::record_at(m, ds).resident.state.busy == 1;
        // A wait (not a poll: the page-change effects poll) with nothing left in the keyboard: the
        // viewer, or the program, has drawn what it draws and wants a key.
        if (!m.keyboard_idle() || point != pc::InputPoint::halt) return;
        const Clock::time_point now = Clock::now();
        switch (phase_) {
        case Phase::program:
            if (up) return;
            if (done == kPopUps) {
                press(m, {kEsc, uint8_t(kEsc | kBreak)});
                phase_ = Phase::ending;
                return;
            }
            started_ = Clock::now();
            press(m, {kAlt, kH, uint8_t(kH | kBreak), uint8_t(kAlt | kBreak)});
            phase_ = Phase::popping_up;
            return;
        case Phase::popping_up:
            if (!up) return;
            to_drawn_us += std::chrono::duration<double, std::micro>(now - started_).count();
            started_ = Clock::now();
            press(m, {kF9, uint8_t(kF9 | kBreak)});
            phase_ = Phase::closing;
            return;
        case Phase::closing:
            if (up) return;
            to_restored_us += std::chrono::duration<double, std::micro>(now - started_).count();
            ++done;
            phase_ = Phase::program;
            return;
        case Phase::ending: return;
        }
    }

private:
    enum class Phase { program, popping_up, closing, ending };
    static void press(pc::Machine& m, std::initializer_list<uint8_t> codes) {
        for (uint8_t c : codes) m.key_scancode(c);
    }
    Phase phase_ = Phase::program;
    Clock::time_point started_;
};

// The program that is popped up over: it waits for keys through the BIOS until Esc.
void register_waiting_program(pc::Machine& m) {
    pc::dos::register_program(m, "WAIT.COM", [](pc::Machine& mm, pc::Cpu&) {
        for (;;) {
            pc::Cpu c;
            mm.interrupt(0x16, c);
            if (c.ax == 0x011B) return;
        }
    });
}

void BM_PopUp(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("orvex-popup-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const char* build = std::getenv("ORVEX_BUILD");
    const fs::path shell = fs::path(build ? build : ".") / "manuals" / "SHELL.OX";
    if (!fs::exists(shell)) {
        state.SkipWithError("SHELL.OX not found: set ORVEX_BUILD to the build directory");
        fs::remove_all(dir);
        return;
    }
    fs::copy_file(shell, dir / "SHELL.OX", fs::copy_options::overwrite_existing);
    host::ParsedOptions p = host::parse_host_options({"--headless", "--no-mouse", "--drive", "C=" + dir.string()},
                                                     host::HostEnvironment{{{"PATH", "C:\\"}}, dir.string()});
    double drawn = 0, restored = 0;
    int count = 0;
    for (auto _ : state) {
        PopUpHost host;
        std::unique_ptr<pc::Machine> m = host::make_machine(p.options, pc::ClockMode::headless);
        m->set_host(&host);
        host::boot_machine(*m);
        host::register_programs(*m);
        register_waiting_program(*m);
        pc::dos::run_program(*m, "ORVEX.EXE", " /P /Q");
        pc::dos::run_program(*m, "WAIT.COM", "");
        drawn += host.to_drawn_us;
        restored += host.to_restored_us;
        count += host.done;
    }
    state.counters["trigger_to_viewer_us"] = count ? drawn / count : 0;
    state.counters["f9_to_restored_us"] = count ? restored / count : 0;
    state.counters["popups"] = count;
    fs::remove_all(dir);
}
BENCHMARK(BM_PopUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
