// The host option parser: the input is the orvex program's arguments, separated by NUL bytes. Either
// the parse names one problem on one line, or every field it filled is within what the options
// document: a command tail DOS can hold, 25 to 50 rows (25 on MDA and CGA), drive letters A-Z each
// once and mapped to an absolute directory, dump files absolute or "-", a key script that parses, a
// DOS version 2.0 to 9.99, faults with a count of 1 or more (or none: -1), and an environment with
// each name once. Host options end at the first argument that is not one, so the tail is the rest.
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "host/key_script.h"
#include "host/options.h"

namespace {

// A directory that exists on every host, for --drive values that should be accepted.
constexpr const char* kCwd = "/tmp";

std::vector<std::string> split_arguments(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(char(data[i]));
    }
    if (args.back().empty()) args.pop_back();
    return args;
}

void check_path(const std::optional<std::string>& file, const char* what) {
    if (!file) return;
    fuzz_require(*file == "-" || (!file->empty() && (*file)[0] == '/'), std::string(what) + " not absolute: " + *file);
}

}  // namespace

FUZZ_HARNESS(host_options) {
    const std::vector<std::string> args = split_arguments(data, size);
    const host::HostEnvironment env{{{"PATH", "/usr/bin:/bin"}, {"HOME", "/root"}}, kCwd};
    const host::ParsedOptions parsed = host::parse_host_options(args, env);
    if (!parsed.ok()) {
        fuzz_require(parsed.error.find('\n') == std::string::npos, "an error of more than one line: " + parsed.error);
        return 0;
    }
    const host::HostOptions& o = parsed.options;
    if (o.help || o.version) return 0;
    const pc::MachineConfig& mc = o.machine;

    // The tail is the arguments after the host options (and their values), joined with single blanks.
    bool tail_found = o.tail.empty();
    for (size_t first = 0; first < args.size() && !tail_found; ++first) {
        std::string joined;
        for (size_t j = first; j < args.size(); ++j) joined += (j > first ? " " : "") + args[j];
        tail_found = joined == o.tail;
    }
    fuzz_require(tail_found, "the tail is not the remaining arguments: \"" + o.tail + "\"");
    fuzz_require(o.tail.size() <= host::kMaxCommandTail, "a tail DOS cannot hold");

    fuzz_require(mc.rows >= 25 && mc.rows <= 50, "rows " + std::to_string(mc.rows));
    if (mc.adapter == pc::Adapter::mda || mc.adapter == pc::Adapter::cga)
        fuzz_require(!o.rows_given || mc.rows == 25, "more than 25 rows on MDA or CGA");
    fuzz_require(mc.dos_major >= 2 && mc.dos_major <= 9 && mc.dos_minor <= 99,
                 "DOS version " + std::to_string(mc.dos_major) + "." + std::to_string(mc.dos_minor));

    std::set<char> letters;
    for (const pc::DriveMapping& d : mc.drives) {
        fuzz_require(d.letter >= 'A' && d.letter <= 'Z', std::string("drive letter ") + d.letter);
        fuzz_require(letters.insert(d.letter).second, std::string("drive ") + d.letter + ": mapped twice");
        fuzz_require(!d.host_dir.empty() && d.host_dir[0] == '/', "drive directory not absolute: " + d.host_dir);
    }
    check_path(o.screen_file, "--screen");
    check_path(o.attrs_file, "--attrs");
    check_path(o.state_file, "--state");
    if (mc.printer_file) check_path(mc.printer_file, "--printer");

    if (!o.headless)
        fuzz_require(o.keys.empty() && !o.screen_file && !o.attrs_file && !o.state_file, "a headless option without --headless");
    fuzz_require(host::parse_key_script(o.keys).ok(), "a key script that does not parse: " + o.keys);

    for (const pc::FaultSpec& f : mc.faults) fuzz_require(f.count == -1 || f.count >= 1, "a fault count of " + std::to_string(f.count));

    std::set<std::string> names;
    for (const auto& [name, value] : mc.environment) {
        fuzz_require(!name.empty() && name.find('=') == std::string::npos, "a variable name \"" + name + "\"");
        fuzz_require(names.insert(name).second, "variable " + name + " twice");
    }
    fuzz_require(!o.program.empty() && o.program.find_first_of(" \t/\\:") == std::string::npos, "program " + o.program);
    return 0;
}
