// lookup_topic, word_at_cursor and is_word_delimiter. The index page stays compressed: its text lines
// are decoded one at a time, forwards, in the order of the link table (which stands in ascending order
// of line), so that each line is decoded at most once and nothing decoded stays behind.
#include "database/lookup.h"

#include <cstring>

#include "database/loader.h"
#include "services/engine.h"
#include "services/strings.h"
#include "video/screen_save.h"
#include "viewer/decode_line.h"
#include "viewer/history.h"
#include "viewer/page_record.h"
#include "viewer/view_loop.h"

namespace orvex::database {

namespace {

// The 29 punctuation characters that end a word, with the blank in front.
constexpr char kDelimiters[] = " |+=-*&^%$#@!,/:;<>{}[]()~`\\\"'";
static_assert(sizeof kDelimiters - 1 == 30);

constexpr uint16_t kRowCells = video::kScreenColumns;

// The first line to show when the index entry on `line` is the one looked up: the top of the page
// when it fits the window, else the entry's line, pulled up so that the window is full.
uint16_t first_line_showing(const Engine& e, uint16_t line) {
    const viewer::PageState& p = e.g.viewer.page;
    if (!p.more_than_window) return 0;
    const uint16_t rows = e.g.viewer.window.text_rows;
    int first = line;
    while (first > 0 && first + rows > p.line_count) --first;
    return uint16_t(first);
}

}  // namespace

bool is_word_delimiter(uint8_t ch) {
    if (ch <= 0x20 || ch >= 0x80) return true;
    return std::memchr(kDelimiters, ch, sizeof kDelimiters - 1) != nullptr;
}

int16_t lookup_topic(Engine& e, char* word) {
    if (word[0] == 0) return 0;
    services::text_upper(word);
    if (!load_page(e, viewer::kIndexTopic)) return 0;
    const viewer::PageState& p = e.g.viewer.page;
    if (p.link_count == 0) return 0;

    const size_t length = std::strlen(word);
    char text[viewer::kLineBufferSize];
    uint16_t link = p.link_table;
    uint16_t current = viewer::link_line(e, link);
    uint16_t at = viewer::line_at(e, current);
    uint16_t next = uint16_t(at + viewer::decode_page_line(e, at, text));
    services::text_upper(text);

    for (uint16_t i = 0; i < p.link_count; ++i, link = uint16_t(link + p.link_size)) {
        const uint16_t line = viewer::link_line(e, link);
        if (line < current) continue;  // out of order: passed over
        if (current < line) {
            while (current < line) {
                at = next;
                next = uint16_t(at + viewer::decode_page_line(e, at, text));
                ++current;
            }
            services::text_upper(text);
        }
        const size_t column = viewer::link_column(e, link);
        // A word longer than the entry is compared with whatever follows it on the line; past the
        // decoded text nothing matches.
        if (column > std::strlen(text) || std::strncmp(text + column, word, length) != 0) continue;
        viewer::history_push(e, viewer::kIndexTopic, link, first_line_showing(e, line), viewer::Transition::none());
        return viewer::link_target(e, link);
    }
    return 0;
}

int16_t word_at_cursor(Engine& e) {
    char* word = e.g.startup.options.lookup_word;
    word[0] = 0;
    const uint16_t save = e.g.video.current_save;
    if (!save) return 0;
    const video::ScreenSaveHeader& h = video::screen_save(e, save);
    const uint16_t row = h.cursor_position >> 8;
    const int column = h.cursor_position & 0xFF;
    if ((row + 1u) * video::kRowBytes > h.byte_count || column >= int(kRowCells)) return 0;

    uint8_t cells[kRowCells + 1];
    const uint8_t* saved = e.at(uint16_t(save + video::kScreenSaveCells + row * video::kRowBytes));
    for (uint16_t c = 0; c < kRowCells; ++c) cells[c] = saved[c * 2];
    cells[kRowCells] = 0;

    int p = column;
    if (is_word_delimiter(cells[p]) && p > 0) --p;
    while (p >= 0 && is_word_delimiter(cells[p])) --p;
    while (p >= 0 && !is_word_delimiter(cells[p])) --p;
    ++p;
    uint16_t taken = 0;
    while (p < int(kRowCells) && !is_word_delimiter(cells[p]) && taken < kMaxLookupWord) word[taken++] = char(cells[p++]);
    word[taken] = 0;
    return lookup_topic(e, word);
}

}  // namespace orvex::database
