// What a BIOS call costs on the virtual PC: a software interrupt through the vector table (int 11h),
// a keystroke from port 60h through int 09h to int 16h, and a full-screen scroll through int 10h; and
// what one platform access and one pass of a busy delay loop cost the host.
#include <benchmark/benchmark.h>

#include "pc/bda.h"
#include "pc/bios/bios.h"
#include "pc/machine.h"

namespace {

void BM_Int11ThroughTheVectorTable(benchmark::State& state) {
    pc::Machine m;
    pc::bios::install(m);
    for (auto _ : state) {
        pc::Cpu cpu;
        m.interrupt(0x11, cpu);
        benchmark::DoNotOptimize(cpu.ax);
    }
}
BENCHMARK(BM_Int11ThroughTheVectorTable);

// A make and break code pair queued, delivered through int 09h when int 16h enables interrupts,
// and read with int 16h 00h.
void BM_KeystrokeFromPort60hToInt16h(benchmark::State& state) {
    pc::Machine m;
    pc::bios::install(m);
    for (auto _ : state) {
        m.key_scancode(0x1E);
        m.key_scancode(0x9E);
        pc::Cpu cpu;
        m.interrupt(0x16, cpu);
        benchmark::DoNotOptimize(cpu.ax);
    }
}
BENCHMARK(BM_KeystrokeFromPort60hToInt16h);

void BM_Int10ScrollWholeScreen(benchmark::State& state) {
    pc::Machine m;
    pc::bios::install(m);
    for (auto _ : state) {
        pc::Cpu cpu;
        cpu.ax = 0x0601;
        cpu.bx = 0x0700;
        cpu.dx = 0x184F;
        m.interrupt(0x10, cpu);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Int10ScrollWholeScreen);

// One memory access with interrupts enabled: 2 us of virtual time, with the BIOS's timer interrupt
// every 27,000-odd accesses.
void BM_PlatformAccess(benchmark::State& state) {
    pc::Machine m;
    pc::bios::install(m);
    m.sti();
    for (auto _ : state) benchmark::DoNotOptimize(m.peek16(pc::kBdaSegment, pc::bda::kb_head));
}
BENCHMARK(BM_PlatformAccess);

// One pass of a busy delay loop as a program writes it: the keyboard buffer's head and tail, the tick
// count, and an idle poll (which a host answers at every pass).
void BM_DelayLoopPass(benchmark::State& state) {
    pc::Machine m;
    pc::bios::install(m);
    m.sti();
    for (auto _ : state) {
        uint16_t head = m.peek16(pc::kBdaSegment, pc::bda::kb_head);
        uint16_t tail = m.peek16(pc::kBdaSegment, pc::bda::kb_tail);
        uint16_t tick = m.peek16(pc::kBdaSegment, pc::bda::timer_ticks);
        m.idle();
        benchmark::DoNotOptimize(head ^ tail ^ tick);
    }
}
BENCHMARK(BM_DelayLoopPass);

}  // namespace

BENCHMARK_MAIN();
