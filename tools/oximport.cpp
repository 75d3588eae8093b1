// oximport: converts the documentation already on the machine into .OX manuals.
//
//   oximport man [SECTION...] [PAGE...] [-o DIR] [--jobs N] [--replace] [--via-man] [--quiet]
//   oximport info FILE.info[.gz]... [-o DIR] [--quiet]
//   oximport index [DIR...]
//
// Manuals are written through the compiler's own writer into the user's manual directory (or DIR),
// replacing what an earlier run of the same kind wrote there and nothing else. Progress goes to
// standard error, then a summary of what was converted, written and left out.
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "import/info.h"
#include "index/update.h"
#include "import/man.h"
#include "import/output.h"
#include "import/summary.h"

namespace {

// Command-line front end that turns one argument list into a call for one of three modes. main
// takes the first argument as the mode, collects the options and plain arguments of all modes in a
// single pass, settles the output directory and only then dispatches. The man mode goes straight
// to oximport::run_man, while run_info and index_directories loop over their arguments here and
// report on standard error. Both carry on after a bad item and return 0 or 1, which becomes the
// exit code; 2 is main's own answer to a malformed command line.
constexpr const char* kUsage =
    "usage: oximport man [SECTION...] [PAGE...] [-o DIR] [--jobs N] [--replace] [--via-man]\n"
    "                    [--time-limit N] [--quiet]\n"
    "       oximport info FILE.info[.gz]... [-o DIR] [--quiet]\n"
    "       oximport index [DIR...]\n"
    "Converts man pages or info manuals into Orvex manuals (.OX).\n"
    "  man        the installed man pages of the given sections (all sections when none is given),\n"
    "             or only the named pages, formatted at 78 columns, added to what earlier runs\n"
    "             into the same directory converted. MANPATH, when set, says where the pages are.\n"
    "  info       an info manual, with its split parts\n"
    "  index      the search index beside the manuals of each DIR (default: the library) written\n"
    "             again from every manual there\n"
    "  -o DIR     write the manuals into DIR (default: $XDG_DATA_HOME/orvex/library,\n"
    "             or ~/.local/share/orvex/library, which orvex searches after your own manuals)\n"
    "  --jobs N   format with N processes at once (default: every core)\n"
    "  --replace  convert only the sections and pages given, not those of earlier runs too\n"
    "  --via-man  format every page with man(1) itself rather than with groff directly\n"
    "  --time-limit N  seconds of processor time one page may take to format (default 30);\n"
    "             a page that takes longer, or prints more than 64 MB, is skipped and named\n"
    "  --quiet    no progress, only the summary and errors\n"
    "A run replaces the manuals that an earlier run of the same kind wrote into the directory\n"
    "(keeping a saved setup) and leaves every other file alone.\n";

// Converts and writes each file on its own, so a failure costs only that file. The status is
// sticky: with three files of which the second fails, the first and third are still written and
// the result is 1.
int run_info(const std::vector<std::string>& files, const std::string& dir) {
    int status = 0;
    for (const std::string& file : files) {
        oximport::InfoResult r = oximport::convert_info(file);
        if (!r.ok) {
            std::fprintf(stderr, "oximport: %s\n", r.error.c_str());
            status = 1;
            continue;
        }
        // Counted here because r.manual is moved into the output list just below and can't be
        // relied on for its topics afterwards.
        const size_t topics = r.manual.manual.topics.size();
        std::vector<oximport::OutputManual> out;
        out.push_back(std::move(r.manual));
        // The label includes the document's name, so info files of different documents are passed
        // on under different labels.
        const oximport::WriteOutcome w = oximport::write_manuals(dir, "info manual " + r.document, std::move(out));
        std::fprintf(stderr,
                     "oximport: %s: %zu nodes, %zu topics, %zu index entries, %zu links (%zu of them into other manuals; "
                     "%zu references to manuals not found left as text)\n",
                     file.c_str(), r.nodes, topics, r.index_entries, r.references, r.cross_manual_references,
                     r.outside_references);
        oximport::print_tally_summary(r.tally);
        oximport::print_write_outcome(w);
        // Writing nothing counts as failure even when no error was reported.
        if (!w.errors.empty() || w.written.empty()) status = 1;
    }
    return status;
}

}  // namespace

// oximport index: the search index of each directory written again from every manual in it (the
// tools write it whenever they write a manual; this is for manuals made before, or copied in).
int index_directories(const std::vector<std::string>& dirs) {
    // Gathers the manuals of all directories first, so that the index is updated by one call with
    // the full list.
    std::vector<std::string> files;
    for (const std::string& d : dirs) {
        std::error_code ec;
        // Lists the directory's direct entries, not its subdirectories. With the error_code form a
        // directory that can't be opened gives an empty range instead of an exception, and the
        // remaining directories are still visited.
        for (const auto& entry : std::filesystem::directory_iterator(d, ec)) {
            std::string ext = entry.path().extension().string();
            // Uppercasing lets ".ox" and ".Ox" match too. The cast is needed because toupper is
            // undefined for negative values other than EOF, which a non-ASCII byte becomes where
            // char is signed.
            for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
            // Follows symbolic links, so a link to a manual is taken, while a directory named like
            // one is not.
            if (ext == ".OX" && entry.is_regular_file(ec)) files.push_back(entry.path().string());
        }
        if (ec) std::fprintf(stderr, "oximport: cannot read %s: %s\n", d.c_str(), ec.message().c_str());
    }
    const std::vector<std::string> problems = oxindex::update_index(files);
    for (const std::string& p : problems) std::fprintf(stderr, "oximport: %s\n", p.c_str());
    std::fprintf(stderr, "oximport: %zu manuals recorded in the search index\n", files.size());
    return problems.empty() ? 0 : 1;
}

int main(int argc, char** argv) {
    // A formatter that ends before it has read its page must not end the converter.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "--help" || mode == "-h") {
        std::cout << kUsage;
        return 0;
    }
    // Stays empty during parsing to mean that no directory was given; the default is filled in
    // after the loop.
    std::string dir;
    oximport::ManOptions man_options;
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-o" || a == "--output") {
            if (i + 1 >= argc) {
                std::cerr << "oximport: -o needs a directory\n";
                return 2;
            }
            dir = argv[++i];
        } else if (a == "--quiet" || a == "-q") {
            man_options.quiet = true;
        } else if (a == "--replace" && mode == "man") {
            // This option and the others tested with the mode are accepted for man only. Elsewhere
            // the test fails and they fall through to the unknown-option branch, which exits with
            // 2.
            man_options.replace = true;
        } else if (a == "--via-man" && mode == "man") {
            man_options.formatter = oximport::Formatter::man;
        } else if (a == "--time-limit" && mode == "man") {
            // The bounds test must come first, as it keeps atoi off a missing argument. atoi gives
            // 0 for text that doesn't start with a number, so "abc", "0" and "-5" are all refused
            // here.
            if (i + 1 >= argc || std::atoi(argv[i + 1]) <= 0) {
                std::cerr << "oximport: --time-limit needs a positive number of seconds\n";
                return 2;
            }
            man_options.limits.cpu_seconds = unsigned(std::atoi(argv[++i]));
            // Elapsed time needs its own limit because a process that sleeps or waits uses no
            // processor time. A value of 45 gives 45 processor seconds and 90 elapsed. Doubling
            // can't overflow: the largest int, 2147483647, becomes 4294967294, which still fits a
            // 32-bit unsigned.
            man_options.limits.wall_seconds = 2 * man_options.limits.cpu_seconds;
        } else if (a == "--jobs" || a == "-j") {
            if (i + 1 >= argc || std::atoi(argv[i + 1]) <= 0) {
                std::cerr << "oximport: --jobs needs a positive number\n";
                return 2;
            }
            man_options.jobs = unsigned(std::atoi(argv[++i]));
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is not an option, because of the size test, and is kept as a plain
            // argument.
            std::cerr << "oximport: unknown option " << a << "\n" << kUsage;
            return 2;
        } else {
            // What these mean depends on the mode: sections and pages, info files, or directories
            // to index.
            args.push_back(a);
        }
    }
    if (dir.empty()) dir = oximport::default_library_directory();
    if (mode == "info") {
        if (args.empty()) {
            std::cerr << "oximport: info needs a file\n" << kUsage;
            return 2;
        }
        return run_info(args, dir);
    }
    if (mode == "man") return oximport::run_man(args, dir, man_options);
    // Directories named as plain arguments take precedence; dir, from -o or the default, is used
    // only when there are none.
    if (mode == "index") return index_directories(args.empty() ? std::vector<std::string>{dir} : args);
    std::cerr << "oximport: unknown mode " << mode << " (man or info)\n" << kUsage;
    return 2;
}
