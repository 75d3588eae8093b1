// Overstrikes, headings, NAME lines and references of formatted man pages.
#include "import/man_page.h"

#include <algorithm>

#include "pc/cp437.h"

namespace oximport {

namespace {

// The character that joins an overstrike sequence: a glyph, a backspace, then the glyph printed
// over it.
constexpr char32_t kBackspace = 0x08;

// One decoded character and its style. to_line uses a nonzero attr unchanged as the colour of a
// mark, so the numbers matter beyond read_cells.
struct Cell {
    char32_t ch;
    uint8_t attr;  // 0 plain, 1 bold, 2 underline
};

// Decodes a formatted line into cells, reading overstrike sequences.
std::vector<Cell> read_cells(const std::string& utf8) {
    std::vector<Cell> cells;
    const std::u32string s = pc::cp437::decode_utf8(utf8);
    for (size_t i = 0; i < s.size(); ++i) {
        Cell c{s[i], 0};
        // Folds a whole chain of overstrikes into one cell, two characters a turn. "x\bx" gives a
        // bold x and "_\bx" an underlined one; in "_\bx\bx" the second x turns the underline into
        // bold, and bold is not lowered to underline again.
        while (i + 2 < s.size() && s[i + 1] == kBackspace) {
            const char32_t over = s[i + 2];
            if (c.ch == '_' && over != '_') {
                c = {over, c.attr == 1 ? uint8_t(1) : uint8_t(2)};
            } else if (over == '_' && c.ch != '_') {
                c.attr = c.attr == 1 ? 1 : 2;
            } else if (over == c.ch) {
                c.attr = 1;
            } else {
                // Two different glyphs on one spot: the later one is kept, with the style gathered
                // so far.
                c.ch = over;
            }
            i += 2;
        }
        // A backspace with nothing before it or nothing after it takes no cell.
        if (c.ch == kBackspace) continue;
        if (c.ch == '\t') {
            // The do loop gives at least one blank, so a tab after 8 cells reaches 16, and one
            // after 3 cells reaches 8.
            do cells.push_back({' ', 0});
            while (cells.size() % 8);
            continue;
        }
        cells.push_back(c);
    }
    return cells;
}

Line to_line(const std::vector<Cell>& cells, Tally& tally) {
    Line l;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        if (c.ch == 0x00AD || c.ch == 0x200B || c.ch == 0xFEFF) {
            ++tally.dropped_chars;
            continue;
        }
        const unsigned char b = to_cell(c.ch, tally);
        // Columns count bytes already in the text, not cells, because the characters dropped above
        // would otherwise shift every later mark.
        const size_t col = l.text.size();
        l.text.push_back(char(b));
        if (c.attr && b != ' ') {
            // Extends the last mark when the style matches and the cell adjoins it, or lies one
            // blank further on. For a bold "ls -l" the mark covers columns 0-1; the "-" at column
            // 3 makes its length 4, and the "l" makes it 5.
            if (!l.marks.empty() && l.marks.back().colour == c.attr && l.marks.back().column + l.marks.back().length == col)
                ++l.marks.back().length;
            else if (!l.marks.empty() && l.marks.back().colour == c.attr &&
                     l.marks.back().column + l.marks.back().length + 1 == col && l.text[col - 1] == ' ')
                l.marks.back().length += 2;  // a blank inside a bold phrase stays in its hilite
            else
                l.marks.push_back({col, 1, c.attr});
        }
    }
    while (!l.text.empty() && l.text.back() == ' ') l.text.pop_back();
    return l;
}

std::string trim(const std::string& s) {
    // The test for no non-blank comes first, since substr would throw on npos.
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' || c == '+';
}

}  // namespace

// Works outwards from each "(": left over name characters, right over a section that must start
// with a digit. "see ls(1)," gives column 4, length 5 and key "ls(1)", while "printf()" and "f(x)"
// give nothing.
std::vector<PendingLink> find_man_references(const std::string& text) {
    std::vector<PendingLink> refs;
    for (size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
        size_t start = open;
        while (start > 0 && name_char(text[start - 1])) --start;
        while (start < open && (text[start] == '-' || text[start] == '.')) ++start;
        if (start == open) continue;
        size_t close = open + 1;
        if (close >= text.size() || !std::isdigit(static_cast<unsigned char>(text[close]))) continue;
        while (close < text.size() && std::isalnum(static_cast<unsigned char>(text[close]))) ++close;
        if (close >= text.size() || text[close] != ')') continue;
        std::string name = text.substr(start, open - start);
        while (!name.empty() && (name.back() == '.' || name.back() == '-')) name.pop_back();
        // A name that lost a trailing "." or "-" above is refused, not linked in its shortened
        // form.
        if (name.empty() || name.size() != open - start) continue;
        refs.push_back({start, close + 1 - start, text.substr(start, close + 1 - start)});
    }
    return refs;
}

ConvertedPage convert_man_page(const std::string& key, const std::string& name, const std::string& formatted) {
    ConvertedPage r;
    r.doc.key = key;
    std::vector<Line> lines;
    size_t i = 0;
    // The "<=" lets a last line without a newline, or an empty input, through; the extra empty
    // line it can add goes with the trailing blanks below.
    while (i <= formatted.size()) {
        size_t j = formatted.find('\n', i);
        if (j == std::string::npos) j = formatted.size();
        lines.push_back(to_line(read_cells(formatted.substr(i, j - i)), r.tally));
        i = j + 1;
    }
    // An empty text is enough of a test, as to_line has cut trailing blanks.
    auto blank = [](const Line& l) { return l.text.empty(); };
    // The running header is the first line and the footer the last; the frame's title replaces both.
    // Blank lines before the header (a page that begins with a blank line) and after the footer are
    // not theirs.
    while (!lines.empty() && blank(lines.back())) lines.pop_back();
    while (!lines.empty() && blank(lines.front())) lines.erase(lines.begin());
    // With two lines or fewer nothing is cut, so that very short output is not emptied.
    if (lines.size() > 2) {
        lines.erase(lines.begin());
        lines.pop_back();
    }
    while (!lines.empty() && blank(lines.front())) lines.erase(lines.begin());
    while (!lines.empty() && blank(lines.back())) lines.pop_back();

    // NAME: the names before the dash, the description after it.
    for (size_t k = 0; k < lines.size(); ++k) {
        // The heading as the page wrote it: ".SH NAME", and also ".SH Name".
        if (lines[k].text.empty() || lines[k].text[0] == ' ' || ascii_upper(trim(lines[k].text)) != "NAME") continue;
        std::string text;
        for (size_t m = k + 1; m < lines.size() && !blank(lines[m]) && lines[m].text[0] == ' '; ++m)
            text += (text.empty() ? "" : " ") + trim(lines[m].text);
        // For "ls, dir - list files" the dash is found at 7, the names are "ls, dir" and the
        // description starts at 10. The looser " -" is tried only when no spaced dash exists.
        size_t dash = text.find(" - ");
        size_t skip = 3;
        if (dash == std::string::npos) {
            dash = text.find(" -");
            skip = 2;
        }
        const std::string names = dash == std::string::npos ? text : text.substr(0, dash);
        r.description = dash == std::string::npos ? "" : trim(text.substr(dash + skip));
        size_t a = 0;
        while (a <= names.size()) {
            size_t b = names.find(',', a);
            if (b == std::string::npos) b = names.size();
            const std::string n = trim(names.substr(a, b - a));
            // Entries with a blank inside are taken for prose, which matters when there is no dash
            // and the whole text is searched for names.
            if (!n.empty() && n.find(' ') == std::string::npos && n != name) r.names.push_back(n);
            a = b + 1;
        }
        break;
    }
    // The page's own name always stands first; collect_names in man_pack.cpp relies on this and
    // starts at the second.
    r.names.insert(r.names.begin(), name);

    for (Line& l : lines) {
        // References are looked for before wrapping, while columns still refer to the whole line.
        // Their keys stay as written on the page; Library::build resolves them later.
        for (PendingLink& ref : find_man_references(l.text)) {
            if (ref.key == key) continue;  // the page itself
            l.links.push_back(ref);
            ++r.references;
        }
        for (Line& w : wrap_line(l, r.tally)) r.doc.lines.push_back(std::move(w));
    }
    return r;
}

}  // namespace oximport
