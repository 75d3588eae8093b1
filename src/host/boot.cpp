// The host side of power-on: the environment read from the process, the machine made from the host
// options, and the keyboard state a user expects after boot.
#include "host/boot.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/search.h"
#include "pc/bda.h"
#include "pc/search/service.h"

extern char** environ;

namespace host {

namespace {

constexpr uint8_t kNumLockLed = 0x02;  // BDA 97h bit 1

}  // namespace

HostEnvironment current_host_environment() {
    HostEnvironment env;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        size_t eq = entry.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        env.variables.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) {
            buffer.assign({'/', '\0'});
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    env.cwd = buffer.data();
    return env;
}

std::unique_ptr<pc::Machine> make_machine(const HostOptions& options, pc::ClockMode clock) {
    pc::MachineConfig config = options.machine;
    config.clock = clock;
    // A PC in the terminal shows the host's date and time; a headless one keeps the configuration's
    // fixed moment, so that the same script gives the same screens.
    if (options.boot_time)
        config.boot_time = *options.boot_time;
    else if (clock == pc::ClockMode::interactive)
        config.boot_time = host_local_time();
    return std::make_unique<pc::Machine>(std::move(config));
}

void boot_machine(pc::Machine& m) {
    m.boot();
    pc::search::install(m, std::make_unique<IndexSearch>());
    pc::BiosData& bda = pc::BiosData::at(m.memory());
    bda.shift_flags |= pc::bda::kNumLock;
    bda.kb_leds |= kNumLockLed;
}

}  // namespace host
