// A booted virtual PC (BIOS, DOS, mouse driver) with an engine data segment laid over free memory,
// and a host port that feeds scripted keys, mouse reports and pauses at the engine's input points,
// for the tests of the screen, keyboard, picture and mouse primitives.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "pc/bda.h"
#include "pc/machine.h"
#include "pc/mouse/state.h"
#include "engine/services/arena.h"
#include "engine/engine.h"

namespace orvex::test {

// Set-1 scan codes used by the tests.
namespace scan {
constexpr uint8_t kRelease = 0x80, kGrey = 0xE0;
constexpr uint8_t kA = 0x1E, kF1 = 0x3B, kAlt = 0x38, kUp = 0x48, kKeypad2 = 0x50, kKeypad0 = 0x52;
}  // namespace scan

// Delivers one step at each input point at which the keyboard and the mouse hardware are empty; a
// pause holds the steps after it back for a number of timer ticks. A wait (halt) with nothing left to
// deliver ends the run with pc::InputExhausted, so a test that would hang fails instead.
class ScriptPort : public pc::HostPort {
public:
    struct Step {
        enum class Kind { keys, mouse, click, pause } kind;
        std::vector<uint8_t> codes;
        int x = 0, y = 0;
        unsigned buttons = 0;
        int ticks = 0;
        int release_x = 0, release_y = 0;  // a quick click's release
    };

    // A key pressed and released; grey keys are sent with their E0h prefix.
    ScriptPort& key(uint8_t code, bool grey = false) {
        std::vector<uint8_t> c;
        if (grey) c.push_back(scan::kGrey);
        c.push_back(code);
        if (grey) c.push_back(scan::kGrey);
        c.push_back(uint8_t(code | scan::kRelease));
        return codes(c);
    }
    ScriptPort& codes(std::vector<uint8_t> c) {
        steps.push_back({Step::Kind::keys, std::move(c)});
        return *this;
    }
    // The pointer to cell (column, row) with `buttons` held.
    ScriptPort& mouse(int column, int row, unsigned buttons) {
        Step s{Step::Kind::mouse, {}};
        s.x = column * 8;
        s.y = row * 8;
        s.buttons = buttons;
        steps.push_back(s);
        return *this;
    }
    // A quick click: the press on cell (column, row) with `buttons` and its release (on the same cell
    // unless another is given), both queued at one input point, so that they reach the program between
    // two of its looks at the buttons.
    ScriptPort& quick_click(int column, int row, unsigned buttons, int release_column = -1, int release_row = -1) {
        mouse(column, row, buttons);
        Step& s = steps.back();
        s.kind = Step::Kind::click;
        s.release_x = release_column < 0 ? s.x : release_column * 8;
        s.release_y = release_row < 0 ? s.y : release_row * 8;
        return *this;
    }
    ScriptPort& pause(int ticks) {
        Step s{Step::Kind::pause, {}};
        s.ticks = ticks;
        steps.push_back(s);
        return *this;
    }

    void input_point(pc::Machine& m, pc::InputPoint point) override {
        ++input_points;
        if (on_input) on_input(m, point);
        const pc::BiosData& d = pc::BiosData::at(m.memory());
        if (d.kb_head != d.kb_tail || !m.keyboard_idle() || !m.mouse_idle()) return;
        if (m.now() < hold_until) return;
        if (!steps.empty()) {
            Step s = steps.front();
            steps.pop_front();
            switch (s.kind) {
            case Step::Kind::keys:
                for (uint8_t c : s.codes) m.key_scancode(c);
                break;
            case Step::Kind::mouse: m.mouse_report(s.x, s.y, s.buttons); break;
            case Step::Kind::click:
                m.mouse_report(s.x, s.y, s.buttons);
                m.mouse_report(s.release_x, s.release_y, 0);
                break;
            case Step::Kind::pause: hold_until = m.now() + uint64_t(s.ticks) * pc::kTickPeriod; break;
            }
            return;
        }
        if (point == pc::InputPoint::halt) throw pc::InputExhausted{};
    }
    void bell(pc::Machine&) override { ++bells; }

    std::deque<Step> steps;
    uint64_t hold_until = 0;
    int bells = 0;
    uint64_t input_points = 0;
    std::function<void(pc::Machine&, pc::InputPoint)> on_input;
};

struct Prims {
    static constexpr uint16_t kPsp = 0x4000, kCs = 0x4010, kDs = 0x4110;

    pc::MachineConfig config;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<Engine> engine;
    ScriptPort port;

    explicit Prims(pc::Adapter adapter = pc::Adapter::vga, bool mouse = true, int rows = 25) {
        config.adapter = adapter;
        config.mouse = mouse;
        config.rows = rows;
        machine = std::make_unique<pc::Machine>(config);
        machine->set_host(&port);
        machine->boot();
        new (machine->memory().data(pc::linear(kDs, 0))) DataSegment();
        engine = std::make_unique<Engine>(*machine, kPsp, kCs, kDs);
        services::setup_arenas(*engine, kMaxSegmentParagraphs);
    }

    Engine& e() { return *engine; }
    pc::Machine& m() { return *machine; }
    DataSegment& g() { return engine->g; }

    uint16_t video_segment() const { return engine->g.video.video_segment ? engine->g.video.video_segment : 0xB800; }
    uint8_t ch(int row, int column) { return machine->memory().read8(video_segment(), uint16_t((row * 80 + column) * 2)); }
    uint8_t attr(int row, int column) {
        return machine->memory().read8(video_segment(), uint16_t((row * 80 + column) * 2 + 1));
    }
    void poke_cell(int row, int column, uint8_t c, uint8_t a) {
        machine->memory().write16(video_segment(), uint16_t((row * 80 + column) * 2), uint16_t(c | a << 8));
    }
    // Fills the whole 25-row screen with `c` in `a`.
    void fill(uint8_t c, uint8_t a, int rows = 25) {
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < 80; ++col) poke_cell(r, col, c, a);
    }

    // A BIOS call from the test, as another program would make it.
    pc::Cpu bios(uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        pc::Cpu cpu;
        cpu.ax = ax;
        cpu.bx = bx;
        cpu.cx = cx;
        cpu.dx = dx;
        machine->interrupt(vector, cpu);
        return cpu;
    }

    pc::mouse::PointerState& driver() { return pc::mouse::DriverData::at(machine->memory()).state; }

    // Counts int 10h calls by AH (and AX for 10h/11h/12h subfunctions) from now on.
    std::map<uint16_t, int>& count_video_calls() {
        const pc::FarAddress old = machine->vector(0x10);
        const pc::FarAddress hook{0x4000, 0x0100};
        machine->add_routine(hook, "test int 10h counter", [this, old](pc::Machine& m, pc::Cpu& cpu) {
            ++video_calls[cpu.ah()];
            m.far_call(old, cpu);
        });
        machine->set_vector(0x10, hook);
        return video_calls;
    }
    std::map<uint16_t, int> video_calls;
};

}  // namespace orvex::test
