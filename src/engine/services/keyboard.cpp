// read_key (also watching a ScreenLayout), key_waiting, bios_key_pending, beep and await_interrupt.
#include "engine/services/keyboard.h"

#include "pc/bda.h"
#include "engine/services/dos.h"
#include "engine/services/services_engine.h"
#include "pc/interrupts.h"

namespace orvex::services {

namespace {
constexpr uint8_t kBiosReadKey = 0x00;
constexpr uint8_t kBiosKeyStatus = 0x01;
constexpr uint8_t kBiosTeletype = 0x0E;
constexpr uint8_t kBell = 0x07;
using pc::kIntVideo;
}  // namespace

KeyCode read_key(Engine& e) {
    Regs& r = e.g.services.regs;
    r.set_ah(kBiosReadKey);
    call_interrupt(e, kIntKeyboard);
    return r.al() ? KeyCode(r.al()) : KeyCode(-r.ah());
}

KeyCode read_key(Engine& e, ScreenLayout* layout) {
    if (!layout) return read_key(e);
    for (;;) {
        if (key_waiting(e)) return read_key(e);
        if (layout->out_of_date()) {
            layout->lay_out_again();
            continue;
        }
        if (!bios_key_pending(e)) await_interrupt(e);
    }
}

uint16_t key_waiting(Engine& e) {
    // The register block keeps no flags, so the zero flag is read from a direct call.
    pc::Cpu cpu = registers(e, kBiosKeyStatus);
    service(e, kIntKeyboard, cpu);
    return cpu.zero() ? 0 : 1;
}

uint16_t bios_key_pending(Engine& e) {
    const uint16_t head = e.m.peek16(pc::kBdaSegment, pc::bda::kb_head);
    const uint16_t tail = e.m.peek16(pc::kBdaSegment, pc::bda::kb_tail);
    return head != tail ? 1 : 0;
}

void beep(Engine& e) {
    Regs& r = e.g.services.regs;
    r.set_ah(kBiosTeletype);
    r.set_al(kBell);
    r.bx = 0;
    call_interrupt(e, kIntVideo);
}

void await_interrupt(Engine& e) {
    const bool was_enabled = e.m.interrupts_enabled();
    if (!was_enabled) e.m.sti();
    e.m.halt();
    if (!was_enabled) e.m.cli();
}


}  // namespace orvex::services
