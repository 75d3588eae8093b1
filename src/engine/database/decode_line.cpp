// The line decoder. Codes of a stored line:
//   00h            end of line
//   01h n ch       n copies of ch
//   02h k          word k of the dictionary
//   03h k          word k, then a space
//   04h k          word k with 32 subtracted from its first character (lower case becomes capital)
//   05h k          as 04h, then a space
//   FFh x          the byte x itself (how 00h-05h and FFh are written as characters)
//   06h-FEh        itself
#include "engine/database/decode_line.h"

#include "engine/database/database_engine.h"

namespace orvex::database {

namespace {

constexpr uint8_t kCapitalShift = 32;
constexpr uint16_t kHeaderSlack = 10;  // header_buffer holds the header size + 10 bytes

// Collects decoded characters, dropping what would not leave room for the closing NUL.
struct Output {
    char* out;
    uint16_t at = 0;
    void put(uint8_t c) {
        if (at < kLineBufferSize - 1) out[at++] = char(c);
    }
};

// The bytes of word k and their end (the word's NUL, or the end of header_buffer), or an empty span.
struct Word {
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
};

Word find_word(const Engine& e, uint8_t k) {
    const DatabaseGlobals& d = e.g.database;
    const DatabaseState& db = d.db;
    if (k == 0 || k > db.dictionary_size || db.header_buffer == 0 || db.dictionary[k] == 0) return {};
    const uint32_t header_end =
        uint32_t(db.header_buffer) + d.manual_list[db.current_manual].header_size + kHeaderSlack;
    if (db.dictionary[k] >= header_end) return {};
    const uint8_t* p = e.at(db.dictionary[k]);
    const uint8_t* limit = e.at(db.header_buffer) + (header_end - db.header_buffer);
    const uint8_t* q = p;
    while (q < limit && *q) ++q;
    return {p, q};
}

// The decoder proper. `end` is nullptr for picture lines, which are trusted to end with their 00h.
uint16_t decode(const Engine& e, const uint8_t* line, const uint8_t* end, char* out) {
    Output o{out};
    const uint8_t* s = line;
    auto more = [&](int n) { return end == nullptr || end - s >= n; };
    while (more(1)) {
        const uint8_t b = *s++;
        if (b == kCodeEnd) break;
        if (b == kCodeEscape) {
            if (!more(1)) break;
            o.put(*s++);
        } else if (b > kCodeCapWordSpace) {
            o.put(b);
        } else if (b == kCodeRun) {
            if (!more(2)) {
                s = end;
                break;
            }
            const uint8_t n = s[0], ch = s[1];
            s += 2;
            for (uint16_t i = 0; i < n; ++i) o.put(ch);
        } else {
            if (!more(1)) break;
            const Word w = find_word(e, *s++);
            const uint8_t* c = w.p;
            if ((b == kCodeCapWord || b == kCodeCapWordSpace) && c != w.end) o.put(uint8_t(*c++ - kCapitalShift));
            for (; c != w.end; ++c) o.put(*c);
            if (b == kCodeWordSpace || b == kCodeCapWordSpace) o.put(' ');
        }
    }
    out[o.at] = 0;
    return uint16_t(s - line);
}

}  // namespace

uint16_t decode_line(const Engine& e, const uint8_t* line, const uint8_t* end, char* out) {
    return decode(e, line, end, out);
}

uint16_t decode_line(const Engine& e, const uint8_t* line, char* out) { return decode(e, line, nullptr, out); }

uint16_t decode_page_line(const Engine& e, uint16_t line, char* out) {
    const uint16_t end = e.page.page_end;
    if (line == 0 || line >= end) {
        out[0] = 0;
        return 0;
    }
    return decode(e, e.at(line), e.at(line) + (end - line), out);
}

}  // namespace orvex::database
