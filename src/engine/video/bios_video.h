// Thin wrappers over the BIOS video service (int 10h) that the video subsystem shares: each fills the
// register block and issues the interrupt. Everything above them speaks rows, columns and attributes.
#pragma once

#include <cstdint>

#include "engine/video/video_globals.h"
#include "pc/interrupts.h"

namespace orvex::video {
struct Engine;
}

namespace orvex::video {

using pc::kIntVideo;
using pc::kIntEquipment;

// Function 12h with BL = 10h: true when an EGA or VGA answers (BL comes back 4 or less).
bool ega_present(Engine& e);

enum class ScrollFunction : uint8_t { up = 0x06, down = 0x07 };
// Function 06h or 07h: `lines` lines (0 blanks the window) over `window`, blank lines in `attr`.
void bios_scroll(Engine& e, ScrollFunction f, uint8_t lines, uint8_t attr, Rect window);

}  // namespace orvex::video
