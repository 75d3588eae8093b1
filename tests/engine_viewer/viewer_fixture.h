// Runs engine code on a booted virtual PC the way the headless runner does: a fixture manual compiled
// from source form is put on drive C:, a program of the test's own (VIEWER.EXE) sets up an engine
// image with its arenas, finds and opens the manual, and runs the test's body; the key script (the
// headless runner's grammar) feeds it, a hook may look at the machine at every input point, and the
// screen and attribute dumps come back as text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
#include "host/script_host.h"
#include "pc/bios/bios.h"
#include "host/options.h"
#include "ox/compiler.h"
#include "pc/cp437.h"
#include "tests/support/engine_program.h"
#include "tests/support/headless_setup.h"
#include "pc/dos/dos.h"
#include "engine/services/arena.h"
#include "engine/engine.h"
#include "engine/startup/startup.h"

namespace orvex::test {

namespace fs = std::filesystem;

inline std::vector<uint8_t> compile(const std::string& source) {
    ox::CompileResult r = ox::compile_source(source);
    EXPECT_TRUE(r.ok()) << r.messages();
    return r.bytes;
}

inline std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class ViewerRun {
public:
    using Body = std::function<void(Engine&)>;

    fs::path root;  // drive C: and the current directory
    int status = 0;
    std::string out, err;
    std::vector<std::string> screen;  // one UTF-8 line per row
    std::vector<std::string> attrs;   // two hex digits per cell
    std::vector<std::string> extra_options;  // host options such as {"--rows", "50"}

    ViewerRun() {
        static int serial = 0;
        root = fs::temp_directory_path() /
               ("orvex-viewer-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~ViewerRun() { fs::remove_all(root); }

    void put_manual(const std::vector<uint8_t>& bytes, const std::string& name = "TEST.OX") {
        std::ofstream f(root / name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void put_source(const std::string& source, const std::string& name = "TEST.OX") { put_manual(compile(source), name); }

    // Called at every input point (a poll or a wait) with the machine, before the script's step.
    std::function<void(pc::Machine&)> on_input_point;

    // Runs `body` with the manuals found and manual 0 open; returns the exit status of the run: the
    // program's exit code, 3 when the key script ran out while the program waited.
    int run(const std::string& keys, Body body, bool open = true) {
        body_ = std::move(body);
        open_ = open;
        ran_ = false;
        test::HeadlessSetup setup = test::headless_setup("VIEWER.EXE", root, extra_options, keys);
        std::ostringstream o;
        WatchingHost watcher(std::move(setup.steps), o, *this);
        std::unique_ptr<pc::Machine> m = host::make_machine(setup.options, pc::ClockMode::headless);
        m->set_host(&watcher);
        host::boot_machine(*m);
        register_body(*m);
        status = test::run_program_to_end(*m, "VIEWER.EXE", "", err);
        watcher.flush_console();
        out = o.str();
        const pc::bios::VideoState video = pc::bios::video_state(*m);
        screen = lines(host::screen_dump(m->memory(), video));
        attrs = lines(host::attrs_dump(m->memory(), video));
        EXPECT_TRUE(ran_) << "the test's program did not start: " << err;
        return status;
    }

    // The attribute byte of the cell at (row, column) in the dump.
    int attr(int row, int column) const { return std::stoi(attrs.at(row).substr(size_t(column) * 2, 2), nullptr, 16); }
    // The characters of a row from `column`, `count` cells (UTF-8, one glyph per cell).
    std::string cells(int row, int column, int count) const {
        const std::u32string s = u32(screen.at(row));
        return utf8(s.substr(size_t(column), size_t(count)));
    }

private:
    class WatchingHost : public host::ScriptHost {
    public:
        WatchingHost(std::vector<host::ScriptStep> steps, std::ostream& out, ViewerRun& run)
            : ScriptHost(std::move(steps), out), run_(run) {}
        void input_point(pc::Machine& m, pc::InputPoint point) override {
            if (run_.on_input_point) run_.on_input_point(m);
            ScriptHost::input_point(m, point);
        }

    private:
        ViewerRun& run_;
    };

    Body body_;
    bool open_ = true;
    bool ran_ = false;

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> v;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    }
    static std::u32string u32(const std::string& s) { return pc::cp437::decode_utf8(s); }
    static std::string utf8(const std::u32string& s) { return pc::cp437::encode_utf8(s); }

    void register_body(pc::Machine& m) {
        test::register_engine_program(m, "VIEWER.EXE", [this](Engine& e) {
            ran_ = true;
            if (open_) {
                EXPECT_GE(database::find_databases(e), 1);
                EXPECT_GT(database::open_database(e, 0), 0);
            }
            body_(e);
        });
    }
};

}  // namespace orvex::test
