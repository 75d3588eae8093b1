// Saving the setup through DOS's critical-error path: the input chooses the colours to save, a device
// fault on drive C: (not ready or write-protected, for 1 to 7 accesses or for good), the answers typed
// into the engine's Retry/Cancel box, the DOS version (2.11, which has no "fail", or 5.0), and whether
// the file is replaced before the save by a copy with some bytes changed or cut short. Inside a DOS
// program the engine finds and opens the manual, points int 24h at its box and calls save_setup.
//
// Whatever happens, the file is left whole: when it is still the file that was opened, it holds the
// old record and save_setup failed, or the new record and it succeeded, and every other byte is as
// it was; a file replaced by one of another size or header is refused and left byte for byte as it
// was put there.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/database/discovery.h"
#include "engine/database/loader.h"
#include "engine_pc.h"
#include "harness.h"
#include "pc/dos/dos.h"
#include "engine/screens/critical.h"
#include "engine/screens/setup_save.h"
#include "engine/engine.h"

namespace {

using orvex::Engine;

const char* const kManual = R"(@name Save Fixture
@mono 07 70 0F 70 07 0F 01 00
@colour 10 70 1E 70 17 1B 1A 00
@topic title Title
 Title page
@topic index Index
 {SAVE|main}
@topic main Main Menu
 Hello, main menu.
@topic other Other
 Another page.
)";

constexpr uint8_t kRetryMake = 0x13, kCancelMake = 0x2E;  // R and C
constexpr int kMaxAnswers = 8;
constexpr size_t kColourBytes = sizeof(orvex::database::ColourSet);
constexpr size_t kFixedBytes = 3 + kColourBytes;  // choice, answers, edit count, colours

std::vector<uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

fuzz::EnginePc& machine_for(bool dos2) {
    static fuzz::EnginePc dos5("setup-save-5");
    static fuzz::EnginePc dos211("setup-save-2", [](pc::MachineConfig& c) {
        c.dos_major = 2;
        c.dos_minor = 11;
    });
    return dos2 ? dos211 : dos5;
}

}  // namespace

FUZZ_HARNESS(setup_save) {
    if (size < kFixedBytes) return 0;
    static const std::vector<uint8_t> original = fuzz::compile_fixture(kManual);
    const uint8_t choice = data[0], answers = data[1], edits = data[2];
    const uint8_t* colours = data + 3;
    const bool dos2 = choice & 0x80, replace = choice & 0x40;
    const int fault_kind = choice & 0x03;  // 0: none, 1: not ready, 2: write-protected, 3: both
    const int fault_count = (choice >> 2) & 0x07;  // 0: for good

    // The replacement: the original with byte edits (offset, value pairs), then cut when asked.
    std::vector<uint8_t> replacement = original;
    const uint8_t* rest = data + kFixedBytes;
    size_t left = size - kFixedBytes;
    for (int k = 0; k < (edits & 0x7F) && left >= 3; ++k, rest += 3, left -= 3) {
        const size_t at = (size_t(rest[0]) | size_t(rest[1]) << 8) % replacement.size();
        replacement[at] = rest[2];
    }
    if (edits & 0x80) replacement.resize(replacement.size() * (left ? rest[0] : 0) / 256);

    fuzz::EnginePc& pc = machine_for(dos2);
    pc.put_file("SAVE.OX", original);
    pc.host().presses.clear();
    for (int k = 0; k < kMaxAnswers; ++k) pc.host().presses.push_back((answers >> k) & 1 ? kRetryMake : kCancelMake);

    int16_t result = 1;
    bool opened = false;
    std::vector<uint8_t> work;
    uint16_t setup_offset = 0;
    const bool ended = pc.in_engine([&](Engine& e) {
        if (orvex::database::find_databases(e) != 1 || orvex::database::open_database(e, 0) <= 0) return;
        opened = true;
        orvex::screens::set_critical_routine(e, orvex::screens::device_error_box_routine(e));
        std::memcpy(&e.g.database.colours, colours, kColourBytes);
        if (replace) pc.put_file("SAVE.OX", replacement);
        pc::Machine& m = pc.machine();
        auto add = [&](pc::FaultSpec::Kind kind) {
            pc::FaultSpec f;
            f.kind = kind;
            f.drive = 'C';
            f.count = fault_count ? fault_count : -1;
            pc::dos::add_fault(m, f);
        };
        if (fault_kind & 1) add(pc::FaultSpec::Kind::not_ready);
        if (fault_kind & 2) add(pc::FaultSpec::Kind::write_protect);
        result = orvex::screens::save_setup(e);
        pc::dos::clear_faults(m);
        setup_offset = e.g.database.db.setup_offset;
        work.assign(e.g.screens.setup_work, e.g.screens.setup_work + orvex::screens::kSetupBytes);
    }, kMaxAnswers + 2);
    pc.host().presses.clear();
    if (!ended) pc::dos::clear_faults(pc.machine());
    if (!opened) return 0;

    const std::vector<uint8_t> after = read_file(pc.root() / "SAVE.OX");
    if (!ended) {
        // The box waited for more answers than the input gave: the save was cut off mid-way, as a
        // machine switched off would be. Nothing to judge but that the file did not grow or shrink.
        fuzz_require(after.size() == (replace ? replacement.size() : original.size()), "the file changed size");
        return 0;
    }
    fuzz_require(result == 0 || result == -1, "save_setup gave " + std::to_string(result));
    const std::vector<uint8_t>& before = replace ? replacement : original;
    const bool same_file = before.size() == original.size() &&
                           std::equal(before.begin(), before.begin() + setup_offset + work.size(), original.begin());
    if (!same_file) {
        fuzz_require(result == -1, "a save into a file replaced by another succeeded");
        fuzz_require(after == before, "a file replaced by another was written to");
        return 0;
    }
    std::vector<uint8_t> saved = before;
    std::copy(work.begin(), work.end(), saved.begin() + setup_offset);
    if (result == 0)
        fuzz_require(after == saved, "a save reported as done left something other than the new record");
    else
        fuzz_require(after == before, "a failed save left something other than the old record");
    return 0;
}
