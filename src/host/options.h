// The host options of the orvex program: the leading arguments that begin with "--". The rest of the
// command line is joined with single blanks into the DOS command tail, unchanged.
//
// parse_host_options (options.cpp) fills HostOptions completely, the PC's environment and working
// directory included, so that a front end only boots options.machine. docs/headless.md lists the
// options and the key-script grammar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/config.h"

namespace host {

struct HostOptions {
    bool headless = false;
    bool help = false;                       // --help or -h: print usage_text() and exit 0
    bool version = false;                    // --version: print version_text() and exit 0
    std::string keys;                        // --keys: the key script (headless), checked while parsing
    std::optional<std::string> screen_file;  // --screen FILE or "-"
    std::optional<std::string> attrs_file;   // --attrs FILE
    std::optional<std::string> state_file;   // --state FILE
    bool rows_given = false;                 // --rows was given (the terminal otherwise follows its height)
    // --boot-time: the PC's wall clock at power-on (pc::MachineConfig::boot_time). Without it a run in
    // the terminal starts from the host's local time and a headless run from pc::kDosEpoch.
    std::optional<int64_t> boot_time;
    std::string program = "ORVEX.EXE";       // --program NAME
    std::string tail;                        // the DOS command tail
    bool helppath_given = false;             // HELPPATH came from the host's environment, --env or --unset
    bool resume = false;                     // --resume: open where the last run left off
    pc::MachineConfig machine;               // adapter, rows, DOS version, drives, environment, devices
    std::optional<std::string> request;      // --request KIND: send a request to a running engine
    std::vector<std::string> request_args;   // the arguments after --request KIND
    std::optional<std::vector<std::string>> apropos;  // --apropos (-k) WORD...: list matching pages, no PC
    std::string search;                      // --search WORDS...: the viewer opens at their results page
};

// What the PC starts from on the host: the environment (NAME=VALUE pairs, in order) and the working
// directory. current_host_environment (boot.cpp) reads environ and getcwd.
struct HostEnvironment {
    std::vector<std::pair<std::string, std::string>> variables;
    std::string cwd;
};

struct ParsedOptions {
    HostOptions options;
    std::string error;  // empty when the options are good; otherwise one line naming what is wrong
    std::vector<std::string> warnings;  // lines for standard error about a command line that runs anyway
    bool ok() const { return error.empty(); }
};

// Parses the arguments after the program name. Host options end at the first argument that does not
// begin with "--" (or after a lone "--"); the rest form the command tail. "-h" is --help. A DOS
// argument that looks like a host option (it begins with "--" and no lone "--" came before it) is
// passed on unchanged, with a warning. Relative directories and
// files are made absolute against env.cwd.
ParsedOptions parse_host_options(const std::vector<std::string>& args, const HostEnvironment& env);

// The text --help prints, and the one line --version prints (both end in a newline).
std::string usage_text();
std::string version_text();

// The host's local time now, as the PC's calendar counts it (seconds since 1970, no time zone).
int64_t host_local_time();

// The longest command tail DOS can hold in a program segment prefix.
constexpr size_t kMaxCommandTail = 126;

}  // namespace host
