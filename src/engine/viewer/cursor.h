// The hyperlink cursor: the searches over the link table (which stands in ascending order of line and
// column) and the cursor movement of the arrow, paging and digit keys. Link records are offsets in
// the data segment, 0 for none.
#pragma once

#include <cstdint>

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

// True when the record's line is on the screen: first_line <= line < first_line + text_rows.
bool link_visible(const Engine& e, uint16_t link);

uint16_t first_visible_link(const Engine& e);
uint16_t last_visible_link(const Engine& e);
// The following / preceding record; the last / first record gives itself. None without a cursor.
uint16_t next_link(const Engine& e, uint16_t link);
uint16_t previous_link(const Engine& e, uint16_t link);
// The record on the next line below / above nearest to wanted_column (ties: leftmost going down,
// rightmost going up); with column_search the exact column is sought on the visible lines first.
uint16_t link_below(Engine& e, uint16_t link);
uint16_t link_above(Engine& e, uint16_t link);

// Acts on a cursor key (arrows, Home, End, PgUp, PgDn, Ctrl-Home, Ctrl-End, space and the keypad
// digits) and returns the new cursor, which is visible or none; any other key beeps and keeps it.
uint16_t move_cursor(Engine& e, int16_t key, uint16_t cursor);

}  // namespace orvex::viewer
