// The globals of the screen and video subsystem, one record in the data segment (engine.h), and the
// rectangle type the effects, the window layout and the mouse layer share.
#pragma once

#include <cstdint>

namespace orvex::video {

constexpr uint16_t kVideoMonoSegment = 0xB000;
constexpr uint16_t kVideoColourSegment = 0xB800;
constexpr uint16_t kScreenColumns = 80;
constexpr uint16_t kRowBytes = 160;  // one row of 80 cells, character then attribute
// Attribute bits: bit 7 is blink (or a bright background), bits 4-6 the background colour.
constexpr uint8_t kBlinkBit = 0x80, kNoBlink = 0x7F;
constexpr uint8_t kBackgroundBits = 0x70;

// A rectangle of cells; every edge is inclusive.
struct Rect {
    uint8_t left, top, right, bottom;
};
static_assert(sizeof(Rect) == 4);

// The seven attributes the program draws with, in stored order.
struct ColourSet {
    uint8_t text_attr = 0x07;
    uint8_t inverse_attr = 0x70;
    uint8_t link_attr = 0x0F;
    uint8_t cursor_attr = 0x70;
    uint8_t border_attr = 0x07;
    uint8_t hilite1_attr = 0x07;
    uint8_t hilite2_attr = 0x07;
};
static_assert(sizeof(ColourSet) == 7);

struct VideoGlobals {
    uint16_t video_segment = 0;  // 0 until video_detect has run
    uint16_t snow_control = 0;   // non-zero: direct writes wait for the display's retrace
    uint16_t current_save = 0;   // offset of the ScreenSave now in force (start-up or pop-up), 0 for none
    // The page text window (columns 1-78 of the window's text rows). The window layout keeps it
    // (set_window_mode); the page-change effects clip to it and the text-window scroll and clear
    // work on it. Until the first layout it is the full-screen window of a 25-row screen.
    Rect text_window = {1, 3, 78, 23};
};

}  // namespace orvex::video
