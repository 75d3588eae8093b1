// The page viewer's input loop: keys, clicks on the frame and the scroll lines (with auto-repeat),
// the right and both buttons, and the highlight following the pointer over the page's hyperlinks.
//
// The page and its links belong to the viewer; the mouse layer sees them through ViewerView, which
// the viewer fills. A hyperlink is named by a non-zero handle the viewer chooses (the offset of its
// link record); 0 is "no hyperlink". The window's rows come from text_window (video_globals.h).
#pragma once

#include <cstdint>

#include "engine/services/keyboard.h"

namespace orvex::mouse {
struct Engine;
}

namespace orvex::mouse {

// Where a hyperlink stands: its text line, its first screen column and its length (the width field
// W of its link record). It is painted on length + 2 cells from its first column.
struct LinkPlace {
    uint16_t line;
    uint16_t column;
    uint16_t length;
};

class ViewerView {
public:
    virtual ~ViewerView() = default;
    // The text line shown on the window's first text row.
    virtual uint16_t first_line() = 0;
    // The page has more lines than the window shows.
    virtual bool more_than_window() = 0;
    // Lines of the page lie below the window (first_line + text_rows < line_count).
    virtual bool lines_below() = 0;
    // The hyperlinks visible in the window, in the order of the link table: the first one, and the one
    // after `link`; 0 when there is none (more).
    virtual uint16_t first_visible_link() = 0;
    virtual uint16_t next_visible_link(uint16_t link) = 0;
    virtual LinkPlace link_place(uint16_t link) = 0;
};

// The next input of the page viewer: a key, or the KeyCode of a click (zone_dispatch on
// viewer_zones), -59 for both buttons and 27 for the right button, each after the release. `cursor`
// is the current hyperlink and follows the pointer. Without a mouse this is read_key. `layout`, when
// given, is looked at each time round the wait (services::ScreenLayout).
services::KeyCode viewer_input(Engine& e, ViewerView& view, uint16_t& cursor,
                               services::ScreenLayout* layout = nullptr);

// After a mouse event: the pointer character for the frame's sides and scroll lines, or the plain
// pointer and hover_link; zone 1 of viewer_zones then covers the current hyperlink.
void viewer_hover(Engine& e, ViewerView& view, uint16_t& cursor);

// Makes the first visible hyperlink under the pointer current, repainting the old one in link_attr
// and the new one in cursor_attr.
void hover_link(Engine& e, ViewerView& view, uint16_t& cursor);

}  // namespace orvex::mouse
