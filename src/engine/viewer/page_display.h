// Showing the loaded page in the window: the title, the visible text lines, the link and hilite
// colours painted over them, and the one-line scroll that decodes only the line coming in.
#pragma once

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

// Writes the title and the visible lines, then paint_marks. The text area must be blank (every caller
// clears it first: a transition effect, clear_text_window or draw_frame).
void draw_page(Engine& e);

// Paints link_attr and the hilite colours on the visible lines, then the marked line of the page, if
// any (line_mark.h), and the words of the last search (search_field.h); characters stay. Runs are cut at the
// end of their screen row (valid pages never reach it), so that a bad record cannot paint onto the
// next row or past video memory.
void paint_marks(Engine& e);

// +1 shows one line more at the top, -1 one more at the bottom; nothing when the page cannot move so.
void scroll_line(Engine& e, int direction);

}  // namespace orvex::viewer
