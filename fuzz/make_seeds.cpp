// Writes the seeds of the corpus that are made from the compiler's source form:
//
//   fuzz_make_seeds SEEDS_DIR CORPUS_DIR
//
// For each manual SEEDS_DIR/NAME.oxs: the compiled database as database/NAME.ox and
// ox_database/NAME.ox, a copy cut in the middle of its pages as database/NAME-cut.ox, the source
// itself as ox_source/NAME.oxs, and, for a manual with a topic 3, that topic's page record as
// page/NAME.rec (its first byte says narrow or wide, as the page harness reads it). The other
// harnesses' seeds are written by hand and checked in as they are.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ox/compiler.h"
#include "ox/manual.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kPageTopic = 3;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& p, const uint8_t* data, size_t size) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The offsets of every page record, from the header of a database the compiler wrote.
std::vector<uint32_t> topic_offsets(const std::vector<uint8_t>& b, bool& wide) {
    size_t at = 0;
    while (b[at] != ox::kEndMark) ++at;
    wide = b[at + 1] == ox::kFormatWide;
    at += 2;
    while (b[at] != 0) ++at;
    at += 1 + ox::kSetupSize;
    const uint8_t words = b[at++];
    for (uint8_t w = 0; w < words; ++w) {
        while (b[at] != 0) ++at;
        ++at;
    }
    size_t topics = b[at++];
    if (wide) topics |= size_t(b[at++]) << 8;
    std::vector<uint32_t> offsets;
    for (size_t t = 0; t < topics; ++t) offsets.push_back(read32(b, at + t * 4));
    return offsets;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_make_seeds SEEDS_DIR CORPUS_DIR\n");
        return 2;
    }
    const fs::path seeds = argv[1], corpus = argv[2];
    int failures = 0;
    for (const auto& entry : fs::directory_iterator(seeds)) {
        if (entry.path().extension() != ".oxs") continue;
        const std::string name = entry.path().stem().string();
        const std::string source = read_text(entry.path());
        const ox::CompileResult r = ox::compile_source(source);
        if (!r.ok()) {
            std::fprintf(stderr, "%s:\n%s", entry.path().string().c_str(), r.messages().c_str());
            ++failures;
            continue;
        }
        const std::vector<uint8_t>& b = r.bytes;
        write_bytes(corpus / "database" / (name + ".ox"), b.data(), b.size());
        write_bytes(corpus / "ox_database" / (name + ".ox"), b.data(), b.size());
        write_bytes(corpus / "ox_source" / (name + ".oxs"), reinterpret_cast<const uint8_t*>(source.data()), source.size());

        bool wide = false;
        const std::vector<uint32_t> offsets = topic_offsets(b, wide);
        const size_t cut = (offsets.back() + b.size()) / 2;
        write_bytes(corpus / "database" / (name + "-cut.ox"), b.data(), cut);
        if (offsets.size() > kPageTopic) {
            const uint32_t start = offsets[kPageTopic];
            const uint32_t end = offsets.size() > kPageTopic + 1 ? offsets[kPageTopic + 1] : uint32_t(b.size());
            std::vector<uint8_t> record{uint8_t(wide ? 1 : 0)};
            record.insert(record.end(), b.begin() + start, b.begin() + end);
            write_bytes(corpus / "page" / (name + ".rec"), record.data(), record.size());
        }
        std::printf("%s: %zu bytes, %zu topics\n", name.c_str(), b.size(), offsets.size());
    }
    return failures ? 1 : 0;
}
