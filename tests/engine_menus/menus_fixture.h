// Runs of the engine on the virtual PC for the menu, printing and error-handler tests: either the real
// ORVEX.EXE (the program the orvex binary ships) or a program of the test's own that runs engine code
// on a fresh engine image with the start-up's handlers installed. Manuals are compiled from source form
// and put on drive C:, which is also the current directory and on PATH; host options and a key script
// in the headless runner's grammar drive the run. Afterwards the screen and attribute dumps, the video
// state, the bells rung, the printer file and the files on C: are there to be read.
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
#include "host/options.h"
#include "host/script_host.h"
#include "ox/compiler.h"
#include "pc/bios/bios.h"
#include "pc/cp437.h"
#include "pc/dos/dos.h"
#include "engine/screens/critical.h"
#include "engine/services/arena.h"
#include "engine/services/dos.h"
#include "engine/engine.h"
#include "engine/startup/startup.h"
#include "tests/support/engine_program.h"
#include "tests/support/headless_setup.h"
#include "engine/video/adapter.h"
#include "engine/video/screen_save.h"

namespace orvex::test {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class MenuRun {
public:
    using Body = std::function<void(Engine&)>;

    fs::path root;
    std::vector<std::string> options;  // host options, such as {"--printer", "PRN.TXT"}
    int status = 0;
    int bells = 0;
    std::string out, fault;
    std::vector<std::string> screen;         // UTF-8, one line per row
    std::vector<std::u32string> glyphs;      // the same, one code point per cell
    std::vector<std::string> attrs;          // two hex digits per cell
    pc::bios::VideoState video{};
    // Called at every input point before the script's step (for faults that clear at a given moment).
    std::function<void(pc::Machine&)> on_input_point;

    MenuRun() {
        static int serial = 0;
        root = fs::temp_directory_path() / ("orvex-menus-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~MenuRun() {
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    void put_source(const std::string& source, const std::string& name = "TEST.OX") {
        ox::CompileResult r = ox::compile_source(source);
        ASSERT_TRUE(r.ok()) << r.messages();
        put_bytes(name, std::string(r.bytes.begin(), r.bytes.end()));
    }
    void put_bytes(const std::string& name, const std::string& bytes) {
        std::ofstream f(root / name, std::ios::binary);
        f << bytes;
    }
    std::string file(const std::string& name) const { return slurp(root / name); }
    fs::path path(const std::string& name) const { return root / name; }

    // ORVEX.EXE with the DOS command tail `tail`.
    int run_orvex(const std::string& keys, const std::string& tail = "/Q") { return run(keys, "ORVEX.EXE", tail, {}); }

    // The test's own program: `body` runs on an engine with the critical-error and break handlers
    // installed, the screen detected and saved as the start-up copy, and (when `open`) manual 0 open.
    int run_body(const std::string& keys, Body body, bool open = true) {
        open_ = open;
        return run(keys, "MENUTEST.EXE", "", std::move(body));
    }

    int attr(int row, int column) const { return std::stoi(attrs.at(row).substr(size_t(column) * 2, 2), nullptr, 16); }
    std::string cells(int row, int column, int count) const {
        std::string s;
        for (char32_t c : glyphs.at(row).substr(size_t(column), size_t(count))) pc::cp437::append_utf8(s, c);
        return s;
    }
    bool screen_has(const std::string& text) const {
        return std::any_of(screen.begin(), screen.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

private:
    class Host : public host::ScriptHost {
    public:
        Host(std::vector<host::ScriptStep> steps, std::ostream& o, MenuRun& run) : ScriptHost(std::move(steps), o), run_(run) {}
        void input_point(pc::Machine& m, pc::InputPoint p) override {
            if (run_.on_input_point) run_.on_input_point(m);
            ScriptHost::input_point(m, p);
        }
        void bell(pc::Machine&) override { ++run_.bells; }

    private:
        MenuRun& run_;
    };

    Body body_;
    bool open_ = true;

    int run(const std::string& keys, const std::string& program, const std::string& tail, Body body) {
        body_ = std::move(body);
        test::HeadlessSetup setup = test::headless_setup(program, root, options, keys);
        std::ostringstream o;
        Host h(std::move(setup.steps), o, *this);
        std::unique_ptr<pc::Machine> m = host::make_machine(setup.options, pc::ClockMode::headless);
        m->set_host(&h);
        bells = 0;
        fault.clear();
        host::boot_machine(*m);
        host::register_programs(*m);
        register_body(*m);
        status = test::run_program_to_end(*m, program, tail, fault);
        h.flush_console();
        out = o.str();
        video = pc::bios::video_state(*m);
        screen = lines(host::screen_dump(m->memory(), video));
        attrs = lines(host::attrs_dump(m->memory(), video));
        glyphs.clear();
        for (const std::string& l : screen) glyphs.push_back(pc::cp437::decode_utf8(l));
        EXPECT_EQ(fault, "");
        return status;
    }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> v;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    }

    void register_body(pc::Machine& m) {
        test::register_engine_program(m, "MENUTEST.EXE", [this](Engine& e) {
            e.g.services.regs.ax = 0;
            services::dos_call(e, services::kDosVersion);
            e.g.startup.dos_version = e.g.services.regs.ax;
            screens::set_critical_routine(e, screens::device_error_box_routine(e));
            screens::set_break_handler(e, screens::break_exit_routine(e));
            video::video_detect(e);
            e.g.startup.startup_screen = services::mem_alloc(e, video::screen_save_size(e));
            video::save_screen(e, e.g.startup.startup_screen);
            e.g.video.current_save = e.g.startup.startup_screen;
            if (open_) {
                EXPECT_GE(database::find_databases(e), 1);
                EXPECT_GT(database::open_database(e, 0), 0);
            }
            body_(e);
        });
    }
};

}  // namespace orvex::test
