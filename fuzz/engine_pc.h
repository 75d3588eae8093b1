// A booted virtual PC for the harnesses that run engine code: drive C: is a temporary host directory
// that the harness fills; ORVEX.EXE is there, and a DOS program of the harnesses' own (FUZZ.EXE) sets
// up an engine image with its arenas and runs a harness's body inside it, as ORVEX.EXE runs its
// start-up.
//
// The machine is kept from one input to the next, since booting costs more than most runs; what a
// run leaves behind that the next could see (the video mode a manual's options chose) is set back,
// and the machine is booted afresh after a run that did not end through DOS (its input ran out),
// because such a run leaves DOS in the middle of a program. A wait for a key is answered with Enter a few
// times, then the run is ended as input running out, so no input can hang a harness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/config.h"
#include "pc/machine.h"

namespace orvex {
struct Engine;
}

namespace fuzz {

// Answers the waits of the program under test: Enter at each of the first `keys` waits with an empty
// keyboard, then pc::InputExhausted; also ends a run that polls more than `polls` times, since a poll
// loop that nothing ends would otherwise spin forever.
class FuzzHost : public pc::HostPort {
public:
    int keys = 0;
    long polls = 0;
    // Make codes of keys to press, in order, at the first waits (each press counts as one of `keys`);
    // Enter after them.
    std::vector<uint8_t> presses;
    std::string console;  // what DOS printed in this run
    void input_point(pc::Machine& m, pc::InputPoint point) override;
    void console_output(pc::Machine&, uint8_t c) override {
        if (console.size() < 4096) console.push_back(char(c));
    }
};

class EnginePc {
public:
    // `tag` names the temporary directory; `configure` may change the machine's configuration (the
    // drive and working directory are set before it is called).
    explicit EnginePc(const std::string& tag, std::function<void(pc::MachineConfig&)> configure = {});
    ~EnginePc();
    EnginePc(const EnginePc&) = delete;
    EnginePc& operator=(const EnginePc&) = delete;

    // Writes a file of drive C: (a host file name below the root).
    void put_file(const std::string& name, const uint8_t* data, size_t size);
    void put_file(const std::string& name, const std::vector<uint8_t>& bytes) { put_file(name, bytes.data(), bytes.size()); }

    // Runs `body` inside FUZZ.EXE with a fresh engine image. Returns true when the program ended
    // through DOS, false when its input ran out. A machine fault is a broken contract and aborts.
    bool in_engine(const std::function<void(orvex::Engine&)>& body, int keys = 4, long polls = 200'000);

    // Runs ORVEX.EXE with a command tail; returns its exit code, or -1 when its input ran out.
    int run_orvex(const std::string& tail, int keys = 0, long polls = 200'000);
    // Runs any program DOS can start by name (COMMAND.COM, ORVEX.EXE) the same way.
    int run(const std::string& program, const std::string& tail, int keys = 0, long polls = 200'000) {
        return run_guarded(program, tail, keys, polls);
    }

    // The largest block DOS could give now, in paragraphs (int 21h 48h with BX = FFFFh); boots the
    // machine when it is not running.
    uint16_t largest_free_block();

    // Shuts the machine down, so that the next run boots a fresh one. A machine shut down holds no
    // host file any more: a file left open is a broken contract (and is closed here, so that a
    // campaign that lets it pass does not run out of file descriptors).
    void reboot();

    const std::filesystem::path& root() const { return root_; }
    FuzzHost& host() { return host_; }

    // The machine, booted when it is not running.
    pc::Machine& machine();

private:
    int run_guarded(const std::string& program, const std::string& tail, int keys, long polls);

    std::filesystem::path root_;
    pc::MachineConfig config_;
    std::unique_ptr<pc::Machine> machine_;
    FuzzHost host_;
    const std::function<void(orvex::Engine&)>* body_ = nullptr;
};

// Removes the scratch directories a process `pid` made and could not remove itself (it crashed).
void remove_scratch_directories(int pid);

// The bytes of a manual compiled from source form; aborts when the fixture does not compile.
std::vector<uint8_t> compile_fixture(const std::string& source);

// Marks [at, at + size) of the virtual PC's memory as out of bounds for the code under test while it
// lives: filled with a pattern that check() verifies, and poisoned for AddressSanitizer when that is
// on, so that a read there is reported as well as a write.
class Guard {
public:
    Guard(uint8_t* at, size_t size, const char* what);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    // Aborts, naming the guarded area, when a byte of the pattern has changed.
    void check();

private:
    void unpoison();
    uint8_t* at_;
    size_t size_;
    const char* what_;
    bool poisoned_ = false;
};

}  // namespace fuzz
