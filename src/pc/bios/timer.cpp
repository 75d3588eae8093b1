// The timer: int 08h (IRQ 0) counts ticks in 0040:006C, wraps at midnight, runs down the diskette
// motor, calls the user tick hook int 1Ch and ends the interrupt; int 1Ah reads and sets the count.
//
// The virtual PC has no real-time clock chip: the clock functions 02h-07h answer "clock not
// running" (carry set), as on a PC without one, rather than invent a time of day.
#include "pc/bios/state.h"

namespace pc::bios {

namespace {

constexpr uint8_t kVectorTimer = 0x08, kVectorTime = 0x1A, kVectorUserTick = 0x1C;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEoi = 0x20;
constexpr uint32_t kTicksPerDay = bda::kTicksPerDay;
constexpr uint8_t kMotorBitsMask = 0xF0;  // 0040:003F bits 0-3: diskette motors running

void count_tick(Machine& m) {
    BiosData& d = bda(m);
    if (++d.timer_ticks >= kTicksPerDay) {
        d.timer_ticks = 0;
        d.timer_overflow = 1;
    }
    // 0040:0040 counts down to switching the diskette motors off (0040:003F).
    uint8_t& motor_count = d.floppy[2];
    if (motor_count && --motor_count == 0) d.floppy[1] &= kMotorBitsMask;
}

void int08(Machine& m, Cpu&) {
    count_tick(m);
    Cpu cpu;
    m.interrupt(kVectorUserTick, cpu);
    m.out8(kPicCommand, kEoi);
}

void int1a(Machine& m, Cpu& cpu) {
    BiosData& d = bda(m);
    switch (cpu.ah()) {
    case 0x00:  // read tick count: CX:DX, AL midnight flag (cleared by the read)
        cpu.cx = uint16_t(d.timer_ticks >> 16);
        cpu.dx = uint16_t(d.timer_ticks);
        cpu.set_al(d.timer_overflow);
        d.timer_overflow = 0;
        break;
    case 0x01:  // set tick count from CX:DX
        d.timer_ticks = (uint32_t(cpu.cx) << 16) | cpu.dx;
        d.timer_overflow = 0;
        break;
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:  // real-time clock: none
        cpu.set_carry(true);
        break;
    default: unknown_service(m, kVectorTime, cpu);
    }
}

}  // namespace

void install_timer(Machine& m) {
    m.add_routine(kInt08Timer, "BIOS int 08h timer", int08);
    m.set_vector(kVectorTimer, kInt08Timer);
    // Counting ticks comes out the same when they are delivered late one after another; the user
    // tick it calls is judged on its own (Machine::tick_quiet).
    m.declare_tick_quiet(kInt08Timer);
    m.add_routine(kInt1ATime, "BIOS int 1Ah time of day", int1a);
    m.set_vector(kVectorTime, kInt1ATime);
}

}  // namespace pc::bios
