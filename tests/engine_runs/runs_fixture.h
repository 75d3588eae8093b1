// Whole runs of ORVEX.EXE through the headless runner, on manuals compiled from source form and put on
// drive C:, with the screen, attribute and state dumps read back and compared with the expectations
// stored in expected/ (ORVEX_UPDATE_EXPECTED=1 writes them instead, to be read and committed). Also a
// DOS program of the test's own that runs engine operations on a fresh engine image, for the cases a
// whole run cannot set up.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "engine/database/discovery.h"
#include "engine/database/loader.h"
#include "host/boot.h"
#include "host/dump.h"
#include "host/headless.h"
#include "host/key_script.h"
#include "host/options.h"
#include "host/script_host.h"
#include "ox/compiler.h"
#include "pc/cp437.h"
#include "tests/support/engine_program.h"
#include "tests/support/headless_setup.h"
#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "engine/services/arena.h"
#include "engine/engine.h"
#include "engine/startup/startup.h"

namespace orvex::test {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// The UTF-8 row as code points, one per cell, and back.
inline std::u32string cells_of(const std::string& s) { return pc::cp437::decode_utf8(s); }
inline std::string utf8_of(const std::u32string& s) { return pc::cp437::encode_utf8(s); }

// A manual in source form, compiled; a failure to compile fails the test.
inline std::vector<uint8_t> compile(const std::string& source) {
    ox::CompileResult r = ox::compile_source(source);
    EXPECT_TRUE(r.ok()) << r.messages();
    return r.bytes;
}

class OrvexRun {
public:
    fs::path root;  // drive C: and the current directory
    int status = 0;
    std::string out, err, state;
    std::vector<std::string> screen;  // one UTF-8 line per row
    std::vector<std::string> attrs;   // two hex digits per cell
    std::vector<std::string> options;  // further host options, such as {"--no-mouse"}

    OrvexRun() {
        static int serial = 0;
        root = fs::temp_directory_path() / ("orvex-runs-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~OrvexRun() { fs::remove_all(root); }
    OrvexRun(const OrvexRun&) = delete;
    OrvexRun& operator=(const OrvexRun&) = delete;

    void put_source(const std::string& source, const std::string& name = "TEST.OX") {
        const std::vector<uint8_t> bytes = compile(source);
        std::ofstream f(root / name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Runs `program` (ORVEX.EXE, or COMMAND.COM to start it from the prompt) with the DOS command line
    // `tail` and the key script `keys`; returns the exit status of the headless runner.
    int run(const std::string& tail, const std::string& keys, const std::string& program = "ORVEX.EXE") {
        std::vector<std::string> args{"--headless", "--program", program, "--drive", "C=" + root.string(),
                                      "--screen", (root / "screen.txt").string(), "--attrs", (root / "attrs.txt").string(),
                                      "--state", (root / "state.json").string()};
        args.insert(args.end(), options.begin(), options.end());
        if (!keys.empty()) args.insert(args.end(), {"--keys", keys});
        if (!tail.empty()) {
            args.push_back("--");
            args.push_back(tail);
        }
        const host::HostEnvironment env{{{"PATH", "C:\\"}}, root.string()};
        const host::ParsedOptions p = host::parse_host_options(args, env);
        EXPECT_TRUE(p.ok()) << p.error;
        std::ostringstream o, e;
        status = host::run_headless(p.options, host::register_programs, o, e);
        out = o.str();
        err = e.str();
        screen = split_lines(read_text(root / "screen.txt"));
        attrs = split_lines(read_text(root / "attrs.txt"));
        state = read_text(root / "state.json");
        return status;
    }

    // A value of the state dump, as its JSON text ("0", "null", "true", "21").
    std::string state_value(const std::string& key) const {
        const std::string k = "\"" + key + "\": ";
        const size_t at = state.find(k);
        if (at == std::string::npos) return "";
        const size_t from = at + k.size();
        const size_t to = state.find_first_of(",\n}", from);
        return state.substr(from, to - from);
    }

    int attr(int row, int column) const { return std::stoi(attrs.at(size_t(row)).substr(size_t(column) * 2, 2), nullptr, 16); }
    std::string cells(int row, int column, int count) const {
        return utf8_of(cells_of(screen.at(size_t(row))).substr(size_t(column), size_t(count)));
    }
    std::string row(int r) const { return screen.at(size_t(r)); }

    // Compares the screen dump (and with `with_attrs` the attribute dump) with expected/NAME.screen
    // (NAME.attrs), or writes them when ORVEX_UPDATE_EXPECTED is set.
    void expect_screen(const std::string& name, bool with_attrs = false) const {
        compare(name + ".screen", screen);
        if (with_attrs) compare(name + ".attrs", attrs);
    }

private:
    static void compare(const std::string& file, const std::vector<std::string>& got) {
        const fs::path p = fs::path(ORVEX_SOURCE_DIR) / "tests" / "engine_runs" / "expected" / file;
        std::string text;
        for (const std::string& l : got) text += l + "\n";
        if (std::getenv("ORVEX_UPDATE_EXPECTED")) {
            std::ofstream(p, std::ios::binary) << text;
            return;
        }
        ASSERT_TRUE(fs::exists(p)) << "no stored expectation " << p;
        const std::vector<std::string> want = split_lines(read_text(p));
        ASSERT_EQ(want.size(), got.size()) << file;
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], got[i]) << file << ", row " << i;
    }
};

// The same PC in the test's own hands, with a hook at every input point: either ORVEX.EXE itself
// (run_orvex), or a DOS program of the test's own (BODY.EXE, run_body) that sets up a fresh engine
// image with its arenas, finds the manuals of `root`, opens manual 0 and runs the test's body.
class EngineRun {
public:
    using Body = std::function<void(Engine&)>;
    fs::path root;
    int status = 0;
    std::vector<std::string> screen;
    std::vector<std::string> attrs;
    pc::bios::VideoState video{};

    EngineRun() {
        static int serial = 0;
        root = fs::temp_directory_path() / ("orvex-runs-body-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~EngineRun() { fs::remove_all(root); }
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

    void put_source(const std::string& source, const std::string& name = "TEST.OX") {
        const std::vector<uint8_t> bytes = compile(source);
        std::ofstream f(root / name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Called at every input point with the machine, before the script's step.
    std::function<void(pc::Machine&)> on_input_point;

    int run_body(const std::string& keys, Body body) { return run("BODY.EXE", "", keys, std::move(body)); }
    int run_orvex(const std::string& tail, const std::string& keys) { return run("ORVEX.EXE", tail, keys, {}); }

    // The screen's characters now, one UTF-8 line per row (for the hook).
    static std::vector<std::string> screen_now(pc::Machine& m) {
        return split_lines(host::screen_dump(m.memory(), pc::bios::video_state(m)));
    }

    std::string cells(int row, int column, int count) const {
        return utf8_of(cells_of(screen.at(size_t(row))).substr(size_t(column), size_t(count)));
    }
    int attr(int row, int column) const { return std::stoi(attrs.at(size_t(row)).substr(size_t(column) * 2, 2), nullptr, 16); }

private:
    int run(const std::string& program, const std::string& tail, const std::string& keys, Body body) {
        test::HeadlessSetup setup = test::headless_setup(program, root, {}, keys);
        std::ostringstream o;
        Watcher watcher(std::move(setup.steps), o, *this);
        std::unique_ptr<pc::Machine> m = host::make_machine(setup.options, pc::ClockMode::headless);
        m->set_host(&watcher);
        bool ran = false;
        host::boot_machine(*m);
        host::register_programs(*m);
        test::register_engine_program(*m, "BODY.EXE", [&](Engine& e) {
            ran = true;
            EXPECT_GE(database::find_databases(e), 1);
            EXPECT_GT(database::open_database(e, 0), 0);
            body(e);
        });
        if (program != "BODY.EXE") ran = true;
        std::string fault;
        status = test::run_program_to_end(*m, program, tail.empty() ? "" : " " + tail, fault);
        if (!fault.empty()) ADD_FAILURE() << fault;
        video = pc::bios::video_state(*m);
        screen = split_lines(host::screen_dump(m->memory(), video));
        attrs = split_lines(host::attrs_dump(m->memory(), video));
        EXPECT_TRUE(ran);
        return status;
    }

    class Watcher : public host::ScriptHost {
    public:
        Watcher(std::vector<host::ScriptStep> steps, std::ostream& out, EngineRun& run)
            : ScriptHost(std::move(steps), out), run_(run) {}
        void input_point(pc::Machine& m, pc::InputPoint point) override {
            if (run_.on_input_point) run_.on_input_point(m);
            ScriptHost::input_point(m, point);
        }

    private:
        EngineRun& run_;
    };
};

}  // namespace orvex::test
