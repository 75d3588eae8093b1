// The replay program: every harness compiled into one ordinary program that runs each file of the
// checked-in corpus through its harness, so that the test suite proves the harnesses still build and
// that no input ever found to break a reader breaks it again.
//
//   fuzz_replay CORPUS_DIR [HARNESS...]       every file of CORPUS_DIR/<harness>/ for each harness
//   fuzz_replay --file HARNESS FILE...        the given files through one harness
//
// A broken contract aborts the program (the last line printed names the harness and the file);
// otherwise it prints how many files each harness ran and exits 0. A harness without a corpus
// folder, or a corpus folder without a harness, is an error: every harness has seeds.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace fuzz {

namespace {

std::map<std::string, HarnessFn>& harnesses() {
    static std::map<std::string, HarnessFn> table;
    return table;
}

std::vector<uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void run_file(const std::string& name, HarnessFn fn, const std::filesystem::path& file) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), file.string().c_str());
    std::fflush(stderr);
    const std::vector<uint8_t> bytes = read_file(file);
    fn(bytes.data(), bytes.size());
}

}  // namespace

bool register_harness(const char* name, HarnessFn fn) {
    harnesses()[name] = fn;
    return true;
}

}  // namespace fuzz

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    auto& table = fuzz::harnesses();
    if (argc >= 4 && std::string(argv[1]) == "--file") {
        auto it = table.find(argv[2]);
        if (it == table.end()) {
            std::fprintf(stderr, "fuzz_replay: no harness %s\n", argv[2]);
            return 2;
        }
        for (int i = 3; i < argc; ++i) fuzz::run_file(it->first, it->second, argv[i]);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_replay CORPUS_DIR [HARNESS...] | --file HARNESS FILE...\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<std::string> chosen(argv + 2, argv + argc);
    bool ok = true;
    if (chosen.empty()) {
        for (const auto& [name, fn] : table) chosen.push_back(name);
        for (const auto& d : fs::directory_iterator(root))
            if (d.is_directory() && !table.count(d.path().filename().string())) {
                std::fprintf(stderr, "fuzz_replay: corpus folder %s has no harness\n", d.path().string().c_str());
                ok = false;
            }
    }
    for (const std::string& name : chosen) {
        auto it = table.find(name);
        if (it == table.end()) {
            std::fprintf(stderr, "fuzz_replay: no harness %s\n", name.c_str());
            ok = false;
            continue;
        }
        const fs::path dir = root / name;
        if (!fs::is_directory(dir)) {
            std::fprintf(stderr, "fuzz_replay: harness %s has no corpus folder %s\n", name.c_str(), dir.string().c_str());
            ok = false;
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& f : fs::directory_iterator(dir))
            if (f.is_regular_file()) files.push_back(f.path());
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            std::fprintf(stderr, "fuzz_replay: the corpus of %s is empty\n", name.c_str());
            ok = false;
        }
        for (const fs::path& f : files) fuzz::run_file(name, it->second, f);
        std::printf("%s: %zu files\n", name.c_str(), files.size());
    }
    return ok ? 0 : 1;
}
