// Power-on of the BIOS: the vector table, the BIOS data area, the default handlers, and then each
// service family's own set-up (video mode, keyboard buffer, timer, system services).
#include <cstdio>

#include "pc/bios/bios.h"
#include "pc/bios/state.h"

namespace pc::bios {

namespace {


constexpr uint16_t kEquipFloppy = 0x0001;
constexpr uint16_t kEquipPointingDevice = 0x0004;
constexpr uint16_t kEquipOnePrinter = 0x4000;
constexpr uint16_t kEquipVideoColour80 = 0x0020, kEquipVideoMono = 0x0030;
constexpr uint8_t kKbFlags3Enhanced = 0x10;  // 101/102-key keyboard installed

uint16_t equipment_word(const MachineConfig& c) {
    uint16_t w = kEquipFloppy | kEquipOnePrinter;
    if (c.mouse) w |= kEquipPointingDevice;
    w |= c.adapter == Adapter::mda ? kEquipVideoMono : kEquipVideoColour80;
    return w;
}

void fill_data_area(Machine& m) {
    BiosData& d = bda(m);
    d.lpt_ports[0] = kLpt1Port;
    d.equipment = equipment_word(m.config());
    d.memory_kb = kMemoryKb;
    d.kb_head = d.kb_tail = kKeyboardBufferStart;
    d.kb_buffer_start = kKeyboardBufferStart;
    d.kb_buffer_end = kKeyboardBufferEnd;
    d.kb_flags3 = kKbFlags3Enhanced;
    d.disk[1] = 1;  // 0040:0075, number of fixed disks
}

void install_defaults(Machine& m) {
    m.add_routine(kDummyIret, "BIOS dummy IRET", [](Machine&, Cpu&) {});
    m.declare_tick_quiet(kDummyIret);  // the user tick (1Ch) of a PC where nothing hooked it
    m.add_routine(kMasterIrqDefault, "BIOS unexpected IRQ 2-7",
                  [](Machine& mm, Cpu&) { mm.out8(kPicMasterCommand, kNonSpecificEoi); });
    m.add_routine(kSlaveIrqDefault, "BIOS unexpected IRQ 8-15", [](Machine& mm, Cpu&) {
        mm.out8(kPicSlaveCommand, kNonSpecificEoi);
        mm.out8(kPicMasterCommand, kNonSpecificEoi);
    });
    for (int v = 0; v < 256; ++v) m.set_vector(uint8_t(v), kDummyIret);
    for (int irq = 2; irq < 8; ++irq) m.set_vector(Machine::irq_vector(irq), kMasterIrqDefault);
    for (int irq = 8; irq < 16; ++irq) m.set_vector(Machine::irq_vector(irq), kSlaveIrqDefault);
}

}  // namespace

void unknown_service(Machine& m, uint8_t vector, const Cpu& cpu) {
    char b[64];
    std::snprintf(b, sizeof b, "int %02Xh with AX=%04Xh: no such BIOS service", vector, cpu.ax);
    m.fault(b);
}

void install(Machine& m) {
    m.install<BiosState>(m.config().adapter);
    install_defaults(m);
    fill_data_area(m);
    install_system(m);
    install_timer(m);
    install_keyboard(m);
    install_video(m);
}

}  // namespace pc::bios
