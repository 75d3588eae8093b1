// hide_pointer and show_pointer on the register block.
#include "engine/video/pointer.h"

#include "engine/services/dos.h"
#include "engine/services/engine.h"

namespace orvex::video {

namespace {
constexpr uint8_t kIntMouse = 0x33;
constexpr uint16_t kShowPointer = 0x01, kHidePointer = 0x02;

void call(Engine& e, uint16_t function) {
    if (!e.g.mouse.state.mouse_present) return;
    e.g.services.regs.ax = function;
    services::call_interrupt(e, kIntMouse);
}
}  // namespace

void hide_pointer(Engine& e) { call(e, kHidePointer); }

void show_pointer(Engine& e) { call(e, kShowPointer); }

}  // namespace orvex::video
