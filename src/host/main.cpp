// Entry point of the orvex host program: parses the host options, then runs the virtual PC headless
// (headless.cpp) or in the terminal (terminal*.cpp).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "host/boot.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/terminal.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    host::ParsedOptions parsed = host::parse_host_options(args, host::current_host_environment());
    if (!parsed.ok()) {
        std::cerr << "orvex: " << parsed.error << "\n";
        return host::kExitHostOptionError;
    }
    const host::HostOptions& options = parsed.options;
    if (options.help) {
        std::cout << host::usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << host::version_text();
        return 0;
    }
    try {
        if (options.headless) return host::run_headless(options, host::register_programs, std::cout, std::cerr);
        return host::run_terminal(options);
    } catch (const std::exception& e) {
        std::cerr << "orvex: " << e.what() << "\n";
        return host::kExitMachineFault;
    }
}
