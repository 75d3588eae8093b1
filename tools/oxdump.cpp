// oxdump: prints a .OX database in the source form that oxc compiles.
//
//   oxdump [--plain] FILE.OX
//
// The source goes to stdout. A damaged file is refused with a message on stderr and exit code 1; so is
// a manual's source form given in place of a database, with a message saying so.
// --plain leaves out the dictionary and format byte, so that oxc chooses them afresh.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "ox/reader.h"
#include "ox/source_printer.h"

namespace {

constexpr const char* kUsage =
    "usage: oxdump [--plain] FILE.OX\n"
    "Prints an Orvex database in the source form that oxc compiles.\n"
    "  --plain   leave out the dictionary and format byte (oxc then chooses them)\n"
    "  --help    show this text\n"
    "  --version show the version\n";

// The whole file; false with the system's reason in `error` when it cannot be read.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    uint8_t buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    // A directory opens but its read fails (EISDIR).
    bool ok = !std::ferror(f);
    if (!ok) error = std::strerror(errno);
    std::fclose(f);
    return ok;
}

// Source text rather than a database: after an optional UTF-8 byte order mark and blank lines, the
// first line is a directive ("@name", "@topic", a "@#" comment ...), and there is no end mark (1Ah),
// which every database has.
bool looks_like_source(const std::vector<uint8_t>& bytes) {
    constexpr uint8_t kEndMark = 0x1A;
    for (uint8_t b : bytes)
        if (b == kEndMark) return false;
    size_t i = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    while (i < bytes.size() && (bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    if (i + 1 >= bytes.size() || bytes[i] != '@') return false;
    uint8_t next = bytes[i + 1];
    return next == '#' || (next >= 'a' && next <= 'z');
}

}  // namespace

int main(int argc, char** argv) {
    std::string input;
    bool plain = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--version") {
            std::cout << "oxdump " << ORVEX_VERSION << "\n";
            return 0;
        } else if (a == "--plain") {
            plain = true;
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "oxdump: unknown option " << a << "\n" << kUsage;
            return 2;
        } else if (input.empty()) {
            input = a;
        } else {
            std::cerr << "oxdump: one database file only\n" << kUsage;
            return 2;
        }
    }
    if (input.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_file(input, bytes, error)) {
        std::cerr << "oxdump: cannot read " << input << ": " << error << "\n";
        return 1;
    }
    ox::ReadResult r = ox::read_database(bytes);
    if (!r.ok && looks_like_source(bytes)) {
        std::cerr << "oxdump: " << input << " is a manual's source text, not a database; compile it with: oxc "
                  << input << "\n";
        return 1;
    }
    if (!r.ok) {
        std::cerr << "oxdump: " << input << ": damaged database: " << r.error << "\n";
        return 1;
    }
    for (const std::string& note : r.notes) std::cerr << "oxdump: " << input << ": note: " << note << "\n";
    ox::PrintOptions options;
    options.layout = !plain;
    std::cout << ox::print_source(r.manual, options);
    return std::cout ? 0 : 1;
}
