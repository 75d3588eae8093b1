// The mouse pointer taken out of video memory around the writes that go there directly, and put
// back afterwards (mouse driver functions 02h and 01h, which count, so that pairs nest). Nothing
// happens without a mouse. The mouse layer above builds on these (mouse::hide_pointer).
#pragma once

namespace orvex::video {
struct Engine;
}

namespace orvex::video {

void hide_pointer(Engine& e);
void show_pointer(Engine& e);

}  // namespace orvex::video
