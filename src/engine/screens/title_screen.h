// The title screen: topic 0 of the open manual shown as a whole screen, the engine's two lines near the
// bottom, and either the "Reading data file" line or the invitation to press a key with the marching
// frame around rows 18 and 19.
#pragma once

#include <cstdint>

namespace orvex::screens {
struct Engine;
}

namespace orvex::screens {

constexpr uint16_t kTitleWaiting = 0;
constexpr uint16_t kTitleReading = 1;

// Draws the title screen. With reading = 1 it shows "Reading data file. Please wait ..." and returns
// at once; with 0 it waits for a key or a click (animating the frame unless manual flag bit 0 asks for
// a plain wait), and that key is consumed. Returns 0. The screen is left as drawn; topic 0 is the
// loaded page afterwards.
uint16_t title_screen(Engine& e, uint16_t reading);

}  // namespace orvex::screens
