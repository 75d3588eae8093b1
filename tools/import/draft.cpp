// Numbering topics, cutting long documents into parts and resolving links.
#include "import/draft.h"

#include <algorithm>

namespace oximport {

namespace {

// Builds an ox::Manual in two stages. Topics are collected first, with links that hold string
// keys, so a page may link to one added later; finish then turns the keys into topic numbers,
// which are positions in topics_. add_document takes its cut positions from split_starts, which
// weighs lines with line_cost, and stores the parts through add_topic. wrap_line works apart from
// the draft and has to run on long lines beforehand, since finish clips a row that is too wide
// instead of wrapping it.
constexpr size_t kLinkRecordBytes = 5;   // a wide database's link record
constexpr size_t kHiliteRecordBytes = 4;
constexpr size_t kMaxLinkCells = ox::kMaxLinkWidthField + 1;
constexpr size_t kNavigationLines = 5;  // the "continued" lines at both ends, with a blank each
constexpr size_t kCutSearchLines = 60;  // how far back a cut looks for a blank line
// Titles are kept below the 78 characters from which the viewer cuts them itself.
constexpr size_t kTitleRoom = 77;
constexpr const char* kCutMark = "...";

// A title of 80 characters keeps its first 74 and gains the dots, 77 in all; one of exactly 77
// passes unchanged.
std::string fit_title(const std::string& t) {
    if (t.size() <= kTitleRoom) return t;
    return t.substr(0, kTitleRoom - std::string(kCutMark).size()) + kCutMark;
}

// Part 0 keeps the plain key, so links to the document land on its first part. Part 1 of "ls" gets
// "ls", the byte 01h and "2", which no name of printable characters can equal.
std::string part_key(const std::string& key, size_t part) {
    return part == 0 ? key : key + "\x01" + std::to_string(part + 1);
}

Line link_line(const std::string& before, const std::string& link_text, const std::string& key) {
    Line l;
    l.text = before + link_text;
    l.links.push_back({before.size(), link_text.size(), key});
    return l;
}

}  // namespace

// A line of 40 characters with two links and one mark costs 40 + 1 + 10 + 4 = 55 bytes.
size_t line_cost(const Line& line) {
    return line.text.size() + 1 + kLinkRecordBytes * line.links.size() +
           kHiliteRecordBytes * line.marks.size();
}

// The number is the topic's index in topics_, so topics must not be removed or reordered later.
// emplace leaves a key that is already taken alone: links then go to the first topic that had it.
int Draft::add_topic(const std::string& title, std::vector<Line> lines, const std::string& key) {
    const int number = int(topics_.size());
    topics_.push_back({title, std::move(lines)});
    if (!key.empty()) keys_.emplace(key, number);
    return number;
}

void Draft::set_lines(int topic, std::vector<Line> lines) { topics_.at(size_t(topic)).lines = std::move(lines); }

size_t Draft::parts_of(const std::string& key) const {
    auto it = parts_.find(key);
    return it == parts_.end() ? 0 : it->second;
}

std::vector<size_t> split_starts(const Document& doc, const SplitLimits& limits) {
    // Each part ends before the line that would break a limit, moved back to just after a blank line
    // when one is near, so that a paragraph is not split.
    std::vector<size_t> starts{0};
    size_t lines = 0, bytes = 0, hilites = 0;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const Line& l = doc.lines[i];
        // Lines are held back for the navigation rows: with max_lines 1000 a part is full at 995
        // lines of its own.
        const bool full = lines + 1 + kNavigationLines > limits.max_lines ||
                          bytes + line_cost(l) > limits.max_record_bytes ||
                          hilites + l.marks.size() > limits.max_hilites;
        // A part takes at least one line, even one that breaks a limit alone; otherwise the cut
        // would fall on the part's own start and the loop would never advance.
        if (full && lines > 0) {
            size_t cut = i;
            for (size_t j = i; j > starts.back() + 1 && i - j < kCutSearchLines; --j)
                if (doc.lines[j - 1].text.find_first_not_of(' ') == std::string::npos) {
                    cut = j;
                    break;
                }
            starts.push_back(cut);
            lines = bytes = hilites = 0;
            // Lines between the cut and i were counted for the old part and must be counted again
            // for the new one; the loop's ++i lands on cut itself.
            i = cut - 1;
            continue;
        }
        ++lines;
        bytes += line_cost(l);
        hilites += l.marks.size();
    }
    return starts;
}

void Draft::add_alias(const std::string& key, int topic) { keys_.emplace(key, topic); }

int Draft::add_document(const Document& doc, const SplitLimits& limits) {
    const std::vector<size_t> starts = split_starts(doc, limits);
    const size_t parts = starts.size();
    parts_[doc.key] = parts;
    int first = -1;
    for (size_t p = 0; p < parts; ++p) {
        const size_t from = starts[p], to = p + 1 < parts ? starts[p + 1] : doc.lines.size();
        std::vector<Line> body;
        std::string title = doc.title;
        if (parts > 1) {
            const std::string of = " (" + std::to_string(p + 1) + " of " + std::to_string(parts) + ")";
            // Shortened before the suffix goes on, so that fit_title does not cut the part number
            // off later. With " (2 of 3)", 9 characters, a long title keeps 65, then the dots, 77
            // in all.
            if (title.size() + of.size() > kTitleRoom)
                title = title.substr(0, kTitleRoom - of.size() - std::string(kCutMark).size()) + kCutMark;
            title += of;
            if (p > 0) {
                body.push_back(link_line(" Continued from ", "part " + std::to_string(p), part_key(doc.key, p - 1)));
                body.push_back({});
            }
        }
        body.insert(body.end(), doc.lines.begin() + long(from), doc.lines.begin() + long(to));
        if (p + 1 < parts) {
            body.push_back({});
            body.push_back(link_line(" Continued in ", "part " + std::to_string(p + 2) + " of " + std::to_string(parts),
                                     part_key(doc.key, p + 1)));
        }
        const int n = add_topic(title, std::move(body), part_key(doc.key, p));
        if (p == 0) first = n;
    }
    return first;
}

ox::Manual Draft::finish(const std::string& name, const std::string& leading, Tally& tally) const {
    ox::Manual m;
    m.name = name.substr(0, ox::kMaxNameLength);
    m.leading = leading;
    m.topics.reserve(topics_.size());
    for (const Topic& t : topics_) {
        ox::Page p;
        p.title = fit_title(t.title);
        for (size_t i = 0; i < t.lines.size(); ++i) {
            const Line& l = t.lines[i];
            p.lines.push_back(l.text.substr(0, ox::kMaxTextLine));
            for (const PendingLink& k : l.links) {
                auto it = keys_.find(k.key);
                // A zero length would wrap below, where the width is stored as cells minus one,
                // and a column past the edge would wrap the subtraction that clips the link.
                if (it == keys_.end() || k.length == 0 || k.column >= ox::kMaxTextLine) continue;
                if (i > ox::kMaxLinkLine) continue;
                size_t cells = std::min(k.length, ox::kMaxTextLine - k.column);
                if (cells > kMaxLinkCells) {
                    ++tally.long_links;
                    cells = kMaxLinkCells;
                }
                ox::Link link;
                link.line = uint16_t(i);
                link.column = uint8_t(k.column);
                link.width = uint8_t(cells - 1);
                link.target = it->second;
                p.links.push_back(link);
            }
            for (const Mark& mk : l.marks) {
                size_t col = mk.column, len = mk.length;
                // A mark longer than one record holds becomes several records end to end. When the
                // page's records run out, the mark is counted once, however many pieces are
                // missing.
                while (len > 0 && col < ox::kMaxTextLine) {
                    const size_t n = std::min({len, ox::kMaxHiliteLength, ox::kMaxTextLine - col});
                    if (p.hilites.size() == ox::kMaxHilites) {
                        ++tally.hilites_dropped;
                        break;
                    }
                    ox::Hilite h;
                    h.line = uint16_t(i);
                    h.column = uint8_t(col);
                    h.length = uint8_t(n);
                    h.colour = mk.colour;
                    p.hilites.push_back(h);
                    col += n;
                    len -= n;
                }
            }
        }
        m.topics.push_back(std::move(p));
    }
    return m;
}

std::vector<Line> wrap_line(const Line& line, Tally& tally) {
    if (line.text.size() <= ox::kMaxTextLine) return {line};
    ++tally.wrapped_lines;
    // At most half a row, so that continuation rows keep room for text. A line of blanks alone
    // gives npos, which the minimum also brings down to half a row.
    const size_t indent = std::min<size_t>(line.text.find_first_not_of(' '), ox::kMaxTextLine / 2);
    std::vector<Line> out;
    Line rest = line;
    while (true) {
        if (rest.text.size() <= ox::kMaxTextLine) {
            out.push_back(std::move(rest));
            break;
        }
        const size_t cut = wrap_point(rest.text, ox::kMaxTextLine);
        size_t next = cut;
        while (next < rest.text.size() && rest.text[next] == ' ') ++next;
        Line head, tail;
        head.text = rest.text.substr(0, cut);
        tail.text = std::string(indent, ' ') + rest.text.substr(next);
        // Signed, because text usually moves left: with indent 4 and next 77 it is -73, and a mark
        // at column 80 moves to column 7.
        const long delta = long(indent) - long(next);
        for (const Mark& m : rest.marks) {
            if (m.column < cut) head.marks.push_back({m.column, std::min(m.length, cut - m.column), m.colour});
            if (m.column + m.length > next) {
                const size_t from = std::max(m.column, next);
                tail.marks.push_back({size_t(long(from) + delta), m.column + m.length - from, m.colour});
            }
        }
        for (const PendingLink& k : rest.links) {
            // A mark across the cut continues on the tail, but a link stays on the head alone and
            // the rest of its text becomes plain. A link that starts in the skipped blanks is
            // dropped.
            if (k.column < cut) head.links.push_back({k.column, std::min(k.length, cut - k.column), k.key});
            else if (k.column >= next) tail.links.push_back({size_t(long(k.column) + delta), k.length, k.key});
        }
        out.push_back(std::move(head));
        rest = std::move(tail);
        if (rest.text.find_first_not_of(' ') == std::string::npos) break;
    }
    return out;
}

}  // namespace oximport
