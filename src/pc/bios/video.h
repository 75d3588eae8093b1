// The BIOS video services as typed functions, shared by the int 10h dispatcher (video.cpp), the mode
// and font code (video_modes.cpp) and the text code (video_text.cpp). Internal to pc/bios.
//
// Every function reads the current mode, page and geometry from the BIOS data area, so a program
// that writes those bytes itself is obeyed as on a PC.
#pragma once

#include <cstdint>

#include "pc/bios/state.h"

namespace pc::bios {

constexpr uint16_t kMonoSegment = 0xB000, kColourSegment = 0xB800, kGraphicsSegment = 0xA000;
constexpr uint16_t kCrtcMono = 0x3B4, kCrtcColour = 0x3D4;
constexpr uint16_t kCursorColour = 0x0607, kCursorMono = 0x0B0C;
constexpr uint8_t kCursorHiddenBit = 0x20;  // in the start line (high byte of the shape)
constexpr uint8_t kBlank = 0x20, kNormalAttribute = 0x07;
// EGA/VGA text rows: 25 after a mode set; 24 (the common terminal window) to 50 with another font.
constexpr int kDefaultRows = 25, kMinRows = 24, kMaxRows = 50;
// The modes the BIOS starts in (80x25 colour text, or monochrome text on an MDA) and CGA's 640x200.
constexpr uint8_t kModeColourText = 0x03, kModeCgaHires = 0x06, kModeMonoText = 0x07;

// The layout of the current mode, from the BIOS data area.
struct Geometry {
    bool text;
    int rows, columns;
    uint16_t segment;
    uint16_t page_size;
    uint32_t ram_size;  // bytes of video memory from segment:0000
};
Geometry geometry(Machine& m);

// --- modes and fonts (video_modes.cpp)
// Function 00h: AL as given (bit 7 on EGA/VGA keeps video memory). A mode the adapter does not have
// is ignored; MDA always runs mode 7.
void set_mode(Machine& m, uint8_t al);
// Text rows of a font with `char_height` scan lines (11h/10h-14h), on EGA/VGA in a text mode.
void load_font_rows(Machine& m, int char_height);
void set_rows(Machine& m, int rows);
// Function 0Bh/00h and 10h/01h.
void set_border(Machine& m, uint8_t colour);

// --- text (video_text.cpp)
void set_cursor_shape(Machine& m, uint16_t shape);
void set_cursor_position(Machine& m, uint8_t page, uint8_t row, uint8_t column);
uint16_t cursor_position(Machine& m, uint8_t page);  // row in the high byte, column in the low byte
void set_active_page(Machine& m, uint8_t page);
enum class ScrollDirection { up, down };
// Functions 06h/07h on the active page; lines 0 (or more than the window holds) blanks the window.
void scroll_window(Machine& m, ScrollDirection dir, uint8_t lines, uint8_t attribute, uint8_t top,
                   uint8_t left, uint8_t bottom, uint8_t right);
uint16_t read_cell(Machine& m, uint8_t page);  // attribute in the high byte, character in the low
// Functions 09h (with_attribute) and 0Ah: `count` cells from the cursor, which does not move.
void write_cells(Machine& m, uint8_t page, uint8_t ch, uint8_t attribute, uint16_t count, bool with_attribute);
// Function 0Eh on `page`: BEL, BS, CR and LF act; other characters are written (with `attribute`
// when has_attribute, else keeping the cell's), advancing the cursor and scrolling at the bottom.
void teletype(Machine& m, uint8_t page, uint8_t ch, bool has_attribute = false, uint8_t attribute = 0);

}  // namespace pc::bios
