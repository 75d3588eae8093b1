// The text output primitives: a string, a cell and an attribute run written straight into video
// memory (waiting for the retrace when snow control is on), and the one-line scroll and the clear of
// the page text window through the BIOS. Each hides the mouse pointer while it works.
#pragma once

#include <cstdint>

namespace orvex::video {
struct Engine;
}

namespace orvex::video {

// Runs video_detect when it has not run yet, so that direct writes never land outside video memory.
void ensure_video(Engine& e);

// Writes the NUL-terminated `text` in `attr` into consecutive cells from (row, column); a text that
// passes column 79 goes on at column 0 of the next row. No byte is interpreted. With snow control the
// whole string is written inside one vertical retrace; an empty string neither writes nor waits.
void put_string(Engine& e, const char* text, uint16_t row, uint16_t column, uint8_t attr);

// Writes one cell; with snow control inside a horizontal retrace.
void put_cell(Engine& e, uint8_t ch, uint16_t row, uint16_t column, uint8_t attr);

// Replaces the attribute bytes of `count` cells from (row, column); characters stay. With snow
// control each write waits for a horizontal retrace, interrupts disabled for the whole run. A count of
// 0 writes nothing.
void set_attr_run(Engine& e, uint16_t row, uint16_t column, uint16_t count, uint8_t attr);

// Direction 1 moves the text window's contents down one row and blanks its top row; any other value
// moves them up and blanks the bottom row. Blanks are in the text colour.
void scroll_text_window(Engine& e, uint16_t direction);

// Blanks the whole text window in the text colour.
void clear_text_window(Engine& e);

}  // namespace orvex::video
