// find_index_entry, take_word_at_cursor and is_word_delimiter. The index page stays compressed: its text lines
// are decoded one at a time, forwards, in the order of the link table (which stands in ascending order
// of line), so that each line is decoded at most once and nothing decoded stays behind.
#include "engine/database/lookup.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/database/decode_line.h"
#include "engine/database/loader.h"
#include "engine/database/page_record.h"
#include "engine/database/database_engine.h"
#include "engine/services/strings.h"
#include "engine/video/screen_save.h"

namespace orvex::database {

namespace {

// The 29 punctuation characters that end a word, with the blank in front.
constexpr char kDelimiters[] = " |+=-*&^%$#@!,/:;<>{}[]()~`\\\"'";
static_assert(sizeof kDelimiters - 1 == 30);

constexpr uint16_t kRowCells = video::kScreenColumns;

}  // namespace

bool is_word_delimiter(uint8_t ch) {
    if (ch <= 0x20 || ch >= 0x80) return true;
    return std::memchr(kDelimiters, ch, sizeof kDelimiters - 1) != nullptr;
}

bool whole_entry(const char* entry, const char* word) {
    const size_t n = std::strlen(entry), w = std::strlen(word);
    if (n == w) return std::strcmp(entry, word) == 0;
    if (n < 3 || entry[n - 1] != ')' || std::strncmp(entry, word, w - (w > 0 && word[w - 1] == ')')) != 0) return false;
    if (w > 0 && word[w - 1] == ')') {
        // "NAME(S)" against "NAME(Sxxx)": the word's section begins the entry's.
        return std::strchr(word, '(') != nullptr && n > w;
    }
    // "NAME" against "NAME(S)".
    return entry[w] == '(' && std::strrchr(entry, '(') == entry + w;
}

IndexEntry find_index_entry(Engine& e, char* word) {
    if (word[0] == 0) return {};
    services::text_upper(word);
    if (!load_page(e, kIndexTopic)) return {};
    const PageState& p = e.page;
    if (p.link_count == 0) return {};

    const size_t length = std::strlen(word);
    char text[kLineBufferSize];
    uint16_t link = p.link_table;
    uint16_t current = link_line(e, link);
    uint16_t at = line_at(e, current);
    uint16_t next = uint16_t(at + decode_page_line(e, at, text));
    services::text_upper(text);

    IndexEntry prefix;
    for (uint16_t i = 0; i < p.link_count; ++i, link = uint16_t(link + p.link_size)) {
        const uint16_t line = link_line(e, link);
        if (line < current) continue;  // out of order: passed over
        if (current < line) {
            while (current < line) {
                at = next;
                next = uint16_t(at + decode_page_line(e, at, text));
                ++current;
            }
            services::text_upper(text);
        }
        const size_t column = link_column(e, link);
        const size_t text_length = std::strlen(text);
        if (column > text_length) continue;
        // The entry is the link's text: W + 1 characters from its column.
        char entry[kLineBufferSize];
        const size_t width = std::min<size_t>(link_width(e, link) + 1u, text_length - column);
        std::memcpy(entry, text + column, width);
        entry[width] = 0;
        if (whole_entry(entry, word)) return {link_target(e, link), link, line, true};
        // A word longer than the entry is compared with whatever follows it on the line; past the
        // decoded text nothing matches.
        if (prefix.target == 0 && std::strncmp(text + column, word, length) == 0) prefix = {link_target(e, link), link, line, false};
    }
    return prefix;
}

void take_word_at_cursor(Engine& e) {
    char* word = e.lookup_word;
    word[0] = 0;
    const uint16_t save = e.g.video.current_save;
    if (!save) return;
    const video::ScreenSaveHeader& h = video::screen_save(e, save);
    const uint16_t row = h.cursor_position >> 8;
    const int column = h.cursor_position & 0xFF;
    if ((row + 1u) * video::kRowBytes > h.byte_count || column >= int(kRowCells)) return;

    uint8_t cells[kRowCells + 1];
    const uint8_t* saved = e.at(uint16_t(save + video::kScreenSaveCells + row * video::kRowBytes));
    for (uint16_t c = 0; c < kRowCells; ++c) cells[c] = saved[c * 2];
    cells[kRowCells] = 0;

    int p = column;
    // On a section after a word ("printf(3)" with the cursor on the 3 or a parenthesis): the word.
    auto section_at = [&](int open) {
        if (open < 1 || cells[open] != '(' || is_word_delimiter(cells[open - 1])) return 0;
        int q = open + 1;
        while (q < int(kRowCells) && std::isalnum(cells[q])) ++q;
        return q > open + 1 && q < int(kRowCells) && cells[q] == ')' ? q + 1 - open : 0;
    };
    for (int open = p; open >= 0 && open > p - 8; --open)
        if (cells[open] == '(' && section_at(open) && p <= open + section_at(open)) {
            p = open - 1;
            break;
        }
    if (is_word_delimiter(cells[p]) && p > 0) --p;
    while (p >= 0 && is_word_delimiter(cells[p])) --p;
    while (p >= 0 && !is_word_delimiter(cells[p])) --p;
    ++p;
    uint16_t taken = 0;
    while (p < int(kRowCells) && !is_word_delimiter(cells[p]) && taken < kMaxLookupWord) word[taken++] = char(cells[p++]);
    if (const int n = p < int(kRowCells) ? section_at(p) : 0; n && taken + n <= kMaxLookupWord)
        for (int k = 0; k < n; ++k) word[taken++] = char(cells[p++]);
    word[taken] = 0;
}

}  // namespace orvex::database
