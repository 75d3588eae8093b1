// The headless run from options to exit status: output files opened first, the machine booted with
// the script as its host port, the program run until it ends, the script runs out or the machine
// faults, and the dumps written at that moment.
#include "host/headless.h"

#include <signal.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "host/boot.h"
#include "host/dump.h"
#include "host/key_script.h"
#include "host/requests.h"
#include "host/script_host.h"
#include "pc/bios/bios.h"
#include "pc/dos/dos.h"

namespace host {

namespace {

// A dump destination: standard output for "-", otherwise a file truncated when opened.
class DumpTarget {
public:
    bool open(const std::optional<std::string>& path, const char* option, std::ostream& err) {
        if (!path) return true;
        path_ = *path;
        if (path_ == "-") return true;
        file_ = std::make_unique<std::ofstream>(path_, std::ios::binary | std::ios::trunc);
        if (!*file_) {
            err << "orvex: " << option << " " << path_ << ": " << std::strerror(errno) << "\n";
            return false;
        }
        return true;
    }
    // Writes `text`; false (with a message) when the file could not be written.
    bool write(const std::string& text, std::ostream& out, std::ostream& err) {
        if (path_.empty()) return true;
        std::ostream& s = file_ ? *file_ : out;
        s << text;
        s.flush();
        if (!s) {
            err << "orvex: cannot write " << path_ << "\n";
            return false;
        }
        return true;
    }

private:
    std::string path_;
    std::unique_ptr<std::ofstream> file_;
};

// A signal that ends a headless run takes the request socket of a LINUX.COM in it along; the run
// still ends as the signal ends it.
void end_by_signal(int sig) {
    remove_socket_after_signal();
    signal(sig, SIG_DFL);
    raise(sig);
}

class SignalCleanup {
public:
    SignalCleanup() {
        for (size_t i = 0; i < kSignals.size(); ++i) {
            struct sigaction sa {};
            sigemptyset(&sa.sa_mask);
            sa.sa_handler = end_by_signal;
            sa.sa_flags = SA_RESETHAND;
            sigaction(kSignals[i], &sa, &previous_[i]);
            if (previous_[i].sa_handler != SIG_DFL) sigaction(kSignals[i], &previous_[i], nullptr);
        }
    }
    ~SignalCleanup() {
        for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    }

private:
    static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
    std::array<struct sigaction, 3> previous_{};
};

}  // namespace

int run_headless(const HostOptions& options, const ProgramSetup& setup, std::ostream& out, std::ostream& err) {
    SignalCleanup signal_cleanup;
    KeyScript script = parse_key_script(options.keys);
    if (!script.ok()) {
        err << "orvex: --keys: " << script.error << "\n";
        return kExitHostOptionError;
    }
    DumpTarget screen, attrs, state;
    if (!screen.open(options.screen_file, "--screen", err) || !attrs.open(options.attrs_file, "--attrs", err) ||
        !state.open(options.state_file, "--state", err))
        return kExitHostOptionError;

    std::unique_ptr<pc::Machine> m = make_machine(options, pc::ClockMode::headless);
    ScriptHost host(std::move(script.steps), out);
    m->set_host(&host);

    RunOutcome outcome;
    int status = 0;
    try {
        boot_machine(*m);
        if (setup) setup(*m);
        outcome.exit_code = pc::dos::run_session(*m, options.program, options.tail);
        status = *outcome.exit_code;
    } catch (const pc::InputExhausted&) {
        outcome.input_ran_out = true;
        status = kExitInputRanOut;
    } catch (const pc::MachineFault& f) {
        outcome.fault = f.what();
        status = kExitMachineFault;
    }
    host.flush_console();
    // A dump to standard output starts on a line of its own, after what the program printed.
    bool dump_to_stdout = options.screen_file == "-" || options.attrs_file == "-" || options.state_file == "-";
    if (dump_to_stdout && !host.at_line_start()) out << '\n';
    if (outcome.fault) err << "orvex: " << *outcome.fault << "\n";

    // A fault during boot may leave no BIOS to ask about the display: then there is nothing to dump.
    try {
        pc::bios::VideoState video = pc::bios::video_state(*m);
        bool written = screen.write(screen_dump(m->memory(), video), out, err) &&
                       attrs.write(attrs_dump(m->memory(), video), out, err) &&
                       state.write(state_json(video, outcome, pc::dos::resident_programs(*m)), out, err);
        if (!written && status == 0) status = kExitHostOptionError;
    } catch (const pc::MachineFault& f) {
        err << "orvex: no dumps: " << f.what() << "\n";
        if (status == 0) status = kExitMachineFault;
    }
    return status;
}

}  // namespace host
