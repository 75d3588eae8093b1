// The start of a whole headless run for tests that watch it with a host port of their own: the host
// options of `--headless --program NAME --drive C=ROOT` plus the test's extra options and key script,
// parsed as the orvex command parses them, and the run of the program to its end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/key_script.h"
#include "host/options.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace orvex::test {

struct HeadlessSetup {
    host::HostOptions options;
    std::vector<host::ScriptStep> steps;  // the key script
};

// A parse failure fails the test.
inline HeadlessSetup headless_setup(const std::string& program, const std::filesystem::path& root,
                                    const std::vector<std::string>& extra, const std::string& keys) {
    std::vector<std::string> args{"--headless", "--program", program, "--drive", "C=" + root.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!keys.empty()) args.insert(args.end(), {"--keys", keys});
    host::HostEnvironment env{{{"PATH", "C:\\"}}, root.string()};
    host::ParsedOptions p = host::parse_host_options(args, env);
    EXPECT_TRUE(p.ok()) << p.error;
    host::KeyScript script = host::parse_key_script(p.options.keys);
    EXPECT_TRUE(script.ok()) << script.error;
    return {std::move(p.options), std::move(script.steps)};
}

// Runs `program` on the booted machine and returns the run's exit status as the headless runner
// gives it: the program's exit code, 3 when the script ran out, 4 after a machine fault (whose
// message goes to `fault`).
inline int run_program_to_end(pc::Machine& m, const std::string& program, const std::string& tail, std::string& fault) {
    try {
        return pc::dos::run_program(m, program, tail);
    } catch (const pc::InputExhausted&) {
        return host::kExitInputRanOut;
    } catch (const pc::MachineFault& f) {
        fault = f.what();
        return host::kExitMachineFault;
    }
}

}  // namespace orvex::test
