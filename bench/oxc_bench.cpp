// Speed of the manual compiler and dumper on a generated 2 MB source, and the size of compiled
// manuals against their plain text (the "ratio" counter: compiled file bytes / plain text bytes).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ox/compiler.h"
#include "ox/reader.h"
#include "ox/source_printer.h"

namespace {

// Prose from a small vocabulary, 400 topics of 75 lines with links and hilites: about 2 MB.
std::string generated_source() {
    static const char* const kWords[] = {
        "the",    "manual", "page",    "window", "link",   "press",    "Enter",  "to",     "follow", "a",
        "topic",  "viewer", "shows",   "every",  "line",   "of",       "text",   "with",   "its",    "colour",
        "keys",   "move",   "cursor",  "and",    "Esc",    "returns",  "back",   "from",   "index",  "word",
        "memory", "DOS",    "program", "file",   "copy",   "printer",  "screen", "option", "menu",   "resident",
    };
    // 400 topics of 75 lines make 30,000 lines of roughly 70 bytes, which is where the 2 MB comes
    // from.
    constexpr int kTopics = 400, kLines = 75;
    // A fixed seed gives the same text on every run, so timings and ratios can be compared between
    // builds.
    uint32_t seed = 42;
    // A linear congruential generator whose state wraps at 32 bits. The low eight bits are dropped
    // because they repeat in short cycles, which the % in the callers would expose. From seed 42
    // the first state is 1,083,814,273, returned as 4,233,649.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::string s = "@name Generated Benchmark Manual\n";
    for (int t = 0; t < kTopics; ++t) {
        s += "@topic t" + std::to_string(t) + " Topic number " + std::to_string(t) + "\n";
        for (int l = 0; l < kLines; ++l) {
            std::string line = " ";
            if (l % 9 == 0) line += "{See topic " + std::to_string(next() % kTopics) + "|t" + std::to_string(next() % kTopics) + "} ";
            if (l % 13 == 0) line += "{*note*} ";
            // Stops at the first word that reaches 66 characters, so a line of 65 plus "resident.
            // " gives 75, or 74 once the trailing blank is trimmed.
            while (line.size() < 66) {
                std::string w = kWords[next() % (sizeof kWords / sizeof kWords[0])];
                line += w + (next() % 11 == 0 ? ". " : " ");
            }
            while (line.back() == ' ') line.pop_back();
            s += line + "\n";
        }
    }
    return s;
}

// Built on the first call and then shared; both benchmarks call it before their timed loop, so
// generation is not measured.
const std::string& source() {
    static const std::string s = generated_source();
    return s;
}

void BM_CompileSource(benchmark::State& state) {
    const std::string& src = source();
    // Lives outside the loop because the checks and counters below read the last iteration's
    // result.
    ox::CompileResult r;
    for (auto _ : state) {
        r = ox::compile_source(src);
        benchmark::DoNotOptimize(r.bytes.data());
    }
    if (!r.ok()) state.SkipWithError(r.messages().c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
    state.counters["source_bytes"] = double(src.size());
    state.counters["file_bytes"] = double(r.stats.file_bytes);
    state.counters["ratio"] = double(r.stats.file_bytes) / double(r.stats.plain_text_bytes);
}
BENCHMARK(BM_CompileSource)->Unit(benchmark::kMillisecond);

void BM_ReadAndPrint(benchmark::State& state) {
    // Compiled once, untimed: the loop measures only reading and printing.
    const ox::CompileResult r = ox::compile_source(source());
    size_t printed = 0;
    for (auto _ : state) {
        ox::ReadResult rr = ox::read_database(r.bytes);
        std::string text = ox::print_source(rr.manual);
        printed = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // The rate counts compiled bytes read, not text printed, so it is not on the same scale as
    // BM_CompileSource's.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.bytes.size()));
    state.counters["printed_bytes"] = double(printed);
}
BENCHMARK(BM_ReadAndPrint)->Unit(benchmark::kMillisecond);

// One benchmark per bundled manual, reporting its compression ratio.
void register_manuals() {
#ifdef ORVEX_MANUALS_DIR
    // With an error code, a directory that cannot be opened yields no entries instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ORVEX_MANUALS_DIR, ec)) {
        if (entry.path().extension() != ".oxs") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The text is captured by value, since the benchmark runs from main after this loop's
        // string is gone.
        benchmark::RegisterBenchmark(("BM_Manual/" + entry.path().filename().string()).c_str(),
                                     [text](benchmark::State& state) {
                                         ox::CompileResult r;
                                         for (auto _ : state) r = ox::compile_source(text);
                                         if (!r.ok()) return state.SkipWithError("the manual does not compile");
                                         state.counters["plain_bytes"] = double(r.stats.plain_text_bytes);
                                         state.counters["file_bytes"] = double(r.stats.file_bytes);
                                         state.counters["ratio"] =
                                             double(r.stats.file_bytes) / double(r.stats.plain_text_bytes);
                                     })
            ->Unit(benchmark::kMillisecond);
    }
#endif
}

}  // namespace

// Written out in place of BENCHMARK_MAIN because the manuals are registered at run time, which
// must happen before the benchmarks are run.
int main(int argc, char** argv) {
    register_manuals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
