// The page record of a topic as it stands in page_buffer: parsing it into PageState, finding its text
// lines, and reading its link records. The record stays compressed; lines are decoded on demand
// (decode_line.h).
//
// Page record: kind (FFh plain, FEh with a hilite table), link count (1 byte narrow, 2 wide), the link
// records (4 or 5 bytes), with FEh the hilite count (1 byte) and records (4 bytes), the line count (1
// or 2 bytes), an optional column-search marker (FFh and a skipped byte), the encoded title, then the
// encoded text lines.
#pragma once

#include <cstdint>

namespace orvex::database {
struct Engine;
}

namespace orvex::database {

constexpr uint8_t kColumnSearchMarker = 0xFF;
constexpr uint16_t kHiliteSize = 4;  // bytes of a hilite record

// Parses the record of `record_length` bytes at page_buffer into PageState. Returns 1; for a kind
// byte other than FFh or FEh, or tables and counts that run past the record, prints the format
// message through DOS, waits for a key and returns 0 (the previous PageState is then not valid).
uint16_t parse_page(Engine& e, uint16_t record_length);
// parse_page for a record at `start` in the data segment, narrow or `wide`: a page the viewer made.
uint16_t parse_page_at(Engine& e, uint16_t start, uint16_t record_length, bool wide);

// The offset of stored text line n of the current page; n equal to line_count gives the end of the
// text, n above it 0 (none). A record that ends early gives its end for lines past that place.
uint16_t line_at(Engine& e, uint16_t n);

// Fields of the link record at `link` (an offset; 0 for none, which gives 0 from every accessor).
uint16_t link_column(const Engine& e, uint16_t link);
uint16_t link_line(const Engine& e, uint16_t link);   // 0-1023
uint16_t link_width(const Engine& e, uint16_t link);  // the W field: the link is painted on W + 2 cells
// A topic number (0 and above) or a command code: narrow 252-255 are -4 to -1; wide is signed.
int16_t link_target(const Engine& e, uint16_t link);

// Sets more_than_window for the current window size (also after set_window_mode).
void update_more_than_window(Engine& e);

}  // namespace orvex::database
