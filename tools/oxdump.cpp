// oxdump: prints a .OX database in the source form that oxc compiles.
//
//   oxdump [--plain] FILE.OX
//
// The source goes to stdout. A damaged file is refused with a message on stderr and exit code 1.
// --plain leaves out the dictionary and format byte, so that oxc chooses them afresh.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "ox/reader.h"
#include "ox/source_printer.h"

namespace {

constexpr const char* kUsage =
    "usage: oxdump [--plain] FILE.OX\n"
    "Prints an Orvex database in the source form that oxc compiles.\n"
    "  --plain   leave out the dictionary and format byte (oxc then chooses them)\n"
    "  --help    show this text\n";

}  // namespace

int main(int argc, char** argv) {
    std::string input;
    bool plain = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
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
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << "oxdump: cannot read " << input << "\n";
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ox::ReadResult r = ox::read_database(bytes);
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
