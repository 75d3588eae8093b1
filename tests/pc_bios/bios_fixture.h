// A bare machine with only the BIOS installed, and helpers to call its services and type on it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "pc/bda.h"
#include "pc/bios/bios.h"
#include "pc/machine.h"

namespace pc::test {

// Counts bells and polls; queues scripted scan codes the first time the program waits.
struct RecordingHost : HostPort {
    int bells = 0;
    int polls = 0;
    std::vector<uint8_t> on_halt;
    void input_point(Machine& m, InputPoint p) override {
        if (p == InputPoint::poll) ++polls;
        if (p == InputPoint::halt) {
            for (uint8_t c : on_halt) m.key_scancode(c);
            on_halt.clear();
        }
    }
    void bell(Machine&) override { ++bells; }
};

inline MachineConfig with(Adapter a, int rows = 25, bool mouse = true) {
    MachineConfig c;
    c.adapter = a;
    c.rows = rows;
    c.mouse = mouse;
    return c;
}

struct BiosMachine {
    explicit BiosMachine(MachineConfig config = {}) : m(std::move(config)) {
        m.set_host(&host);
        bios::install(m);
    }

    Cpu call(uint8_t vector, Cpu cpu) {
        m.interrupt(vector, cpu);
        return cpu;
    }
    Cpu call(uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        Cpu cpu;
        cpu.ax = ax;
        cpu.bx = bx;
        cpu.cx = cx;
        cpu.dx = dx;
        return call(vector, cpu);
    }
    // Queues the scan codes and lets the keyboard interrupt take every one of them.
    void type(std::initializer_list<uint8_t> codes) {
        for (uint8_t c : codes) m.key_scancode(c);
        m.charge(kAccessCost);
    }
    BiosData& bda() { return BiosData::at(m.memory()); }
    uint8_t char_at(int row, int column, uint16_t segment = 0xB800) {
        return m.memory().read8(segment, uint16_t((row * 80 + column) * 2));
    }
    uint8_t attr_at(int row, int column, uint16_t segment = 0xB800) {
        return m.memory().read8(segment, uint16_t((row * 80 + column) * 2 + 1));
    }

    RecordingHost host;
    Machine m;
};

}  // namespace pc::test
