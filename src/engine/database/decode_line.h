// The line decoder shared by page text, page titles and the run-length coded picture lines of the
// fixed screens. A stored line is a sequence of codes ended by 00h (see decode_line.cpp for the
// table); the decoder expands it into display characters in a buffer of kLineBufferSize bytes.
#pragma once

#include <cstdint>

#include "engine/database/database_globals.h"

namespace orvex::database {
struct Engine;
}

namespace orvex::database {

// The codes of a stored line; the page record walker skips lines by them too.
using wire::ox::kCodeEnd, wire::ox::kCodeRun, wire::ox::kCodeWord, wire::ox::kCodeWordSpace;
using wire::ox::kCodeCapWord, wire::ox::kCodeCapWordSpace, wire::ox::kCodeEscape;

// Decodes the stored line at `line` into `out` (kLineBufferSize bytes) and returns the number of
// stored bytes consumed, the closing 00h included. `out` always ends with a NUL; an escaped 00h
// (FFh 00h) puts a NUL into it earlier, which ends the displayed text while decoding goes on to the
// real end of the line.
//
// Bounds, none of which occur in valid data:
// - no byte at or past `end` is read; a line cut off by `end` ends there, and the count returned is
//   the bytes up to `end` (an escape or code whose operand lies past `end` is dropped);
// - output beyond 99 characters is dropped (the count returned still covers the whole line);
// - word 0, a word above the dictionary's size, or any word while no manual is open, is taken as an
//   empty word: 02h and 04h write nothing, 03h and 05h write only their space;
// - 04h and 05h with an empty word write nothing for the word (05h still writes its space).
// Words are read from the open manual's dictionary inside header_buffer.
uint16_t decode_line(const Engine& e, const uint8_t* line, const uint8_t* end, char* out);

// The same for a constant picture line, which is always well formed and ends with its 00h.
uint16_t decode_line(const Engine& e, const uint8_t* line, char* out);

// A line of the current page at data-segment offset `line`, bounded by the end of the page record.
uint16_t decode_page_line(const Engine& e, uint16_t line, char* out);

}  // namespace orvex::database
