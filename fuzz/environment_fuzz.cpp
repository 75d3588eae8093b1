// The host environment as DOS's: the input is the host's variables, one NAME=VALUE a line, with "~"
// in a value standing for the root of drive C: (so that PATH and HELPPATH can name the drive's
// directories: long names, names that need aliases, deep paths, and directories outside the drive).
// A fresh PC boots with them and a program reads the environment block DOS gave it.
//
// Whatever the variables, the block is well formed (NAME=VALUE entries without control characters,
// ending in an empty one, within 32 KiB), COMSPEC comes first, no name appears twice, every PATH and
// HELPPATH element is a DOS directory path within DOS's limit that DOS can change to, and a plain
// variable (ASCII name and value) that fits is there unchanged under its upper-case name.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kEnvironmentLimit = 32 * 1024;
constexpr size_t kMaxPathElement = 67;  // X:\ and 64 characters
constexpr size_t kPlainBudget = 4096;   // plain variables checked while the block has room for them
constexpr uint16_t kEnvSegmentField = 0x2C;
constexpr uint8_t kIntDos = 0x21, kDosChangeDirectory = 0x3B, kDosSelectDrive = 0x0E;
constexpr uint16_t kPathScratch = 0x0100;  // in the program's PSP segment: the command tail's room

class NullHost : public pc::HostPort {
public:
    void input_point(pc::Machine&, pc::InputPoint) override { throw pc::InputExhausted{}; }
    void console_output(pc::Machine&, uint8_t) override {}
};

const fs::path& drive_root() {
    static const fs::path root = [] {
        fs::path r = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                     ("orvex-fuzz-environment-" + std::to_string(::getpid()));
        fs::remove_all(r);
        for (const char* dir : {"BIN", "Long Directory Name/sub dir", "help/manuals",
                                "aaaaaaaaaa/bbbbbbbbbb/cccccccccc/dddddddddd/eeeeeeeeee/ffffffffff/gggggggggg"})
            fs::create_directories(r / dir);
        return r;
    }();
    return root;
}

struct Cleanup {
    ~Cleanup() {
        std::error_code ignored;
        fs::remove_all(drive_root(), ignored);
    }
};

std::string expand(const std::string& value) {
    std::string out;
    for (char c : value) out += c == '~' ? drive_root().string() : std::string(1, c);
    return out;
}

bool plain(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void check_search_path(pc::Machine& m, uint16_t psp, const std::string& name, const std::string& value) {
    size_t start = 0;
    for (;;) {
        const size_t semi = value.find(';', start);
        const std::string element = value.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        fuzz_require(element.size() >= 3 && element.size() <= kMaxPathElement && element[1] == ':' && element[2] == '\\',
                     name + " element \"" + element + "\" is not a DOS directory path within the limit");
        // DOS changes to it: the drive first, then the directory.
        pc::Cpu drive;
        drive.set_ah(kDosSelectDrive);
        drive.dx = uint8_t(element[0] - 'A');
        m.interrupt(kIntDos, drive);
        m.memory().write_string(pc::linear(psp, kPathScratch), element);
        pc::Cpu cd;
        cd.set_ah(kDosChangeDirectory);
        cd.ds = psp;
        cd.dx = kPathScratch;
        m.interrupt(kIntDos, cd);
        fuzz_require(!cd.carry(), name + " element \"" + element + "\" is no directory DOS can change to");
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
}

}  // namespace

FUZZ_HARNESS(environment) {
    static Cleanup cleanup;
    std::vector<std::pair<std::string, std::string>> variables;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        variables.emplace_back(line.substr(0, eq), expand(line.substr(eq + 1)));
    }

    // PATH and HELPPATH given in host form are written in DOS form; those are checked element by element.
    // (A name given twice takes the first value DOS can write, so those are left out.)
    std::set<std::string> host_form;
    std::map<std::string, int> times;
    for (const auto& [raw, value] : variables) ++times[upper(raw)];
    for (const auto& [raw, value] : variables) {
        const std::string name = upper(raw);
        if ((name == "PATH" || name == "HELPPATH") && times[name] == 1 && !value.empty() && value[0] == '/')
            host_form.insert(name);
    }

    pc::MachineConfig config;
    config.drives = {{'C', drive_root().string()}, {'D', (drive_root() / "help").string()}};
    config.host_cwd = drive_root().string();
    config.mouse = false;
    config.environment = variables;
    pc::Machine m(config);
    NullHost host;
    m.set_host(&host);
    m.boot();

    std::map<std::string, std::string> block;
    pc::dos::register_program(m, "ENV.COM", [&](pc::Machine& mm, pc::Cpu& cpu) {
        const uint16_t psp = cpu.ds;
        const uint16_t env = mm.memory().read16(psp, kEnvSegmentField);
        size_t at = 0;
        bool first = true;
        for (;;) {
            fuzz_require(at < kEnvironmentLimit, "the environment runs past 32 KiB");
            std::string entry;
            for (uint8_t c; (c = mm.memory().read8(pc::linear(env, 0) + at)) != 0; ++at) {
                fuzz_require(c >= 0x20 && c != 0x7F, "a control character in the environment");
                entry.push_back(char(c));
                fuzz_require(at < kEnvironmentLimit, "the environment runs past 32 KiB");
            }
            ++at;
            if (entry.empty()) break;
            const size_t eq = entry.find('=');
            fuzz_require(eq != std::string::npos && eq > 0, "an entry without a name: \"" + entry + "\"");
            const std::string name = entry.substr(0, eq);
            if (first) fuzz_require(name == "COMSPEC", "the first entry is " + name + ", not COMSPEC");
            first = false;
            fuzz_require(block.emplace(name, entry.substr(eq + 1)).second, name + " appears twice");
        }
        for (const std::string& name : host_form)
            if (auto it = block.find(name); it != block.end()) check_search_path(mm, psp, name, it->second);
    });
    try {
        pc::dos::run_program(m, "ENV.COM", "");
    } catch (const pc::MachineFault& f) {
        fuzz::fail(__FILE__, __LINE__, std::string("machine fault: ") + f.what());
    }

    // Plain variables that fit are there, unchanged, under the first spelling of their name.
    std::set<std::string> seen;
    size_t budget = 0;
    for (const auto& [raw, value] : variables) {
        const std::string name = upper(raw);
        if (name.empty() || !seen.insert(name).second) continue;
        if (name == "PATH" || name == "HELPPATH" || name == "COMSPEC") continue;
        budget += name.size() + value.size() + 2;
        if (!plain(name) || !plain(value) || budget > kPlainBudget) continue;
        auto it = block.find(name);
        fuzz_require(it != block.end() && it->second == value, "variable " + name + " lost or changed");
    }
    return 0;
}
