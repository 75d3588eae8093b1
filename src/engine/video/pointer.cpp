// hide_pointer and show_pointer on the register block.
#include "engine/video/pointer.h"

#include "engine/services/dos.h"
#include "engine/video/video_engine.h"
#include "pc/interrupts.h"
#include "pc/mouse/functions.h"

namespace orvex::video {

namespace {
using pc::kIntMouse;

// Both entry points share this helper, which returns early when pointer_present is zero. Otherwise
// it overwrites the shared AX, so callers load their own registers after hiding the pointer.
void call(Engine& e, uint16_t function) {
    if (!e.pointer_present) return;
    e.g.services.regs.ax = function;
    services::call_interrupt(e, kIntMouse);
}
}  // namespace

void hide_pointer(Engine& e) { call(e, pc::mouse::kHide); }

void show_pointer(Engine& e) { call(e, pc::mouse::kShow); }

}  // namespace orvex::video
