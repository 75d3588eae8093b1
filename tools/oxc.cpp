// oxc: compiles a manual's source form (.oxs) into a .OX database.
//
//   oxc [--werror] [--stats] [-o OUT.OX] SOURCE.oxs
//
// Messages go to stderr as "file.oxs:12: ...". Nothing is written when there are errors, and the
// exit code is then 1. --stats prints the sizes and the ratio of compiled bytes to plain text.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "index/update.h"
#include "ox/compiler.h"

namespace {

// Reads one source file whole into memory, passes the text to ox::compile_source and writes the
// returned bytes once the result reports success. main parses the options first, then runs these
// steps in order, and a step that fails ends the program before the next. Exit code 2 means a
// mistake on the command line, 1 a failure to read, compile or write.
constexpr const char* kUsage =
    "usage: oxc [--werror] [--stats] [-o OUTPUT.OX] SOURCE.oxs\n"
    "Compiles a manual in source form into an Orvex database.\n"
    "  -o FILE    write the database to FILE (default: SOURCE with the extension .OX)\n"
    "  --werror   treat warnings as errors\n"
    "  --stats    print sizes and the compression ratio\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// The whole file; false with the system's reason in `error` when it cannot be read.
bool read_file(const std::string& path, std::string& text, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    // A directory opens but its read fails (EISDIR).
    bool ok = !std::ferror(f);
    // The reason is taken before fclose, which may itself change errno.
    if (!ok) error = std::strerror(errno);
    std::fclose(f);
    return ok;
}

// Only a dot after the last slash starts an extension: "a/b.oxs" gives "a/b.OX", while in
// "v1.2/guide" the dot belongs to the directory and the result is "v1.2/guide.OX".
std::string default_output(const std::string& src) {
    std::string out = src;
    size_t slash = out.find_last_of('/');
    size_t dot = out.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) out.erase(dot);
    return out + ".OX";
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output;
    bool werror = false, stats = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--version") {
            std::cout << "oxc " << ORVEX_VERSION << "\n";
            return 0;
        } else if (a == "--werror") {
            werror = true;
        } else if (a == "--stats") {
            stats = true;
        } else if (a == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            std::cerr << "oxc: unknown option " << a << "\n" << kUsage;
            return 2;
        } else if (input.empty()) {
            input = a;
        } else {
            std::cerr << "oxc: one source file only\n" << kUsage;
            return 2;
        }
    }
    if (input.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::string text, error;
    if (!read_file(input, text, error)) {
        std::cerr << "oxc: cannot read " << input << ": " << error << "\n";
        return 1;
    }
    ox::CompileOptions options;
    options.file_name = input;
    options.werror = werror;
    ox::CompileResult r = ox::compile_source(text, options);
    std::cerr << r.messages();
    if (!r.ok()) return 1;
    if (output.empty()) output = default_output(input);
    errno = 0;
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(r.bytes.data()), std::streamsize(r.bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "oxc: cannot write " << output << ": " << std::strerror(errno ? errno : EIO) << "\n";
        std::remove(output.c_str());
        return 1;
    }
    // The search index beside the manual; a manual left out of it is still found, by reading it.
    for (const std::string& problem : oxindex::update_index({output})) std::cerr << "oxc: warning: " << problem << "\n";
    if (stats) {
        const auto& s = r.stats;
        std::printf("%s: %zu topics, %s, dictionary of %zu words\n", output.c_str(), s.topics,
                    s.wide ? "wide" : "narrow", s.dictionary_words);
        std::printf("header %zu bytes, largest page %zu bytes, file %zu bytes\n", s.header_bytes,
                    s.largest_page_bytes, s.file_bytes);
        std::printf("plain text %zu bytes, compiled/plain %.3f\n", s.plain_text_bytes,
                    s.plain_text_bytes ? double(s.file_bytes) / double(s.plain_text_bytes) : 0.0);
    }
    return 0;
}
