// The display adapter: where text video memory lies, snow control, the row count, the video mode, the
// text cursor, the border colour and clearing the whole screen. The screen save is screen_save.h.
#pragma once

#include <cstdint>

namespace orvex::video {
struct Engine;
}

namespace orvex::video {

constexpr uint8_t kModeColourText = 3;   // 80 x 25 colour text
constexpr uint8_t kModeMonoText = 2;     // 80 x 25 text without colour burst (composite monitors)
constexpr uint16_t kCursorHidden = 0x2000;

// Sets video_segment and snow_control: B000h on a monochrome equipment setting (mode and snow
// control left alone); otherwise B800h, mode 3 unless the adapter is in mode 2 or 3, and snow control
// on when no EGA or VGA answers.
void video_detect(Engine& e);

// Sets snow_control to `flag`.
void set_snow_control(Engine& e, uint16_t flag);

// The number of text rows: 25 without EGA/VGA, else the font information's DL + 1. Asked each time.
uint16_t screen_rows(Engine& e);

// BIOS function 00h with `mode`.
void set_video_mode(Engine& e, uint8_t mode);

// The current mode, from BIOS function 0Fh (AL).
uint8_t get_video_mode(Engine& e);

// Puts the text cursor of page 0 at (row, column).
void set_cursor(Engine& e, uint16_t row, uint16_t column);

// Hides the text cursor (shape 2000h).
void hide_cursor(Engine& e);

// Sets the border (overscan) colour to the high nibble of `attr`; nothing on a monochrome adapter.
void set_border(Engine& e, uint8_t attr);

// Blanks the whole screen in `attr`, sets the border from it and homes the cursor, with the mouse
// pointer hidden meanwhile.
void clear_screen(Engine& e, uint8_t attr);

}  // namespace orvex::video
