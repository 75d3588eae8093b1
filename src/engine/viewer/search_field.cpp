// search_field, paint_matches and next_match. The words are compared as the search service compares
// them (wire/search_words.h): folded, each word of the text that begins with a word searched for.
#include "engine/viewer/search_field.h"

#include <cstring>

#include "engine/database/decode_line.h"
#include "engine/database/page_record.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/text_output.h"
#include "engine/viewer/line_mark.h"
#include "engine/viewer/page_display.h"
#include "engine/viewer/search_results.h"
#include "wire/search_words.h"

namespace orvex::viewer {

namespace {

using wire::search::fold;

constexpr uint16_t kBoxColumn = 8, kBoxWidth = 64;  // columns 8-71
// The text starts at column 17 (8 + 9), so 50 characters end at column 66 and the caret at most at
// 67, short of the frame at 71.
constexpr uint16_t kShownChars = kBoxWidth - 14;   // the end of longer words is shown
constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3;
constexpr uint8_t kCaret = '_';
constexpr int kMaxWords = 16;

void draw_box_line(Engine& e, uint16_t row, uint8_t left, uint8_t fill, uint8_t right, uint8_t attr) {
    video::put_cell(e, left, row, kBoxColumn, attr);
    for (uint16_t c = 1; c + 1 < kBoxWidth; ++c) video::put_cell(e, fill, row, uint16_t(kBoxColumn + c), attr);
    video::put_cell(e, right, row, uint16_t(kBoxColumn + kBoxWidth - 1), attr);
}

// The field is drawn whole for each key. The blanks of the middle row go down before the text, so
// that a character taken back and the old caret do not stay on the screen.
void draw_field(Engine& e, const char* text, uint16_t top) {
    const uint8_t attr = e.g.database.colours.inverse_attr;
    draw_box_line(e, top, kTopLeft, kHorizontal, kTopRight, attr);
    video::put_string(e, " Search ", top, kBoxColumn + 2, attr);
    draw_box_line(e, uint16_t(top + 1), kVertical, ' ', kVertical, attr);
    draw_box_line(e, uint16_t(top + 2), kBottomLeft, kHorizontal, kBottomRight, attr);
    // The hint is 28 characters from column 42 (8 + 64 - 30) to 69, which leaves one cell of the
    // frame before the corner.
    video::put_string(e, " Enter: search  Esc: cancel ", uint16_t(top + 2), kBoxColumn + kBoxWidth - 30, attr);
    const size_t n = std::strlen(text);
    const char* shown = n > kShownChars ? text + (n - kShownChars) : text;
    video::put_string(e, "Words:", uint16_t(top + 1), kBoxColumn + 2, attr);
    video::put_string(e, shown, uint16_t(top + 1), kBoxColumn + 9, attr);
    video::put_cell(e, kCaret, uint16_t(top + 1), uint16_t(kBoxColumn + 9 + std::strlen(shown)), attr);
}

// The folded words of the last search, at most kMaxWords: their starts in `folded`, NUL-separated.
int search_words(const Engine& e, char (&folded)[kSearchWordsSize + 1], const char* (&words)[kMaxWords]) {
    // The pointers in `words` point into `folded`, so both arrays must live as long as the caller
    // uses them. A byte that folds to 0 separates words, and a run of such bytes leaves a single
    // NUL. The count can be 0 for text that is not empty, which is why callers test it.
    int count = 0;
    size_t o = 0;
    bool in_word = false;
    for (const char* p = e.g.viewer.search.words; *p && o + 1 < sizeof folded; ++p) {
        const char f = fold(uint8_t(*p));
        if (f) {
            // A word past the sixteenth is still copied but gets no pointer, so it is not looked
            // for on the page.
            if (!in_word && count < kMaxWords) words[count++] = folded + o;
            in_word = true;
            folded[o++] = f;
        } else if (in_word) {
            folded[o++] = 0;
            in_word = false;
        }
    }
    folded[o] = 0;
    return count;
}

// Calls found(column, length) for each word of `line` that begins with one of `words`.
template <class Found>
void each_match(const char* line, const char* const* words, int count, Found found) {
    // Only starts of words are compared: "print" finds "printer" but not "reprint". The length
    // given to `found` is that of the whole word in the line, here 7 and not 5.
    for (size_t i = 0; line[i];) {
        if (!fold(uint8_t(line[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (line[j] && fold(uint8_t(line[j]))) ++j;
        for (int k = 0; k < count; ++k) {
            const size_t n = std::strlen(words[k]);
            // A search word longer than the word in the line cannot match; testing that first
            // keeps the comparison inside the word.
            bool starts = n <= j - i;
            for (size_t c = 0; starts && c < n; ++c) starts = fold(uint8_t(line[i + c])) == words[k][c];
            if (starts) {
                found(i, j - i);
                // One report is enough for a word, even when several search words begin it.
                break;
            }
        }
        i = j;
    }
}

bool line_matches(Engine& e, uint16_t line, const char* const* words, int count) {
    char text[kLineBufferSize];
    database::decode_page_line(e, database::line_at(e, line), text);
    bool any = false;
    each_match(text, words, count, [&](size_t, size_t) { any = true; });
    return any;
}

}  // namespace

FieldResult search_field(Engine& e) {
    const ViewerGlobals& v = e.g.viewer;
    char text[kSearchWordsSize] = {};
    size_t n = 0;
    const uint16_t top = v.window.text_top;
    FieldResult result = FieldResult::cancelled;
    for (;;) {
        draw_field(e, text, top);
        const services::KeyCode key = services::read_key(e);
        if (key == services::kKeyEsc) break;
        if (key == services::kKeyEnter) {
            result = n ? FieldResult::search : FieldResult::cleared;
            // This must come before the redraw below, which paints the marks from the stored
            // words. An empty text stored here ends the marks.
            set_search_words(e, text);
            break;
        }
        if (key == services::kKeyBackspace) {
            if (n) text[--n] = 0;
            continue;
        }
        // Function keys have negative codes and fail the first test. The last byte of `text` stays
        // NUL, so a full field beeps like a key it does not take.
        if (key >= ' ' && key != 0x7F && n + 1 < sizeof text) {
            text[n++] = char(key);
            text[n] = 0;
            continue;
        }
        services::beep(e);
    }
    video::clear_text_window(e);
    draw_page(e);
    return result;
}

void paint_matches(Engine& e) {
    const ViewerGlobals& v = e.g.viewer;
    if (!v.search.words[0]) return;
    char folded[kSearchWordsSize + 1];
    const char* words[kMaxWords];
    const int count = search_words(e, folded, words);
    if (!count) return;
    const uint8_t attr = e.g.database.colours.inverse_attr;
    uint16_t at = database::line_at(e, v.view.first_line);
    if (!at) return;
    char text[kLineBufferSize];
    for (uint16_t i = 0; i < v.window.text_rows && v.view.first_line + i < v.page.line_count; ++i) {
        // The decoder returns the bytes the line took in the record, so `at` moves on to the next
        // line without another search from the top.
        at = uint16_t(at + database::decode_page_line(e, at, text));
        text[kTextWidth] = 0;
        const uint16_t row = uint16_t(v.window.text_top + i);
        each_match(text, words, count, [&](size_t column, size_t length) {
            if (column + length > kTextWidth) length = kTextWidth - column;
            // Text position 0 stands in screen column 1.
            video::set_attr_run(e, row, uint16_t(1 + column), uint16_t(length), attr);
        });
    }
}

bool next_match(Engine& e, int direction, bool& scrolled) {
    ViewerGlobals& v = e.g.viewer;
    scrolled = false;
    char folded[kSearchWordsSize + 1];
    const char* words[kMaxWords];
    const int count = v.search.words[0] ? search_words(e, folded, words) : 0;
    if (!count || !v.page.line_count) return false;
    const int lines = v.page.line_count;
    int from = v.mark.shown ? int(v.mark.line) : direction > 0 ? int(v.view.first_line) - 1
                                                               : int(v.view.first_line) + int(v.window.text_rows);
    // The search stops at either end of the page and does not wrap round.
    for (int l = from + direction; l >= 0 && l < lines; l += direction)
        if (line_matches(e, uint16_t(l), words, count)) {
            scrolled = move_mark(e, uint16_t(l));
            return true;
        }
    return false;
}

}  // namespace orvex::viewer
