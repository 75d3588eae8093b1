// What the viewer costs the engine: a page change (load_page, the zoom effect, draw_page) and one
// cursor move, on the index of the Shell Commands manual (build/manuals/SHELL.OX when it has been
// built, else a generated manual whose index holds 80 entries). Host time is what the benchmark
// measures; the virtual PC's time per iteration is reported as the counter virtual_us.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/database/discovery.h"
#include "engine/database/loader.h"
#include "engine/database/page_record.h"
#include "host/boot.h"
#include "host/options.h"
#include "pc/dos/dos.h"
#include "engine/services/arena.h"
#include "engine/engine.h"
#include "engine/services/keyboard.h"
#include "engine/startup/startup.h"
#include "engine/video/adapter.h"
#include "engine/video/effects.h"
#include "engine/viewer/cursor.h"
#include "engine/viewer/page_display.h"
#include "engine/viewer/window.h"

namespace {

namespace fs = std::filesystem;
using namespace orvex;

// A narrow database with no dictionary: topics 0 and 2 hold one line, topic 1 (the index) `entries`
// lines of one link each, to the Main Menu.
std::vector<uint8_t> generated_manual(int entries) {
    std::vector<uint8_t> b{0x1A, 0xFB};
    for (char c : std::string("Generated Index")) b.push_back(uint8_t(c));
    b.push_back(0);
    const uint8_t setup[20] = {0x07, 0x70, 0x0F, 0x70, 0x07, 0x0F, 0x01, 0, 0x1F, 0x70, 0x1E, 0x70, 0x17, 0x1B, 0x1A, 0};
    b.insert(b.end(), setup, setup + 20);
    b.push_back(0);  // no dictionary words
    b.push_back(3);
    const size_t table = b.size();
    b.resize(b.size() + 12);
    auto page = [&](int topic, const std::string& title, const std::vector<std::string>& lines, bool links) {
        const uint32_t at = uint32_t(b.size());
        for (int i = 0; i < 4; ++i) b[table + topic * 4 + i] = uint8_t(at >> (8 * i));
        b.push_back(0xFF);
        b.push_back(links ? uint8_t(lines.size()) : 0);
        if (links)
            for (size_t l = 0; l < lines.size(); ++l)
                b.insert(b.end(), {uint8_t(1), uint8_t(l), uint8_t(((l >> 8) << 6) | (lines[l].size() - 3)), uint8_t(2)});
        b.push_back(uint8_t(lines.size()));
        for (const std::string* s : {&title}) {
            b.insert(b.end(), s->begin(), s->end());
            b.push_back(0);
        }
        for (const std::string& s : lines) {
            b.insert(b.end(), s.begin(), s.end());
            b.push_back(0);
        }
    };
    page(0, "Title", {" Title page"}, false);
    std::vector<std::string> index;
    for (int i = 0; i < entries; ++i) index.push_back("  ENTRY" + std::to_string(100 + i));
    page(1, "Index", index, true);
    page(2, "Main Menu", {" Main menu"}, false);
    return b;
}

// Runs `body` inside a DOS program on a booted PC with the manual open and the window laid out.
void in_viewer(const std::function<void(Engine&)>& body) {
    const fs::path dir = fs::temp_directory_path() / ("orvex-viewer-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const char* build = std::getenv("ORVEX_BUILD");
    const fs::path shell = fs::path(build ? build : ".") / "manuals" / "SHELL.OX";
    if (fs::exists(shell)) {
        fs::copy_file(shell, dir / "SHELL.OX", fs::copy_options::overwrite_existing);
    } else {
        const std::vector<uint8_t> bytes = generated_manual(80);
        std::ofstream(dir / "INDEX.OX", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    host::ParsedOptions p = host::parse_host_options({"--headless", "--no-mouse", "--drive", "C=" + dir.string()},
                                                     host::HostEnvironment{{{"PATH", "C:\\"}}, dir.string()});
    // No input at all: the effects' delays poll and run their full length.
    pc::HostPort quiet;
    std::unique_ptr<pc::Machine> m = host::make_machine(p.options, pc::ClockMode::headless);
    m->set_host(&quiet);
    host::boot_machine(*m);
    pc::dos::register_program(*m, "BENCH.EXE", [&](pc::Machine& mm, pc::Cpu& cpu) {
        const uint16_t psp = cpu.ds;
        const uint16_t ds = uint16_t(psp + startup::kPspParagraphs + startup::kCodeParagraphs);
        new (mm.memory().data(pc::linear(ds, 0))) DataSegment();
        Engine e(mm, psp, uint16_t(psp + startup::kPspParagraphs), ds);
        services::setup_arenas(e, uint16_t(std::min<uint32_t>(uint32_t(mm.memory().read16(psp, 2) - ds), kMaxSegmentParagraphs)));
        e.g.services.env_segment = mm.memory().read16(psp, 0x2C);
        database::find_databases(e);
        database::open_database(e, 0);
        viewer::set_window_mode(e, viewer::kWindowFull);
        video::clear_screen(e, e.g.database.colours.text_attr);
        viewer::draw_frame(e);
        body(e);
        startup::terminate(e, 0);
    });
    pc::dos::run_program(*m, "BENCH.EXE", "");
    fs::remove_all(dir);
}

void BM_PageChangeToTheIndex(benchmark::State& state) {
    in_viewer([&](Engine& e) {
        const uint64_t start = e.m.now();
        for (auto _ : state) {
            database::load_page(e, 1);
            e.g.viewer.view.first_line = 0;
            const video::Rect link{1, 3, 12, 5};
            video::zoom_transition(e, link, e.g.video.text_window);
            viewer::draw_page(e);
        }
        state.counters["virtual_us"] = double(e.m.now() - start) / 1000.0 / double(state.iterations());
    });
}
BENCHMARK(BM_PageChangeToTheIndex)->Unit(benchmark::kMicrosecond);

// The same page change without the effect: what the host spends to load and draw a page.
void BM_PageChangeWithoutEffect(benchmark::State& state) {
    in_viewer([&](Engine& e) {
        const uint64_t start = e.m.now();
        for (auto _ : state) {
            database::load_page(e, 1);
            e.g.viewer.view.first_line = 0;
            viewer::draw_page(e);
        }
        state.counters["virtual_us"] = double(e.m.now() - start) / 1000.0 / double(state.iterations());
    });
}
BENCHMARK(BM_PageChangeWithoutEffect)->Unit(benchmark::kMicrosecond);

// Down from the first entry to the last and back up again: one link_below or link_above, the
// scroll it may cause, and the highlight moved as run_page moves it.
void BM_CursorMoveOnTheIndex(benchmark::State& state) {
    in_viewer([&](Engine& e) {
        database::load_page(e, 1);
        e.g.viewer.view.first_line = 0;
        viewer::draw_page(e);
        uint16_t cursor = viewer::first_visible_link(e);
        int16_t key = services::kKeyDown;
        const uint64_t start = e.m.now();
        for (auto _ : state) {
            const uint16_t before = cursor;
            cursor = viewer::move_cursor(e, key, cursor);
            if (cursor == before) key = key == services::kKeyDown ? services::kKeyUp : services::kKeyDown;
            benchmark::DoNotOptimize(cursor);
        }
        state.counters["virtual_us"] = double(e.m.now() - start) / 1000.0 / double(state.iterations());
    });
}
BENCHMARK(BM_CursorMoveOnTheIndex)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
