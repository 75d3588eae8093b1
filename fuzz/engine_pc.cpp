// The virtual PC of the engine harnesses: a temporary drive, FUZZ.EXE and ORVEX.EXE, a host that
// answers waits, and the guard areas laid into the PC's memory.
#include "engine_pc.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>

#include "harness.h"
#include "ox/compiler.h"
#include "pc/dos/dos.h"
#include "engine/services/arena.h"
#include "engine/engine.h"
#include "engine/program.h"
#include "engine/startup/startup.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The check for `__has_feature` stands in an outer `#if`, because a compiler without it could not
// parse the call. Clang reports AddressSanitizer this way, GCC through `__SANITIZE_ADDRESS__`
// below.
#define FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_ASAN 1
#endif
#ifdef FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace fuzz {

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kEnterMake = 0x1C, kBreakBit = 0x80;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint8_t kIntVideo = 0x10, kIntDos = 0x21;
constexpr uint8_t kDosAllocate = 0x48;
constexpr uint16_t kAllMemory = 0xFFFF;  // more paragraphs than there are: DOS answers with the largest
constexpr uint16_t kSetColourTextMode = 0x0003;  // int 10h AH = 00h, mode 3: 80 x 25 colour text
constexpr char kScratchPrefix[] = "orvex-fuzz-";

// A RAM-backed directory where there is one: every input is written as a file.
fs::path scratch_base() { return fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path(); }

}  // namespace

// Both budgets are counted down before the test, so `keys` = 4 answers four waits and throws at
// the fifth, and `polls` = 0 throws at the first poll. `run_guarded` sets both anew for each run
// but leaves `presses` alone, so presses not used up carry over.
void FuzzHost::input_point(pc::Machine& m, pc::InputPoint point) {
    if (point == pc::InputPoint::poll) {
        if (--polls < 0) throw pc::InputExhausted{};
        return;
    }
    // Keys still waiting to be read satisfy this wait, so it costs nothing from the budget.
    if (!m.keyboard_idle()) return;
    if (--keys < 0) throw pc::InputExhausted{};
    uint8_t make = kEnterMake;
    if (!presses.empty()) {
        make = presses.front();
        presses.erase(presses.begin());
    }
    m.key_scancode(make);
    // A release follows each press, so that no key stays held down: Enter is 1Ch, then 9Ch.
    m.key_scancode(uint8_t(make | kBreakBit));
}

void remove_scratch_directories(int pid) {
    const std::string suffix = "-" + std::to_string(pid);
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(scratch_base(), ignored)) {
        const std::string name = entry.path().filename().string();
        // The suffix includes its dash, so pid 23 does not match a directory ending in "-123". The
        // length test keeps the subtraction from wrapping below zero.
        if (name.rfind(kScratchPrefix, 0) == 0 && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            fs::remove_all(entry.path(), ignored);
    }
}

EnginePc::EnginePc(const std::string& tag, std::function<void(pc::MachineConfig&)> configure) {
    // A run that crashed could not remove its directory: those of processes that are gone go now.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(scratch_base(), ignored)) {
        const std::string name = entry.path().filename().string();
        // The last dash is the one before the pid, since a tag may hold dashes itself.
        const size_t dash = name.rfind('-');
        if (name.rfind(kScratchPrefix, 0) != 0 || dash == std::string::npos) continue;
        const int pid = std::atoi(name.c_str() + dash + 1);
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means it is
        // gone; EPERM means it runs under another user. A name without a number gives pid 0 and is
        // skipped.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ignored);
    }
    root_ = scratch_base() / (kScratchPrefix + tag + "-" + std::to_string(::getpid()));
    // The name is unique per tag and process only, so two objects alive in one process need
    // different tags, or the second empties the directory of the first.
    fs::remove_all(root_);
    fs::create_directories(root_);
    config_.drives = {{'C', root_.string()}};
    config_.host_cwd = root_.string();
    config_.environment = {{"PATH", "C:\\"}};
    if (configure) configure(config_);
}

EnginePc::~EnginePc() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void EnginePc::put_file(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(root_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    fuzz_require(out.good(), "cannot write " + (root_ / name).string());
}

// The machine goes first, so any descriptor still pointing below the root is one it left open. The
// slash ending `prefix` keeps a root ending in "-42" from matching one ending in "-421".
void EnginePc::reboot() {
    machine_.reset();
    const std::string prefix = root_.string() + "/";
    std::vector<int> left;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ignored)) {
        const fs::path target = fs::read_symlink(entry.path(), ignored);
        if (target.string().rfind(prefix, 0) == 0) left.push_back(std::stoi(entry.path().filename().string()));
    }
    // Closed after the listing, which closing would change under the iterator, and before the
    // check, which may abort or let a known breach pass.
    for (int fd : left) ::close(fd);
    fuzz_require(left.empty(), "a machine that was shut down left " + std::to_string(left.size()) + " host files open");
}

pc::Machine& EnginePc::machine() {
    if (machine_) return *machine_;
    machine_ = std::make_unique<pc::Machine>(config_);
    machine_->set_host(&host_);
    machine_->boot();
    orvex::register_program(*machine_);
    // Registered once per machine; the program looks at `body_` when it runs, so each run can
    // bring its own body.
    pc::dos::register_program(*machine_, "FUZZ.EXE", [this](pc::Machine& m, pc::Cpu& cpu) {
        const uint16_t psp = cpu.ds;
        const uint16_t cs = uint16_t(psp + orvex::startup::kPspParagraphs);
        const uint16_t ds = uint16_t(cs + orvex::startup::kCodeParagraphs);
        // Constructed in place in the PC's memory on each run, so no engine data carries over from
        // the run before.
        new (m.memory().data(pc::linear(ds, 0))) orvex::DataSegment();
        orvex::Engine e(m, psp, cs, ds);
        // The PSP's word at offset 2 is the segment just past the program's memory, so `top - ds`
        // is what the data segment and arenas can use, in paragraphs.
        const uint16_t top = m.memory().read16(psp, 2);
        orvex::services::setup_arenas(
            e, uint16_t(std::min<uint32_t>(uint32_t(top - ds), orvex::kMaxSegmentParagraphs)));
        e.g.services.env_segment = m.memory().read16(psp, 0x2C);
        e.g.startup.psp_segment = psp;
        if (body_) (*body_)(e);  // started by another program (COMMAND.COM), it does nothing
    });
    return *machine_;
}

int EnginePc::run_guarded(const std::string& program, const std::string& tail, int keys, long polls) {
    pc::Machine& m = machine();
    // Set after `machine()`, so a boot takes nothing from this run's budget.
    host_.keys = keys;
    host_.polls = polls;
    host_.console.clear();
    try {
        return pc::dos::run_program(m, program, tail);
    } catch (const pc::InputExhausted&) {
        reboot();
        return -1;
    } catch (const pc::MachineFault& f) {
        // Calls `fail` directly, so ORVEX_FUZZ_KNOWN cannot let a machine fault pass.
        fail(__FILE__, __LINE__, std::string("machine fault: ") + f.what());
    }
}

bool EnginePc::in_engine(const std::function<void(orvex::Engine&)>& body, int keys, long polls) {
    body_ = &body;
    const int status = run_guarded("FUZZ.EXE", "", keys, polls);
    body_ = nullptr;
    // After input ran out there is no machine here, as `run_guarded` has shut it down; the next
    // one boots afresh.
    if (machine_) {
        pc::Cpu video;
        video.ax = kSetColourTextMode;
        machine_->interrupt(kIntVideo, video);
    }
    return status >= 0;
}

uint16_t EnginePc::largest_free_block() {
    pc::Cpu r;
    r.set_ah(kDosAllocate);
    r.bx = kAllMemory;
    machine().interrupt(kIntDos, r);
    return r.bx;
}

int EnginePc::run_orvex(const std::string& tail, int keys, long polls) { return run_guarded("ORVEX.EXE", tail, keys, polls); }

std::vector<uint8_t> compile_fixture(const std::string& source) {
    ox::CompileResult r = ox::compile_source(source);
    fuzz_require(r.ok(), "fixture does not compile: " + r.messages());
    return r.bytes;
}

// The pattern is written before poisoning, since the fill itself would otherwise be reported.
// `what` is kept as a pointer and must outlive the guard.
Guard::Guard(uint8_t* at, size_t size, const char* what) : at_(at), size_(size), what_(what) {
    std::memset(at_, kGuardByte, size_);
#ifdef FUZZ_ASAN
    ASAN_POISON_MEMORY_REGION(at_, size_);
    poisoned_ = true;
#endif
}

Guard::~Guard() { unpoison(); }

void Guard::unpoison() {
#ifdef FUZZ_ASAN
    if (poisoned_) ASAN_UNPOISON_MEMORY_REGION(at_, size_);
#endif
    poisoned_ = false;
}

// Poisoning is lifted first, because the loop reads the guarded bytes itself, and it is not put
// back: later accesses go unreported by AddressSanitizer, though a further `check` still compares
// the pattern.
void Guard::check() {
    unpoison();
    for (size_t i = 0; i < size_; ++i)
        if (at_[i] != kGuardByte) fail(__FILE__, __LINE__, std::string("write past ") + what_ + " at +" + std::to_string(i));
}

}  // namespace fuzz
