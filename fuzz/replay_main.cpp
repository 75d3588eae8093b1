// The replay program: every harness compiled into one ordinary program that runs each file of the
// checked-in corpus through its harness, so that the test suite proves the harnesses still build and
// that no input ever found to break a reader breaks it again.
//
//   fuzz_replay CORPUS_DIR [HARNESS...]       every file of CORPUS_DIR/<harness>/ for each harness
//   fuzz_replay --file HARNESS FILE...        the given files through one harness
//
// Each file runs in a child process of its own, so that a file that breaks a contract (an abort, a
// crash) is reported and the other files still run. At the end it prints how many files each harness
// ran and lists every file that failed; the exit status is 1 when one did. A harness without a corpus
// folder, or a corpus folder without a harness, is an error too: every harness has seeds.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine_pc.h"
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

// Runs `file` through the harness in a child process. Returns an empty string when it passed, or how
// it failed.
std::string run_file(HarnessFn fn, const std::filesystem::path& file) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) return std::string("cannot fork: ") + std::strerror(errno);
    if (child == 0) {
        const std::vector<uint8_t> bytes = read_file(file);
        fn(bytes.data(), bytes.size());
        std::exit(0);  // static destructors remove the harness's scratch directories
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    remove_scratch_directories(child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

// Runs every file and reports each failure; returns the number that failed.
int run_files(const std::string& name, HarnessFn fn, const std::vector<std::filesystem::path>& files,
              std::vector<std::string>& failures) {
    int failed = 0;
    for (const auto& f : files) {
        const std::string why = run_file(fn, f);
        if (why.empty()) continue;
        ++failed;
        failures.push_back(name + ": " + f.string() + ": " + why);
        std::fprintf(stderr, "FAILED %s\n", failures.back().c_str());
    }
    return failed;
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
    std::vector<std::string> failures;
    if (argc >= 4 && std::string(argv[1]) == "--file") {
        auto it = table.find(argv[2]);
        if (it == table.end()) {
            std::fprintf(stderr, "fuzz_replay: no harness %s\n", argv[2]);
            return 2;
        }
        fuzz::run_files(it->first, it->second, std::vector<fs::path>(argv + 3, argv + argc), failures);
        return failures.empty() ? 0 : 1;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_replay CORPUS_DIR [HARNESS...] | --file HARNESS FILE...\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<std::string> chosen(argv + 2, argv + argc);
    if (chosen.empty()) {
        for (const auto& [name, fn] : table) chosen.push_back(name);
        for (const auto& d : fs::directory_iterator(root))
            if (d.is_directory() && !table.count(d.path().filename().string()))
                failures.push_back("corpus folder " + d.path().string() + " has no harness");
    }
    for (const std::string& name : chosen) {
        auto it = table.find(name);
        if (it == table.end()) {
            failures.push_back("no harness " + name);
            continue;
        }
        const fs::path dir = root / name;
        if (!fs::is_directory(dir)) {
            failures.push_back("harness " + name + " has no corpus folder " + dir.string());
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& f : fs::directory_iterator(dir))
            if (f.is_regular_file()) files.push_back(f.path());
        std::sort(files.begin(), files.end());
        if (files.empty()) failures.push_back("the corpus of " + name + " is empty");
        const int failed = fuzz::run_files(name, it->second, files, failures);
        std::printf("%s: %zu files, %d failed\n", name.c_str(), files.size(), failed);
    }
    if (!failures.empty()) {
        std::printf("\n%zu failures:\n", failures.size());
        for (const std::string& f : failures) std::printf("  %s\n", f.c_str());
    }
    return failures.empty() ? 0 : 1;
}
