// Searching from the viewer: the one-line search field that `/` opens over the window, the marks of
// the last search's words on the page on show, and the keys that go to the next and the previous line
// that holds one (n and N, as in less).
#pragma once

#include <cstdint>

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

constexpr int16_t kKeySearch = '/';
constexpr int16_t kKeyNextMatch = 'n', kKeyPreviousMatch = 'N';

enum class FieldResult { search, cleared, cancelled };

// Runs the field over the top of the text window: typed characters, Backspace, Enter, Esc. Enter with
// words makes them the search's words (search_results.h) and gives `search`; Enter on an empty field
// ends the last search (`cleared`); Esc leaves the words as they were (`cancelled`). The window is
// drawn again afterwards either way, which also brings the marks up to date.
FieldResult search_field(Engine& e);

// Paints the words of the last search where they stand on the visible lines of the page on show:
// every word of a line that begins with one of them, in inverse_attr. paint_marks calls it.
void paint_matches(Engine& e);

// n (direction +1) and N (-1): marks the next line below (above) the marked line, or below the top
// (above the bottom) of the window when no line is marked, that holds a word of the last search, and
// scrolls it into view (line_mark.h). False, with nothing changed, when there is no such line or no
// search; true when the page moved (the caller's cursor may then be out of view).
bool next_match(Engine& e, int direction, bool& scrolled);

}  // namespace orvex::viewer
