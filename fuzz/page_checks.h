// What must hold of any page that load_page or parse_page accepted, whatever its bytes: the parse
// stays inside the record, every line decodes inside it and inside the line buffer, link fields stay
// in their ranges, and showing the page, scrolling it and moving the hyperlink cursor over it keep to
// the window and to the link table. Shared by the database and page harnesses.
#pragma once

#include <cstdint>

namespace orvex {
struct Engine;
}

namespace fuzz {

// Checks the parse of the page now in PageState, whose record is at most `record_limit` bytes.
void check_page_state(orvex::Engine& e, uint32_t record_limit);

// Decodes every stored line (at most a few thousand) and reads every link record.
void check_page_lines(orvex::Engine& e);

// Draws the frame and the page, scrolls and moves the cursor with the cursor keys; video memory past
// the screen is guarded and the cursor must stay a visible link record or none.
void check_page_display(orvex::Engine& e);

}  // namespace fuzz
