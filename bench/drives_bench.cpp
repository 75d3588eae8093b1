// What the DOS view of host directories costs as directories grow: a find-first/find-next over a
// whole directory of N long host names (listed afresh each time, aliases and all), the listing alone,
// and DOS's start-up in a working directory whose parent holds N long names, which lists nothing.
// Each runs over N = 1,250 … 20,000; the first two report the fitted complexity, the start-up also
// runs beside an empty parent.
//
//   build/bench/bench_drives_bench [--benchmark_filter=FindFirst]
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "pc/dos/kernel.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kFewest = 1250, kMost = 20000;
constexpr uint16_t kBuf = 0x9000, kDtaOffset = 0x800;

// A temporary tree: root/parent holds `count` files with long names and the directory "work".
// Made once per count and removed when the program ends.
class Tree {
public:
    static const Tree& of(int64_t count) {
        static std::map<int64_t, std::unique_ptr<Tree>> trees;
        auto& t = trees[count];
        if (!t) t.reset(new Tree(count));
        return *t;
    }
    ~Tree() { fs::remove_all(root); }
    fs::path root;
    fs::path parent() const { return root / "parent"; }

private:
    explicit Tree(int64_t count) {
        char tmpl[] = "/tmp/orvex-bench-drives-XXXXXX";
        root = ::mkdtemp(tmpl);
        fs::create_directories(parent() / "work");
        char name[64];
        for (int64_t i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "a long host file name %06lld.text", static_cast<long long>(i));
            std::ofstream(parent() / name);
        }
    }
};

pc::MachineConfig config_for(const Tree& tree, const fs::path& cwd) {
    pc::MachineConfig c;
    c.drives = {{'C', tree.root.string()}};
    c.host_cwd = cwd.string();
    c.mouse = false;
    return c;
}

void BM_FindFirstNextOverDirectory(benchmark::State& state) {
    const Tree& tree = Tree::of(state.range(0));
    pc::Machine m(config_for(tree, tree.parent()));
    m.boot();
    pc::dos::Dos& dos = m.get<pc::dos::Dos>();
    m.memory().write_string(pc::linear(kBuf, 0), "*.*");
    pc::Cpu set_dta;
    set_dta.ax = 0x1A00;
    set_dta.ds = kBuf;
    set_dta.dx = kDtaOffset;
    m.interrupt(0x21, set_dta);
    int64_t found = 0;
    for (auto _ : state) {
        dos.drives.changed(tree.parent().string());  // as after the directory changed
        pc::Cpu c;
        c.ax = 0x4E00;
        c.cx = 0;
        c.ds = kBuf;
        c.dx = 0;
        for (m.interrupt(0x21, c); !c.carry(); m.interrupt(0x21, c)) {
            ++found;
            c = pc::Cpu();
            c.ax = 0x4F00;
        }
    }
    if (found != state.range(0) * int64_t(state.iterations())) state.SkipWithError("find-next missed names");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindFirstNextOverDirectory)->RangeMultiplier(2)->Range(kFewest, kMost)->Complexity()->Unit(benchmark::kMillisecond);

void BM_ListingWithAliases(benchmark::State& state) {
    const Tree& tree = Tree::of(state.range(0));
    pc::dos::Drives drives;
    drives.configure(config_for(tree, tree.root));
    for (auto _ : state) {
        drives.changed(tree.parent().string());
        benchmark::DoNotOptimize(drives.list(tree.parent().string()).size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListingWithAliases)->RangeMultiplier(2)->Range(kFewest, kMost)->Complexity()->Unit(benchmark::kMillisecond);

// DOS's drive set-up and master environment for a working directory beside N names: flat in N.
void BM_DosStartUpBesideNames(benchmark::State& state) {
    const Tree& tree = Tree::of(state.range(0));
    pc::MachineConfig c = config_for(tree, tree.parent() / "work");
    c.environment = {{"PATH", (tree.parent() / "work").string() + ":/usr/bin"},
                     {"HELPPATH", (tree.parent() / "work").string()}};
    for (auto _ : state) {
        pc::Machine m(c);
        m.boot();
        benchmark::DoNotOptimize(m.get<pc::dos::Dos>().drives.listings());
    }
}
BENCHMARK(BM_DosStartUpBesideNames)->Arg(0)->RangeMultiplier(2)->Range(kFewest, kMost)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
