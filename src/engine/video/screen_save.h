// The whole-screen save buffer: the screen of the program that ran before the viewer appeared, with
// its cursor and an estimate of its border colour, kept in an arena block and put back on exit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvex::video {
struct Engine;
}

namespace orvex::video {

// The fixed part of a ScreenSave, laid over the start of its block; the cells follow it.
// Packed: the owner's arena block may start at any offset, as arena blocks carry no alignment.
struct [[gnu::packed]] ScreenSaveHeader {
    uint16_t cursor_shape;     // CX of the BIOS cursor query: start line high, end line low
    uint16_t cursor_position;  // DX of the same query: row high, column low
    uint16_t byte_count;       // rows x 160 at the time of the save
    uint16_t border_attr;      // its high nibble (low byte) is the border colour to restore
};
static_assert(sizeof(ScreenSaveHeader) == 8);
static_assert(offsetof(ScreenSaveHeader, border_attr) == 6);

constexpr uint16_t kScreenSaveCells = sizeof(ScreenSaveHeader);
constexpr uint8_t kBlackBorder = 0x07;
constexpr uint8_t kWhiteForeground = 0x07;

// The block size owners allocate for a save of the screen as it is now: rows x 160 + 10.
uint16_t screen_save_size(Engine& e);

// The header of the save at `save` (an offset in the data segment).
ScreenSaveHeader& screen_save(Engine& e, uint16_t save);

// Fills the save at `save` from the screen: cursor shape and position, rows x 160 bytes of cells
// from video memory offset 0, and the border estimate (the mean background rounded up, white on it).
void save_screen(Engine& e, uint16_t save);

// Puts the saved cells back (the saved byte count, whatever the rows are now), then the cursor
// position and shape and the border. Rows the screen has beyond the saved ones came into view after
// the save and are put back blank (07h), as the program had them.
void restore_screen(Engine& e, uint16_t save);

// Puts back the saved rows first to last (inclusive, up to the screen's last row) only; cursor and
// border stay. Rows beyond the saved byte count are put back blank (07h).
void restore_rows(Engine& e, uint16_t save, uint16_t first, uint16_t last);

// Puts back the saved cursor position, then the saved shape.
void restore_cursor(Engine& e, uint16_t save);

}  // namespace orvex::video
