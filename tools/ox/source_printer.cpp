// Source printer: header directives, labels made from titles, inline or explicit record markup.
#include "ox/source_printer.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "ox/source_parser.h"
#include "pc/cp437.h"

namespace ox {

namespace {

// Always two hex digits and an h, so 7 gives "07h"; the three characters and the closing 00h fit
// the buffer.
std::string hexbyte(uint8_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02Xh", v);
    return b;
}

// Braces are doubled because they open and close markup. A line feed or carriage return would
// break the source line, so these two, 00h and FFh go out by number: 0Ah becomes {#0A}.
// inline_line also looks at the first character of the result to see whether a byte needs markup.
std::string escape_byte(uint8_t b) {
    char buf[8];
    switch (b) {
    case '{': return "{{";
    case '}': return "}}";
    case 0x00:
    case 0x0A:
    case 0x0D:
    case 0xFF: std::snprintf(buf, sizeof buf, "{#%02X}", b); return buf;
    default: break;
    }
    std::string s;
    pc::cp437::append_utf8(s, pc::cp437::to_unicode(b));
    return s;
}

// A whole line of text with escapes only: a leading '@' doubled, leading blanks (where the parser
// would drop them) and trailing blanks guarded with {}.
std::string plain_line(const std::string& bytes, bool guard_leading, bool at_line_start) {
    std::string s;
    // Callers ask for this guard where the text follows a directive or label on the same line, as
    // the name and titles do. Body lines keep their leading blanks bare.
    if (guard_leading && !bytes.empty() && bytes[0] == ' ') s += "{}";
    for (char c : bytes) s += escape_byte(uint8_t(c));
    // Text that begins a source line must not look like a directive: "@end" inside the leading
    // text goes out as "@@end" and so does not close the block.
    if (at_line_start && !s.empty() && s[0] == '@') s.insert(0, "@");
    if (!bytes.empty() && bytes.back() == ' ') s += "{}";
    return s;
}

// Each named bit is cleared once it is written, and what remains is added as one hex byte so that
// unknown bits survive. With names a for 1 and b for 2, the value 5 gives "a 04h"; zero gives
// "none".
std::string flags(uint8_t v, std::initializer_list<std::pair<const char*, uint8_t>> names) {
    std::string s;
    for (auto& [n, bit] : names)
        if (bit && (v & bit) == bit) {
            s += std::string(s.empty() ? "" : " ") + n;
            v = uint8_t(v & ~bit);
        }
    if (v) s += std::string(s.empty() ? "" : " ") + hexbyte(v);
    return s.empty() ? "none" : s;
}

std::string colour_set(const ColourSet& c) {
    static const char* const kNames[8] = {"text", "inverse", "link", "cursor", "border", "hilite1", "hilite2", "spare"};
    std::string s;
    for (size_t k = 0; k < 8; ++k) s += std::string(k ? " " : "") + kNames[k] + "=" + hexbyte(c[k]);
    return s;
}

// Returns one label per topic, at the topic's own number, so that target_name can index the result
// directly. All labels differ from each other and from the command names.
std::vector<std::string> make_labels(const Manual& m) {
    std::vector<std::string> labels;
    std::set<std::string> used;
    // Command names count as taken from the start; otherwise a link target could mean either a
    // topic or a viewer command.
    for (const auto& cmd : kCommandNames) used.insert(cmd.name);
    for (size_t t = 0; t < m.topics.size(); ++t) {
        std::string l = m.topics[t].label;
        if (l.empty()) {
            for (char c : m.topics[t].title) {
                // Letters are lowered, digits kept, and each run of other characters becomes one
                // hyphen, none at the start: "Main Menu" gives "main-menu". The loop stops at 24
                // characters, and a hyphen left at the end is removed afterwards.
                if (l.size() >= 24) break;
                unsigned char u = static_cast<unsigned char>(c);
                if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) l.push_back(c);
                else if (u >= 'A' && u <= 'Z') l.push_back(char(u + 32));
                else if (!l.empty() && l.back() != '-') l.push_back('-');
            }
            while (!l.empty() && l.back() == '-') l.pop_back();
            // A title without ASCII letters or digits leaves nothing to build on, so topic 7
            // becomes "topic7".
            if (l.empty()) l = "topic" + std::to_string(t);
        }
        // Topics are taken in order, so the first user keeps the plain label. If topics 3 and 5
        // are both titled "Files", they become "files" and "files-5"; should "files-5" be taken as
        // well, x is added until the label is free.
        if (used.count(l)) l += "-" + std::to_string(t);
        while (used.count(l)) l += "x";
        used.insert(l);
        labels.push_back(l);
    }
    return labels;
}

// Topic numbers are zero or more and commands are negative. A topic number past the end is kept as
// "#300", say, and an unknown command as its plain number, so no target is lost in print.
std::string target_name(int32_t t, const std::vector<std::string>& labels) {
    if (t >= 0) return size_t(t) < labels.size() ? labels[t] : "#" + std::to_string(t);
    for (const auto& cmd : kCommandNames)
        if (cmd.code == t) return cmd.name;
    return std::to_string(t);
}

struct Span {
    size_t start, end;  // text positions [start, end)
    bool link;
    // Index into the page's links when link is true, otherwise into its hilites.
    size_t index;
};

// Whether every record of the page can be written as inline markup that the parser turns back into
// the same records in the same order.
bool inline_possible(const Page& p) {
    for (size_t k = 0; k < p.links.size(); ++k) {
        const Link& l = p.links[k];
        // A link stores its width as one less than the cells it covers, hence the + 1 here and
        // below. Column 10 with width 4 covers columns 10 to 14 and needs a line of at least 15
        // bytes.
        if (l.line >= p.lines.size() || size_t(l.column) + l.width + 1 > p.lines[l.line].size()) return false;
        if (k > 0) {
            const Link& q = p.links[k - 1];
            // Links must already stand in text order without overlap, because inline markup can
            // only give them back in that order. A link that starts exactly where the previous one
            // ends is accepted.
            if (q.line > l.line || (q.line == l.line && size_t(q.column) + q.width + 1 > l.column)) return false;
        }
    }
    for (size_t k = 0; k < p.hilites.size(); ++k) {
        const Hilite& h = p.hilites[k];
        if (h.line >= p.lines.size() || size_t(h.column) + h.length > p.lines[h.line].size()) return false;
        if (k > 0) {
            const Hilite& q = p.hilites[k - 1];
            if (q.line > h.line || (q.line == h.line && size_t(q.column) + q.length > h.column)) return false;
        }
    }
    for (const Link& l : p.links)
        for (const Hilite& h : p.hilites) {
            if (l.line != h.line) continue;
            // Markup closes innermost first, so two spans on a line must be apart or nested. A
            // link over [4, 10) and a hilite over [8, 12) cross, and the page falls back to
            // explicit records; a hilite over [4, 6) would nest.
            const size_t ls = l.column, le = ls + l.width + 1, hs = h.column, he = hs + h.length;
            const bool disjoint = le <= hs || he <= ls;
            const bool hilite_outside = hs <= ls && le <= he;
            const bool link_outside = ls <= hs && he <= le;
            if (!disjoint && !hilite_outside && !link_outside) return false;
        }
    return true;
}

std::string inline_line(const Page& p, size_t line, const std::vector<std::string>& labels) {
    const std::string& bytes = p.lines[line];
    std::vector<Span> spans;
    for (size_t k = 0; k < p.links.size(); ++k)
        if (p.links[k].line == line)
            spans.push_back({p.links[k].column, size_t(p.links[k].column) + p.links[k].width + 1, true, k});
    for (size_t k = 0; k < p.hilites.size(); ++k)
        if (p.hilites[k].line == line)
            spans.push_back({p.hilites[k].column, size_t(p.hilites[k].column) + p.hilites[k].length, false, k});
    // Outer spans open first: earlier start, then longer, then a hilite around a link of equal span.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        if (a.start != b.start) return a.start < b.start;
        if (a.end != b.end) return a.end > b.end;
        return !a.link && b.link;
    });
    std::string s;
    // A stack of the spans now open, innermost last. It points into spans, which must not grow or
    // be reordered from here on.
    std::vector<const Span*> open;
    size_t next = 0;
    // Only the top of the stack is tested, which is enough because inline_possible has ruled out
    // crossing spans. Several spans may end at one position.
    auto close_until = [&](size_t pos) {
        while (!open.empty() && open.back()->end == pos) {
            const Span* sp = open.back();
            open.pop_back();
            if (sp->link) s += "|" + target_name(p.links[sp->index].target, labels) + "}";
            else s += p.hilites[sp->index].colour == 2 ? "**}" : "*}";
        }
    };
    // Runs one step past the last byte so that spans reaching the end of the line are closed too.
    // Closing comes before opening, which keeps adjacent spans side by side instead of nesting the
    // second in the first.
    for (size_t pos = 0; pos <= bytes.size(); ++pos) {
        close_until(pos);
        if (pos == bytes.size()) break;
        while (next < spans.size() && spans[next].start == pos) {
            const Span& sp = spans[next++];
            if (sp.link) {
                // A bare "{" would run together with some first characters: "{*" opens a hilite,
                // "{#" a byte number and "{{" is a literal brace. Such links open with "{>", so
                // the text "*note" begins "{>*note". The same holds when a hilite opens at the
                // same position.
                const uint8_t first = uint8_t(bytes[pos]);
                const bool hilite_follows = next < spans.size() && spans[next].start == pos;
                const bool plain_start = !hilite_follows && first != '{' && first != '}' && first != '*' &&
                                         first != '#' && first != '>' && first != '|' &&
                                         escape_byte(first)[0] != '{';
                s += plain_start ? "{" : "{>";
            } else {
                s += p.hilites[sp.index].colour == 2 ? "{**" : "{*";
            }
            open.push_back(&sp);
        }
        bool in_link = false, in_hilite = false;
        for (const Span* sp : open) (sp->link ? in_link : in_hilite) = true;
        const uint8_t b = uint8_t(bytes[pos]);
        // Inside a link the bar separates text from target, and inside a hilite an asterisk could
        // merge with the closing mark. Both are written by number there and stay plain elsewhere.
        if (in_link && b == '|') s += "{#7C}";
        else if (in_hilite && b == '*') s += "{#2A}";
        else s += escape_byte(b);
    }
    if (!s.empty() && s[0] == '@') s.insert(0, "@");
    // If a span closes after the final blank, its brace already protects the blank and no guard is
    // added.
    if (!bytes.empty() && bytes.back() == ' ' && (s.empty() || s.back() == ' ')) s += "{}";
    return s;
}

}  // namespace

std::string print_source(const Manual& m, const PrintOptions& options) {
    std::string out;
    out += "@name " + plain_line(m.name, true, false) + "\n";
    out += "@leading\n";
    size_t start = 0;
    // The leading text is cut at CR LF pairs, one source line each. A remainder without a final
    // pair is marked {noeol}: "A", CR LF, "B" gives the lines "A" and "B{noeol}". A lone CR or LF
    // is escaped by plain_line, and text ending in CR LF adds no extra line.
    while (start < m.leading.size()) {
        size_t crlf = m.leading.find("\r\n", start);
        if (crlf == std::string::npos) {
            out += plain_line(m.leading.substr(start), false, true) + "{noeol}\n";
            break;
        }
        out += plain_line(m.leading.substr(start, crlf - start), false, true) + "\n";
        start = crlf + 2;
    }
    out += "@end\n";
    out += "@mono " + colour_set(m.setup.mono) + "\n";
    out += "@colour " + colour_set(m.setup.colour) + "\n";
    out += "@options " +
           flags(m.setup.option_flags, {{"snow", kOptionSnow}, {"composite", kOptionComposite}, {"no-zoom", kOptionNoZoom}}) +
           "\n";
    out += "@printer-filter " + (m.setup.printer_filter == 0 ? std::string("off")
                                 : m.setup.printer_filter == kPrinterFilterOn ? std::string("on")
                                                                               : hexbyte(m.setup.printer_filter)) +
           "\n";
    out += "@flags " +
           flags(m.setup.manual_flags, {{"plain-wait", kFlagPlainWait},
                                        {"no-engine-lines", kFlagNoEngineLines},
                                        {"show-leading", kFlagShowLeading}}) +
           "\n";
    out += "@setup-spare " + hexbyte(m.setup.spare) + "\n";
    if (options.layout && m.format) {
        out += "@format ";
        out += *m.format == kFormatWide ? "wide" : *m.format == kFormatNarrowAlt ? "253" : "narrow";
        out += "\n";
    }
    if (options.layout && m.dictionary) {
        out += "@dictionary\n";
        // An empty word is written as {} so that it does not leave a blank line in the block.
        for (const std::string& w : *m.dictionary) out += (w.empty() ? std::string("{}") : plain_line(w, false, true)) + "\n";
        out += "@end\n";
    }
    // All labels are made before the first topic is printed, since links may point forward.
    const std::vector<std::string> labels = make_labels(m);
    for (size_t t = 0; t < m.topics.size(); ++t) {
        const Page& p = m.topics[t];
        out += "\n@topic " + labels[t];
        if (!p.title.empty()) out += " " + plain_line(p.title, true, false);
        out += "\n";
        if (p.column_search)
            out += "@column-search" + (p.column_search_byte ? " " + hexbyte(p.column_search_byte) : std::string()) + "\n";
        // Needed only for an empty table; a page with hilites gets its table from write_database
        // anyway.
        if (p.force_hilite_table && p.hilites.empty()) out += "@hilite-table\n";
        // Decided for the whole page: a single record that does not fit the inline form sends all
        // of the page's links and hilites to explicit lines, and the text is then printed with
        // escapes only.
        const bool inline_marks = inline_possible(p);
        if (!inline_marks) {
            for (const Link& l : p.links)
                out += "@link " + std::to_string(l.line) + " " + std::to_string(l.column) + " " +
                       std::to_string(l.width + 1) + " " + target_name(l.target, labels) + "\n";
            for (const Hilite& h : p.hilites)
                out += "@hilite " + std::to_string(h.line) + " " + std::to_string(h.column) + " " +
                       std::to_string(h.length) + " " + std::to_string(h.colour) + "\n";
        }
        for (size_t i = 0; i < p.lines.size(); ++i) {
            std::string line = inline_marks ? inline_line(p, i, labels) : plain_line(p.lines[i], false, true);
            // A blank line is also printed before each @topic, so an empty last line of text is
            // marked with {} to tell it from that separator.
            if (line.empty() && i + 1 == p.lines.size()) line = "{}";
            out += line + "\n";
        }
    }
    return out;
}

}  // namespace ox
