// parse_command_line: a small reader of shell words, enough to tell what the cursor is on.
#include "engine/viewer/command_words.h"

#include <cstring>

namespace orvex::viewer {

namespace {

constexpr size_t kMaxWords = 64;

struct Word {
    size_t begin = 0, end = 0;       // where it stands on the line, end just after it
    bool breaks = false;             // an operator that ends a segment
    char text[kCommandWordSize] = {};  // quotes and backslashes read
};

// Prefix commands that run the command after them, with the options of theirs that take a value.
struct Prefix {
    const char* name;
    const char* options_with_value;  // one letter each
    bool first_word_is_value;        // timeout's duration
};
constexpr Prefix kPrefixes[] = {
    {"sudo", "ugCDhprtU", false}, {"doas", "uC", false}, {"env", "uCS", false},   {"time", "fo", false},
    {"nice", "n", false},         {"nohup", "", false},  {"exec", "a", false},    {"command", "", false},
    {"builtin", "", false},       {"stdbuf", "ioe", false}, {"ionice", "cnp", false}, {"timeout", "sk", true},
    {"xargs", "adEeILlnPs", false}, {"watch", "nd", false}, {"strace", "eopsu", false}, {"chrt", "", false},
    {"taskset", "", false},
};

const Prefix* prefix_of(const char* word) {
    for (const Prefix& p : kPrefixes)
        if (std::strcmp(p.name, word) == 0) return &p;
    return nullptr;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

bool operator_char(char c) { return c == '|' || c == '&' || c == ';' || c == '(' || c == ')' || c == '`'; }

// Splits the line into words and operators.
size_t split_words(const char* line, size_t length, Word* words) {
    size_t count = 0, i = 0;
    while (i < length && count < kMaxWords) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        Word& w = words[count++];
        w.begin = i;
        if (operator_char(line[i]) || (line[i] == '$' && i + 1 < length && line[i + 1] == '(')) {
            const char c = line[i];
            i += (c == '$') ? 2 : 1;
            if ((c == '|' || c == '&') && i < length && line[i] == c) ++i;  // || and &&
            w.breaks = true;
            w.end = i;
            continue;
        }
        size_t taken = 0;
        char quote = 0;
        while (i < length) {
            const char c = line[i];
            if (!quote && (blank(c) || operator_char(c))) break;
            if (!quote && c == '$' && i + 1 < length && line[i + 1] == '(') break;
            ++i;
            if (quote) {
                if (c == quote) {
                    quote = 0;
                    continue;
                }
            } else if (c == '\'' || c == '"') {
                quote = c;
                continue;
            } else if (c == '\\' && i < length) {
                if (taken + 1 < kCommandWordSize) w.text[taken++] = line[i];
                ++i;
                continue;
            }
            if (taken + 1 < kCommandWordSize) w.text[taken++] = c;
        }
        w.end = i;
    }
    return count;
}

void copy_word(char* to, const char* from, size_t length = kCommandWordSize - 1) {
    size_t n = 0;
    while (from[n] && n < length && n + 1 < kCommandWordSize) {
        to[n] = from[n];
        ++n;
    }
    to[n] = 0;
}

bool is_assignment(const char* w) {
    if (!(w[0] == '_' || (w[0] >= 'A' && w[0] <= 'Z') || (w[0] >= 'a' && w[0] <= 'z'))) return false;
    for (const char* p = w; *p; ++p) {
        if (*p == '=') return true;
        if (!(*p == '_' || (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9'))) return false;
    }
    return false;
}

const char* last_component(const char* w) {
    const char* slash = std::strrchr(w, '/');
    return slash && slash[1] ? slash + 1 : w;
}

// The option under the cursor in word `w`, which begins with '-', with the cursor at index `at` of
// its text (its length: just after it).
void take_option(CommandWords& out, const Word& w, size_t at, const char* line) {
    const char* t = w.text;
    copy_word(out.word, t);
    size_t value = std::strcspn(t, "=");
    if (t[1] == '-' || t[1] == 0) {  // --long[=value], or "-" and "--" alone
        copy_word(out.option, t, value);
        copy_word(out.whole, out.option);
        return;
    }
    copy_word(out.whole, t, value);
    // One letter of a bundle: the letter under the cursor, the first one on the dash, the last one
    // just after the word. The cursor's index counts line characters; quotes in an option are rare
    // enough to be read as they stand.
    (void)line;
    size_t letter = at < 1 ? 1 : at;
    const size_t letters = value;
    if (letter >= letters) letter = letters - 1;
    out.option[0] = '-';
    out.option[1] = t[letter];
    out.option[2] = 0;
}

}  // namespace

CommandWords parse_command_line(const char* line, size_t length, size_t cursor) {
    CommandWords out;
    Word words[kMaxWords];
    const size_t count = split_words(line, length, words);

    // The segment the cursor is in: from after the last operator that ends before it.
    size_t first = 0, last = count;
    for (size_t i = 0; i < count; ++i) {
        if (!words[i].breaks) continue;
        if (words[i].end <= cursor && !(words[i].end == cursor && words[i].begin == cursor)) {
            first = i + 1;
        } else if (words[i].begin >= cursor) {
            last = i;
            break;
        }
    }
    // The word under the cursor: the one it is on or just after.
    size_t under = count;
    for (size_t i = first; i < last; ++i)
        if (!words[i].breaks && words[i].begin <= cursor && cursor <= words[i].end) under = i;

    // The command: past assignments and prefixes (with their options and values).
    size_t command = first;
    while (command < last) {
        const char* w = words[command].text;
        if (is_assignment(w)) {
            ++command;
            continue;
        }
        const Prefix* p = prefix_of(last_component(w));
        if (!p || command == under) break;
        size_t next = command + 1;
        bool value_taken = !p->first_word_is_value;
        while (next < last) {
            const char* o = words[next].text;
            if (o[0] == '-' && o[1]) {
                // "-n 5": a letter that takes a value, written alone, takes the next word.
                if (o[1] != '-' && o[2] == 0 && std::strchr(p->options_with_value, o[1]) && next + 1 < last) ++next;
                ++next;
            } else if (is_assignment(o)) {
                ++next;
            } else if (!value_taken) {
                value_taken = true;
                ++next;
            } else {
                break;
            }
        }
        // Nothing after the prefix yet, or the cursor in the prefix's own words: the prefix is the command.
        if (next >= last || (under > command && under < next && under != count)) break;
        command = next;
    }
    if (command >= last) return out;
    copy_word(out.command, last_component(words[command].text));

    size_t sub = last;
    for (size_t i = command + 1; i < last; ++i)
        if (words[i].text[0] != '-') {
            sub = i;
            break;
        }
    if (sub < last && (under == last || sub <= under)) copy_word(out.subcommand, words[sub].text);

    if (under == last || under == count) {
        out.on = CommandWords::On::command;
        return out;
    }
    const Word& w = words[under];
    copy_word(out.word, w.text);
    if (under == command) {
        out.on = CommandWords::On::command;
    } else if (w.text[0] == '-' && w.text[1]) {
        out.on = CommandWords::On::option;
        take_option(out, w, cursor - w.begin, line);
    } else if (under == sub) {
        out.on = CommandWords::On::subcommand;
    } else {
        out.on = CommandWords::On::argument;
    }
    return out;
}

}  // namespace orvex::viewer
