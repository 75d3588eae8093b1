// Code page 437 stand-ins and line wrapping for the converters.
#include "import/text.h"

#include <array>
#include <utility>

#include "pc/cp437.h"

namespace oximport {

namespace {

// Characters without a code page 437 glyph and the one cell that shows them best.
constexpr std::pair<char32_t, char> kStandIns[] = {
    {0x00A0, ' '},  {0x2002, ' '},  {0x2003, ' '},  {0x2009, ' '},  {0x202F, ' '},  {0x2007, ' '},
    {0x2018, '\''}, {0x2019, '\''}, {0x201A, '\''}, {0x201B, '\''}, {0x2032, '\''}, {0x00B4, '\''},
    {0x201C, '"'},  {0x201D, '"'},  {0x201E, '"'},  {0x2033, '"'},  {0x2010, '-'},  {0x2011, '-'},
    {0x2012, '-'},  {0x2013, '-'},  {0x2014, '-'},  {0x2015, '-'},  {0x2212, '-'},  {0x2026, '.'},
    {0x00A9, 'c'},  {0x00AE, 'R'},  {0x2122, 'T'},  {0x00D7, 'x'},  {0x2022, '\x07'}, {0x25CF, '\x07'},
    {0x2023, '\x10'}, {0x25E6, 'o'}, {0x2020, '+'}, {0x2021, '+'}, {0x2264, '\xF3'}, {0x2265, '\xF2'},
    {0x2260, '#'},  {0x21D2, '\x1A'}, {0x21D0, '\x1B'}, {0x27E8, '<'}, {0x27E9, '>'}, {0x2039, '<'},
    {0x203A, '>'},  {0x00B8, ','},  {0x02DC, '~'},  {0x02C6, '^'},  {0x00AF, '-'},  {0x00A8, '"'},
    {0x00B9, '1'},  {0x00B3, '3'},  {0x2044, '/'},  {0x2215, '/'},  {0x00A4, '$'},  {0x20AC, 'E'},
    {0x2713, 'v'},  {0x2714, 'v'},  {0x2717, 'x'},  {0x2718, 'x'},  {0x25B2, '\x1E'}, {0x25BC, '\x1F'},
    // Bullets, arrows and the pieces of tall brackets and of texinfo's output mark "-|".
    {0x25CB, 'o'},  {0x21BB, '@'},  {0x21BA, '@'},  {0x21A6, '\x1A'}, {0x21A4, '\x1B'},
    {0x23AA, '\xB3'}, {0x23A5, '\xB3'}, {0x23A2, '\xB3'}, {0x23AF, '\xC4'}, {0x22A3, '\xB4'}, {0x22A2, '\xC3'},
    {0x23A7, '\xDA'}, {0x23A9, '\xC0'}, {0x23AB, '\xBF'}, {0x23AD, '\xD9'}, {0x23A8, '\xB4'}, {0x23AC, '\xC3'},
    {0x2192, '\x1A'}, {0x2190, '\x1B'}, {0x21D4, '\x1D'}, {0x2194, '\x1D'},
};

// Latin letters U+00C0..U+017F without diacritics ('?' where code page 437 has the letter itself).
constexpr const char* kLatinBase =
    "AAAAAAACEEEEIIII" "DNOOOOOxOUUUUYTs" "aaaaaaaceeeeiiii" "dnooooo/ouuuuyty"  // C0-FF
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "IiJjJjKkkLlLlLlL"  // 100-13F
    "lLlNnNnNnnNnOoOo" "OoOoRrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";  // 140-17F

// Characters that take no cell on the line. to_cp437 tests for them before calling to_cell, which
// has to return a byte for whatever it is given and so cannot leave one out.
bool invisible(char32_t c) {
    return c == 0x00AD || c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF;
}

}  // namespace

// Sums field by field: a count added to Tally needs its line here too, or it is lost when tallies
// are added together.
void Tally::add(const Tally& o) {
    stand_ins += o.stand_ins;
    unknown_chars += o.unknown_chars;
    dropped_chars += o.dropped_chars;
    wrapped_lines += o.wrapped_lines;
    long_links += o.long_links;
    index_overflow += o.index_overflow;
    index_shared += o.index_shared;
    hilites_dropped += o.hilites_dropped;
}

unsigned char to_cell(char32_t c, Tally& tally) {
    // A tab becomes one blank here as well, so columns set by tabs survive only if expand_tabs has
    // run before.
    if (c < 0x20 || c == 0x7F) return ' ';
    if (c < 0x7F) return static_cast<unsigned char>(c);
    // Searched ahead of the code page, so an entry in the table overrides whatever from_unicode
    // would give for that character.
    for (const auto& [from, to] : kStandIns)
        if (from == c) {
            ++tally.stand_ins;
            return static_cast<unsigned char>(to);
        }
    if (auto b = pc::cp437::from_unicode(c); b && *b >= 0x20) return *b;
    if (c >= 0xC0 && c <= 0x17F) {
        ++tally.stand_ins;
        // The table starts at U+00C0, so U+0160 (S with caron) reads index 0x160 - 0xC0 = 160,
        // which holds 'S'.
        return static_cast<unsigned char>(kLatinBase[c - 0xC0]);
    }
    ++tally.unknown_chars;
    return '?';
}

std::string to_cp437(const std::string& utf8, Tally& tally) {
    std::string out;
    // A code point takes at least one byte of UTF-8 and gives at most one cell, so the output
    // never needs more than this.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // next_utf8 moves i past the character it reads; the loop has no other step.
        char32_t c = pc::cp437::next_utf8(utf8, i);
        if (invisible(c)) {
            ++tally.dropped_chars;
            continue;
        }
        out.push_back(static_cast<char>(to_cell(c, tally)));
    }
    return out;
}

std::string expand_tabs(const std::string& line) {
    constexpr size_t kTabStop = 8;
    if (line.find('\t') == std::string::npos) return line;
    std::string out;
    for (char ch : line) {
        // The output's length is the current column: at column 3 a tab adds 5 blanks, at column 8
        // a full 8.
        if (ch == '\t') out.append(kTabStop - out.size() % kTabStop, ' ');
        else out.push_back(ch);
    }
    return out;
}

size_t wrap_point(const std::string& line, size_t width) {
    if (line.size() <= width) return line.size();
    // Blanks in the first half are ignored, so that a long word does not leave a very short line:
    // for width 78 the search runs from 78 down to 40, and with no blank there the cut falls at
    // 78. Reading line[width] is in range because the line is longer than width.
    for (size_t i = width; i > width / 2; --i)
        if (line[i] == ' ') return i;
    return width;
}

std::string ascii_upper(std::string s) {
    // Bytes outside a to z stay as they are, accented code page 437 letters included.
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    return s;
}

}  // namespace oximport
