// Entry point of the orvex host program: parses the host options, gives the PC its default HELPPATH,
// then runs the virtual PC headless (headless.cpp) or in the terminal (terminal*.cpp).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "host/boot.h"
#include "host/console_watch.h"
#include "host/headless.h"
#include "host/manual_check.h"
#include "host/manual_places.h"
#include "host/options.h"
#include "host/state_place.h"
#include "host/requests.h"
#include "host/search.h"
#include "host/terminal.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const host::HostEnvironment env = host::current_host_environment();
    host::ParsedOptions parsed = host::parse_host_options(args, env);
    if (!parsed.ok()) {
        std::cerr << "orvex: " << parsed.error << "\n";
        return host::kExitHostOptionError;
    }
    host::HostOptions& options = parsed.options;
    if (options.help) {
        std::cout << host::usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << host::version_text();
        return 0;
    }
    if (options.request) return host::run_request(*options.request, options.request_args, std::cout, std::cerr);
    for (const std::string& w : parsed.warnings) std::cerr << w << "\n";

    const host::ManualPlaces places = host::manual_places(env.variables, host::program_path());
    if (options.apropos) {
        // The manuals a run would find, without preparing the user's directory as a run does.
        std::string helppath = host::default_helppath(places);
        if (options.helppath_given) {
            helppath.clear();
            for (const auto& [name, value] : options.machine.environment)
                if (name == "HELPPATH") helppath = value;
        }
        return host::run_apropos(*options.apropos, host::manual_files(env.cwd, helppath), std::cout, std::cerr);
    }
    std::vector<std::string> warnings;
    const std::string helppath = host::apply_default_helppath(options, places, warnings);
    for (const std::string& w : warnings) std::cerr << w << "\n";
    host::give_state_directory(options, env.variables);
    options.machine.protected_dirs = host::installed_manual_dirs(places);

    host::ConsoleWatch watch(host::kNoManualsMessage, host::kFormatMessage);
    auto setup = [&](pc::Machine& m) {
        host::register_programs(m);
        watch.attach(m);
    };
    int status = 0;
    try {
        status = options.headless ? host::run_headless(options, setup, std::cout, std::cerr)
                                  : host::run_terminal(options, setup);
    } catch (const std::exception& e) {
        std::cerr << "orvex: " << e.what() << "\n";
        return host::kExitMachineFault;
    }
    // The engine names no file when it refuses a manual; the files and the reasons are said here.
    if (watch.seen()) {
        for (const std::string& line : host::passed_over_lines(host::manual_files(env.cwd, helppath)))
            std::cerr << line << "\n";
        std::cerr << host::no_manuals_hint(env.cwd, helppath, places) << "\n";
    }
    for (const std::string& path : watch.open_at_format_text()) std::cerr << host::damaged_line(path) << "\n";
    // The engine says "Error with disk or printer" in DOS terms; what the PC lacked is said here.
    if (watch.printer_missed())
        std::cerr << "orvex: the PC has no printer: run with --printer FILE to print into FILE\n";
    return status;
}
