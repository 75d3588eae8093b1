// A booted virtual PC (BIOS, DOS, mouse driver) over a temporary host directory mapped as drive C:,
// for tests that run ORVEX.EXE whole or run engine operations inside a DOS program of their own.
// Fixture databases are compiled from the manual compiler's source form.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "ox/compiler.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "engine/services/arena.h"
#include "engine/engine.h"
#include "engine/program.h"
#include "engine/startup/startup.h"
#include "tests/support/engine_program.h"

namespace orvex::test {

namespace fs = std::filesystem;

// A minimal manual in source form: the three required topics, named `name`.
inline std::string manual_source(const std::string& name, const std::string& header = "") {
    return "@name " + name + "\n" + header +
           "@topic title Title\n Title page\n"
           "@topic index Index\n {HELLO|main}\n"
           "@topic main Main Menu\n Hello, main menu.\n";
}

inline std::vector<uint8_t> compile(const std::string& source) {
    ox::CompileResult r = ox::compile_source(source);
    EXPECT_TRUE(r.ok()) << r.messages();
    return r.bytes;
}

inline void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Collects what DOS prints. There is no input: a program that waits for a key, or polls for one for
// more than a second of virtual time, ends the run with pc::InputExhausted.
class Console : public pc::HostPort {
public:
    std::string out;
    void console_output(pc::Machine&, uint8_t c) override { out.push_back(char(c)); }
    void input_point(pc::Machine& m, pc::InputPoint point) override {
        if (point == pc::InputPoint::halt) throw pc::InputExhausted{};
        if (!polling_since) polling_since = m.now();
        if (m.now() - *polling_since > 1000 * pc::kNanosPerMs) throw pc::InputExhausted{};
    }
    std::optional<uint64_t> polling_since;
};

// What orvex() returns when the program reached a screen that waits for the user (the viewer).
constexpr int kWaitsForInput = -1;

class PcRun {
public:
    fs::path root;  // drive C:
    std::unique_ptr<pc::Machine> m;
    Console console;
    uint16_t last_psp = 0;

    // `cwd` is the current directory below the root; `env` the DOS environment.
    explicit PcRun(const std::string& cwd = "", std::vector<std::pair<std::string, std::string>> env = {}) {
        static int serial = 0;
        root = fs::temp_directory_path() /
               ("orvex-engine-start-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(root);
        fs::create_directories(root / cwd);
        config.drives = {{'C', root.string()}};
        config.host_cwd = (root / cwd).string();
        config.environment = std::move(env);
    }
    ~PcRun() { fs::remove_all(root); }

    pc::MachineConfig config;

    void put_manual(const std::string& path, const std::vector<uint8_t>& bytes) { write_file(root / path, bytes); }

    void boot() {
        if (m) return;
        m = std::make_unique<pc::Machine>(config);
        m->set_host(&console);
        m->boot();
        register_program(*m);
        pc::dos::register_program(*m, "PROBE.EXE", [this](pc::Machine& mm, pc::Cpu& cpu) {
            last_psp = cpu.ds;
            orvex::program_entry(mm, cpu, false);
        });
        test::register_engine_program(*m, "BODY.EXE", [this](Engine& e) { body_(e); });
    }

    // Runs ORVEX.EXE with `tail` (a DOS command tail, blank first as DOS passes it) and returns its
    // exit code, or kWaitsForInput when it got as far as waiting for the user; console() holds what
    // it printed.
    int orvex(const std::string& tail) {
        boot();
        console.out.clear();
        console.polling_since.reset();
        try {
            return pc::dos::run_program(*m, "PROBE.EXE", tail);
        } catch (const pc::InputExhausted&) {
            return kWaitsForInput;
        }
    }

    // The data segment of the last ORVEX.EXE run, read after it ended.
    DataSegment& segment() {
        return Engine::record_at(*m, uint16_t(last_psp + startup::kPspParagraphs + startup::kCodeParagraphs));
    }

    // Runs `body` inside a DOS program with a fresh engine image and its arenas.
    void in_engine(std::function<void(Engine&)> body) {
        boot();
        body_ = std::move(body);
        pc::dos::run_program(*m, "BODY.EXE", "");
    }

private:
    std::function<void(Engine&)> body_;
};

}  // namespace orvex::test
