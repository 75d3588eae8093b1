// lookup_in_context and find_entry_line.
#include "engine/viewer/context_lookup.h"

#include <cstring>

#include "engine/database/decode_line.h"
#include "engine/database/loader.h"
#include "engine/database/lookup.h"
#include "engine/database/page_record.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/services/strings.h"
#include "engine/viewer/command_words.h"
#include "engine/viewer/line_mark.h"
#include "engine/viewer/lookup_manuals.h"

namespace orvex::viewer {

namespace {

using On = CommandWords::On;

// Whether `text` at `at` holds `name` as one whole name of a list: the name, then the line's end, a
// blank, a comma, '=', '[' or '<'.
bool name_at(const char* text, size_t at, const char* name) {
    const size_t n = std::strlen(name);
    if (std::strncmp(text + at, name, n) != 0) return false;
    const char next = text[at + n];
    return next == 0 || next == ' ' || next == ',' || next == '=' || next == '[' || next == '<';
}

// Whether the line's list of names from `at` holds `name`: the first word, and each one after a
// comma ("-x, --extract, --get"); the first word not followed by a comma ends the list.
bool list_holds(const char* text, size_t at, const char* name) {
    for (size_t i = at;;) {
        if (name_at(text, i, name)) return true;
        while (text[i] && text[i] != ',' && text[i] != ' ') ++i;
        if (text[i] != ',') return false;
        ++i;
        while (text[i] == ' ') ++i;
    }
}

// Copies `from` into lookup_word and looks it up in the manuals; only an entry that is the whole
// name counts when `whole` is set (a prefix of a longer name is not the page asked for).
int16_t lookup_name(Engine& e, const char* from, bool whole) {
    char* word = e.lookup_word;
    services::text_copy(word, from, database::kMaxLookupWord);
    char asked[database::kMaxLookupWord + 1];
    std::memcpy(asked, word, sizeof asked);
    const uint16_t depth = e.g.viewer.history_depth;
    const int16_t t = lookup_in_manuals(e, word);
    if (t <= 0 || !whole) return t;
    // The manual the word was found in is the open one: its index says whether the entry was whole.
    const database::IndexEntry found = database::find_index_entry(e, asked);
    if (found.exact && found.target == t) return t;
    e.g.viewer.history_depth = depth;
    return 0;
}

// Opens `topic` with `line` in view and marked, as a page the user comes back to.
int16_t show_at_line(Engine& e, int16_t topic, int line) {
    if (line >= 0) mark_line(e, topic, uint16_t(line));
    e.g.viewer.restoring = 0;
    return topic;
}

// The page of `name` with the entry of `entry` in view (entry "" or not found: its top).
int16_t page_at_entry(Engine& e, const char* name, bool whole, const char* entry, const char* second = nullptr) {
    const int16_t t = lookup_name(e, name, whole);
    if (t <= 0 || !entry || !entry[0]) return t;
    if (!database::load_page(e, t)) return t;
    int line = find_entry_line(e, entry);
    if (line < 0 && second && second[0] && std::strcmp(second, entry) != 0) line = find_entry_line(e, second);
    return show_at_line(e, t, line);
}

// cmd-sub, the subcommand's own page.
void sub_page_name(char* out, const CommandWords& w) {
    const size_t n = services::text_copy(out, w.command, database::kMaxLookupWord);
    if (n >= database::kMaxLookupWord) return;
    out[n] = '-';
    services::text_copy(out + n + 1, w.subcommand, database::kMaxLookupWord - n - 1);
}

int16_t lookup_command_line(Engine& e, const wire::ShellContextBlock& c) {
    const CommandWords w = parse_command_line(c.line, c.line_length, c.cursor);

    char sub_page[2 * kCommandWordSize + 1] = {};
    if (w.subcommand[0]) sub_page_name(sub_page, w);
    switch (w.on) {
    case On::nothing: return 0;
    case On::command: return page_at_entry(e, w.command, false, nullptr);
    case On::option: {
        // An option of the whole bundle ("-name") before one letter of it ("-n").
        if (sub_page[0]) {
            const int16_t t = lookup_name(e, sub_page, true);
            if (t > 0 && database::load_page(e, t)) {
                int line = find_entry_line(e, w.whole);
                if (line < 0) line = find_entry_line(e, w.option);
                if (line >= 0) return show_at_line(e, t, line);
                // Not the subcommand's option: the command's own page may have it.
                e.g.viewer.history_depth = uint16_t(e.g.viewer.history_depth - 1);
            }
        }
        return page_at_entry(e, w.command, false, w.whole, w.option);
    }
    case On::subcommand: {
        if (const int16_t t = lookup_name(e, sub_page, true); t > 0) return t;
        return page_at_entry(e, w.command, false, w.subcommand);
    }
    case On::argument: {
        // A word that names a page opens it; any other argument opens its command's page.
        if (const int16_t t = lookup_name(e, w.word, true); t > 0) return t;
        return page_at_entry(e, w.command, false, w.subcommand);
    }
    }
    return 0;
}

}  // namespace

int find_entry_line(Engine& e, const char* option) {
    const PageState& p = e.g.viewer.page;
    char text[database::kLineBufferSize];
    int best = -1;
    size_t best_indent = ~size_t(0);
    for (uint16_t n = 0; n < p.line_count; ++n) {
        database::decode_page_line(e, database::line_at(e, n), text);
        size_t indent = 0;
        while (text[indent] == ' ') ++indent;
        if (indent >= best_indent || !text[indent]) continue;
        if (list_holds(text, indent, option)) {
            best = n;
            best_indent = indent;
        }
    }
    return best;
}

int16_t lookup_in_context(Engine& e, const wire::ShellContextBlock& context) {
    char* word = e.lookup_word;
    // The pages of the machine's commands lie in manuals of their own: every manual is asked.
    struct AllManuals {
        uint8_t& flag;
        uint8_t kept;
        explicit AllManuals(uint8_t& f) : flag(f), kept(f) { flag = 1; }
        ~AllManuals() { flag = kept; }
    } all(e.g.database.lookup_all);
    if (context.flags & wire::kShellInForeground) {
        const int16_t t = lookup_command_line(e, context);
        if (t > 0) return t;
        // Nothing known of the line: the word under the cursor as it stands, for the failed box too.
        database::take_word_at_cursor(e);
        return lookup_in_manuals(e, word);
    }
    // Another program in front: a word a manual knows wins, then the program's own page.
    database::take_word_at_cursor(e);
    int16_t t = lookup_in_manuals(e, word);
    if (t != 0 || !context.program[0]) return t;
    char screen_word[database::kMaxLookupWord + 1];
    std::memcpy(screen_word, word, sizeof screen_word);
    t = lookup_name(e, context.program, false);
    if (t == 0) std::memcpy(word, screen_word, sizeof screen_word);
    return t;
}

}  // namespace orvex::viewer
