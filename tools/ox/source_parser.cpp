// Source parser: directives, blocks, inline markup and target resolution.
#include "ox/source_parser.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <sstream>

#include "pc/cp437.h"

namespace ox {

// topic() refuses these names as labels and resolve() turns them into codes. Both compare the
// whole name and respect case.
const CommandName kCommandNames[8] = {
    {"exit", kCmdExit},           {"back", kCmdBack},   {"previous", kCmdPrevious}, {"next", kCmdNext},
    {"functions", kCmdFunctions}, {"leave", kCmdLeave}, {"manuals", kCmdManuals},   {"options", kCmdOptions},
};

namespace {

// Masks to one byte, so there are two digits before the h; character() cuts the h off again to
// build its {#..} advice.
std::string hex2(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02Xh", v & 0xFF);
    return b;
}

// Pads to four digits but lets longer values through, as in U+0009 and U+1F600.
std::string codepoint_name(char32_t c) {
    char b[16];
    std::snprintf(b, sizeof b, "U+%04X", unsigned(c));
    return b;
}

// Accepts 1F, 1Fh and 0x1F, with one or two digits after the prefix or suffix is removed. The
// string is taken by value because it is trimmed here. out is written only on success, so a
// caller's old value survives a bad argument.
bool parse_hex_byte(std::string s, uint8_t& out) {
    if (s.size() > 2 && (s[0] == '0') && (s[1] == 'x' || s[1] == 'X')) s = s.substr(2);
    else if (!s.empty() && (s.back() == 'h' || s.back() == 'H')) s.pop_back();
    if (s.empty() || s.size() > 2) return false;
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    // from_chars stops at the first character that is no digit, so the end pointer must be
    // compared as well; otherwise 1G would pass as 1.
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = uint8_t(v);
    return true;
}

// Takes a decimal number with an optional minus sign and nothing around it; a plus sign, a blank
// or an overflow is refused. out may be changed even when the result is false: 12x stores 12 and
// then fails the end test.
bool parse_number(const std::string& s, long& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 10);
    return ec == std::errc() && p == s.data() + s.size();
}

// Runs of white space count as one separator, so no word is empty and a blank string gives an
// empty list.
std::vector<std::string> split_words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Spelled out as ASCII ranges, so the result does not depend on the locale and bytes of UTF-8
// sequences are refused.
bool is_label_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// A link whose target is still a word. It holds indexes, not pointers, because the topic and link
// vectors may move their elements as they grow. The line is kept for messages given after the
// whole source is read.
struct PendingTarget {
    size_t topic;
    size_t link;
    std::string target;
    int line;
};

// One text line's worth of inline markup.
class InlineParser {
public:
    // The string is held by reference and must outlive the parser. With allow_marks false, only
    // the escapes for braces, {} and {#..} are accepted.
    InlineParser(const std::string& s, bool allow_marks) : s_(s), allow_marks_(allow_marks) {}

    // Column and length count decoded bytes in out_, not source characters: in {{ab{*cd*} the
    // hilite starts at column 3.
    struct LinkMark {
        size_t column, length;
        std::string target;
    };
    struct HiliteMark {
        size_t column, length;
        uint8_t colour;
    };

    bool run() { return seq(Stop::kEnd); }
    const std::string& bytes() const { return out_; }
    const std::string& error() const { return error_; }
    // Marks are added when they close, so an inner mark comes before the one around it.
    std::vector<LinkMark> links;
    std::vector<HiliteMark> hilites;

private:
    // What ends the current level of seq(): the end of the line, the '|' of a link or the closing
    // sign of a hilite.
    enum class Stop { kEnd, kLinkText, kHilite1, kHilite2 };

    bool fail(std::string msg) {
        // Keeps the first message, the one nearest to the cause.
        if (error_.empty()) error_ = std::move(msg);
        return false;
    }
    // compare() shortens the range at the end of the string, so a literal that would run past it
    // is unequal, with no length check needed.
    bool at(size_t i, const char* lit) const { return s_.compare(i, std::char_traits<char>::length(lit), lit) == 0; }

    // Copies text until the sign named by stop and leaves i_ just after it. brace() calls it again
    // for the text of a link or hilite, so nesting is plain recursion over the shared i_ and out_.
    // Only the innermost stop counts: a '|' in a hilite inside a link is ordinary text.
    bool seq(Stop stop) {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '{') {
                if (!brace()) return false;
                continue;
            }
            if (c == '}') {
                if (at(i_, "}}")) {
                    out_.push_back('}');
                    i_ += 2;
                    continue;
                }
                return fail("a single '}': write '}}' for a brace");
            }
            // In a colour 1 hilite the last '*' belongs to the closing sign, so {*a**} gives the
            // text a*.
            if (c == '*' && stop == Stop::kHilite1 && at(i_, "*}")) {
                i_ += 2;
                return true;
            }
            if (c == '*' && stop == Stop::kHilite2 && at(i_, "**}")) {
                i_ += 3;
                return true;
            }
            if (c == '|' && stop == Stop::kLinkText) {
                ++i_;
                return true;
            }
            if (!character()) return false;
        }
        // Reached only when the line has run out, which is a normal end at the outermost level and
        // an unclosed mark at the others.
        switch (stop) {
        case Stop::kEnd: return true;
        case Stop::kLinkText: return fail("a link without '|' and a target before the end of the line");
        case Stop::kHilite1: return fail("a hilite '{*' not closed by '*}' on its line");
        case Stop::kHilite2: return fail("a hilite '{**' not closed by '**}' on its line");
        }
        return true;
    }

    bool character() {
        const uint8_t ascii = uint8_t(s_[i_]);
        if (ascii >= 0x20 && ascii < 0x7F) {  // code page 437 agrees with ASCII here
            out_.push_back(char(ascii));
            ++i_;
            return true;
        }
        size_t start = i_;
        char32_t u = pc::cp437::next_utf8(s_, i_);
        // The decoder gives U+FFFD for bad input, but the source may also hold that character
        // itself. Its own three bytes tell the two apart, and the real one goes on to the code
        // page lookup.
        if (u == 0xFFFD && !(i_ - start == 3 && at(start, "\xEF\xBF\xBD")))
            return fail("invalid UTF-8 in the source");
        if (u == '\t') return fail("a tab character: use blanks (or {#09} for the 09h glyph)");
        // Control bytes can enter the output only through {#..}, which keeps them visible in the
        // source.
        if (u < 0x20 || u == 0x7F) return fail("control character " + codepoint_name(u) + ": write {#" +
                                                hex2(unsigned(u)).substr(0, 2) + "} for that byte");
        auto b = pc::cp437::from_unicode(u);
        if (!b) {
            std::string ch = s_.substr(start, i_ - start);
            return fail("character '" + ch + "' (" + codepoint_name(u) + ") has no code page 437 form");
        }
        out_.push_back(char(*b));
        return true;
    }

    bool brace() {
        // The escapes come before the test of allow_marks_, so they work in names and titles too.
        if (at(i_, "{{")) {
            out_.push_back('{');
            i_ += 2;
            return true;
        }
        // Produces nothing, but makes a source line non-empty. It serves to keep a blank last line
        // of a topic or to write an empty dictionary word.
        if (at(i_, "{}")) {
            i_ += 2;
            return true;
        }
        // The sequence is five characters long, so {#1A} puts the byte 1Ah in out_ and moves i_ by
        // 5.
        if (at(i_, "{#")) {
            uint8_t b;
            if (i_ + 4 < s_.size() + 1 && s_.size() >= i_ + 5 && s_[i_ + 4] == '}' &&
                parse_hex_byte(s_.substr(i_ + 2, 2), b)) {
                out_.push_back(char(b));
                i_ += 5;
                return true;
            }
            return fail("'{#' must be followed by two hexadecimal digits and '}', as in {#1A}");
        }
        if (!allow_marks_) return fail("links and hilites can stand only in page text; write '{{' for a brace");
        if (at(i_, "{*")) {
            if (in_hilite_) return fail("a hilite inside a hilite");
            // The longer sign wins, so a '*' right after {* is read as part of {** and not as
            // text.
            const bool two = at(i_, "{**");
            i_ += two ? 3 : 2;
            // Taken after the opening sign is skipped and before the inner text is parsed; the
            // length is then the growth of out_.
            const size_t column = out_.size();
            in_hilite_ = true;
            if (!seq(two ? Stop::kHilite2 : Stop::kHilite1)) return false;
            // Not reset on the failing path above, since an error ends the whole line.
            in_hilite_ = false;
            const size_t length = out_.size() - column;
            if (length == 0) return fail("an empty hilite");
            hilites.push_back({column, length, uint8_t(two ? 2 : 1)});
            return true;
        }
        if (in_link_) return fail("a link inside a link");
        // Without the '>' form, a link text that begins with '*' or '#' would be taken for a
        // hilite or a byte escape.
        i_ += at(i_, "{>") ? 2 : 1;  // "{>" opens a link whatever its text begins with
        const size_t column = out_.size();
        in_link_ = true;
        if (!seq(Stop::kLinkText)) return false;
        in_link_ = false;
        const size_t length = out_.size() - column;
        // The target is taken as it stands up to the first '}', with no escapes; blanks around it
        // are dropped, so {Index| main } leads to main.
        size_t close = s_.find('}', i_);
        if (close == std::string::npos) return fail("a link target not closed by '}'");
        std::string target = s_.substr(i_, close - i_);
        i_ = close + 1;
        while (!target.empty() && target.front() == ' ') target.erase(target.begin());
        while (!target.empty() && target.back() == ' ') target.pop_back();
        if (target.empty()) return fail("a link without a target after '|'");
        // Measured in output bytes, so text made only of {} counts as empty.
        if (length == 0) return fail("a link needs visible text before '|'");
        links.push_back({column, length, target});
        return true;
    }

    const std::string& s_;
    bool allow_marks_;
    size_t i_ = 0;
    std::string out_;
    std::string error_;
    bool in_link_ = false;
    bool in_hilite_ = false;
};

// Turns the source into a Manual in a single pass. handle() sends each line to the open block, the
// open topic or the header directives, with block_, topic_open_ and topic_closed_ as the state.
// Link targets wait in pending_ until finish(), since a label may be defined further down. Errors
// are collected and do not stop the pass, so one run can report many of them.
class Parser {
public:
    explicit Parser(const std::string& text) {
        size_t start = 0;
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            if (nl == std::string::npos) nl = text.size();
            std::string line = text.substr(start, nl - start);
            // Accepts CR LF line ends; only one CR is removed.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines_.push_back(std::move(line));
            if (nl == text.size()) break;
            start = nl + 1;
        }
        // A final newline ends the last line and does not start another: a, newline, b, newline
        // first splits into three items, and the empty third one is dropped here.
        if (!lines_.empty() && lines_.back().empty() && !text.empty() && text.back() == '\n') lines_.pop_back();
        // An empty source, or one with a lone newline, counts as having no lines.
        if (lines_.size() == 1 && lines_[0].empty()) lines_.clear();
    }

    ParseResult run() {
        for (size_t n = 0; n < lines_.size(); ++n) {
            line_no_ = int(n + 1);
            handle(lines_[n]);
        }
        // Also correct for an empty source, where the loop never runs and the number stays 0.
        line_no_ = int(lines_.size());
        if (block_ != Block::kNone)
            error(block_line_, std::string("@") + (block_ == Block::kLeading ? "leading" : "dictionary") +
                                   " block not closed by @end");
        // The last topic has no @topic after it to close it, so its trailing blank lines are
        // removed here.
        finish_topic();
        finish();
        ParseResult r;
        // Warnings leave ok true. The manual is handed over after errors too, and may then be
        // incomplete. As m_ and diags_ are moved out, run() serves for one call.
        r.ok = !failed_;
        r.manual = std::move(m_);
        r.diagnostics = std::move(diags_);
        return r;
    }

private:
    enum class Block { kNone, kLeading, kDictionary };

    // failed_ is set here alone and is not cleared, so one error anywhere makes the result fail.
    void error(int line, std::string msg) {
        diags_.push_back({line, false, std::move(msg)});
        failed_ = true;
    }
    void error(std::string msg) { error(line_no_, std::move(msg)); }
    void warning(int line, std::string msg) { diags_.push_back({line, true, std::move(msg)}); }

    // Text with escapes only (names, titles, leading text, dictionary words).
    bool plain_text(const std::string& s, std::string& out) {
        InlineParser p(s, false);
        // out is left unchanged on failure, and the error is reported for the current line.
        if (!p.run()) {
            error(p.error());
            return false;
        }
        out = p.bytes();
        return true;
    }

    void handle(const std::string& line) {
        // A line that begins with @@ is text with a single @ in front; a lone @ still counts as a
        // directive, with an empty word.
        const bool directive = !line.empty() && line[0] == '@' && !(line.size() > 1 && line[1] == '@');
        // Comments are dropped before the block and topic tests, so they can stand anywhere
        // without adding a line of text.
        if (directive && line.size() > 1 && line[1] == '#') return;  // comment
        std::string body = directive ? line : (line.size() > 1 && line[0] == '@' ? line.substr(1) : line);
        std::string word, rest;
        if (directive) {
            size_t sp = line.find_first_of(" \t");
            // The count leaves out the @: in "@topic main" the blank is at 6, so five characters
            // from 1 give topic.
            word = line.substr(1, sp == std::string::npos ? std::string::npos : sp - 1);
            if (sp != std::string::npos) {
                size_t b = line.find_first_not_of(" \t", sp);
                rest = b == std::string::npos ? "" : line.substr(b);
            }
        }
        // Inside a block the one directive let through is a bare @end, so the branches below can
        // treat a directive as the end of the block. An unclosed block thus shows itself at the
        // next directive.
        if (block_ != Block::kNone && directive && !(word == "end" && rest.empty()))
            return error("@" + word + " inside a @" + (block_ == Block::kLeading ? "leading" : "dictionary") +
                         " block (is its @end missing? write @@ for a line that begins with @)");
        if (block_ == Block::kLeading) {
            if (directive) {
                block_ = Block::kNone;
                return;
            }
            std::string text = body;
            bool eol = true;
            const std::string noeol = "{noeol}";
            // Removed before the text is parsed, because plain_text() would refuse it as a link
            // mark. It has to be the very end of the line; a blank after it leaves it in the text
            // and gives an error.
            if (text.size() >= noeol.size() && text.compare(text.size() - noeol.size(), noeol.size(), noeol) == 0) {
                text.erase(text.size() - noeol.size());
                eol = false;
            }
            std::string bytes;
            if (plain_text(text, bytes)) {
                // Tested on the decoded bytes, so {#1A} is caught as well as the character itself.
                if (bytes.find(char(kEndMark)) != std::string::npos)
                    error("the leading text cannot hold \u2192 (1Ah): that byte ends it");
                m_.leading += bytes;
                if (eol) m_.leading += "\r\n";
            }
            return;
        }
        if (block_ == Block::kDictionary) {
            if (directive) {
                block_ = Block::kNone;
                return;
            }
            // Looks at the source line, not the decoded word, so blank lines can separate words
            // while {} still adds an empty one.
            if (body.empty()) return;
            std::string bytes;
            if (plain_text(body, bytes)) {
                // In the database each word ends at its first 00h, so one inside a word would
                // split it and shift the numbers of later words.
                if (bytes.find('\0') != std::string::npos) error("a dictionary word cannot hold 00h");
                m_.dictionary->push_back(bytes);
            }
            return;
        }
        if (!directive) {
            text_line(body);
            return;
        }
        // Tried before the other words, so a new @topic also ends the open one; @end is optional
        // for a topic.
        if (word == "topic") return topic(rest);
        // Other words fall through to the header checks, where header directives are refused once
        // a topic exists.
        if (topic_open_) {
            if (word == "column-search") return column_search(rest);
            if (word == "hilite-table") {
                m_.topics.back().force_hilite_table = true;
                return;
            }
            if (word == "link") return explicit_link(rest);
            if (word == "hilite") return explicit_hilite(rest);
            if (word == "end") {
                if (topic_closed_) return error("@end given twice in one topic");
                topic_closed_ = true;
                return;
            }
        }
        static const char* const kHeaderWords[] = {"leading", "name",  "mono",  "colour",     "color",
                                                   "options", "printer-filter", "flags", "setup-spare",
                                                   "dictionary", "format"};
        bool header_word = false;
        // |= gathers the result over the whole table, so one match is enough.
        for (const char* h : kHeaderWords) header_word |= word == h;
        if (header_word && !m_.topics.empty())
            return error("@" + word + " belongs before the first @topic");
        if (word == "leading") {
            if (seen_leading_) return error("a second @leading block");
            seen_leading_ = true;
            m_.leading_line = line_no_;
            block_ = Block::kLeading;
            block_line_ = line_no_;
            return;
        }
        if (word == "dictionary") {
            // The presence of the dictionary is itself the mark of an earlier block, even if that
            // block listed no words.
            if (m_.dictionary) return error("a second @dictionary block");
            if (!rest.empty()) return error("@dictionary takes no arguments; list the words on the lines after it");
            m_.dictionary.emplace();
            m_.dictionary_line = line_no_;
            block_ = Block::kDictionary;
            block_line_ = line_no_;
            return;
        }
        if (word == "name") {
            if (m_.name_line) return error("a second @name");
            // Set before the text is checked, so a faulty name gives one error and not a second
            // one from finish() about a missing @name.
            m_.name_line = line_no_;
            std::string bytes;
            if (plain_text(rest, bytes)) m_.name = bytes;
            return;
        }
        if (word == "mono") return colour_set(rest, m_.setup.mono);
        if (word == "colour" || word == "color") return colour_set(rest, m_.setup.colour);
        if (word == "options")
            return flag_byte(rest, m_.setup.option_flags,
                             {{"snow", kOptionSnow}, {"composite", kOptionComposite}, {"no-zoom", kOptionNoZoom}});
        if (word == "printer-filter")
            return flag_byte(rest, m_.setup.printer_filter, {{"on", kPrinterFilterOn}, {"off", 0}});
        if (word == "flags")
            return flag_byte(rest, m_.setup.manual_flags,
                             {{"plain-wait", kFlagPlainWait},
                              {"no-engine-lines", kFlagNoEngineLines},
                              {"show-leading", kFlagShowLeading}});
        if (word == "setup-spare") {
            if (!parse_hex_byte(rest, m_.setup.spare)) error("@setup-spare takes one hexadecimal byte, as in 00h");
            return;
        }
        if (word == "format") return format(rest);
        if (word == "end") return error("@end without a @leading or @dictionary block or a topic to close");
        // Gives these words a clearer message than the unknown directive below.
        if (!topic_open_ &&
            (word == "column-search" || word == "hilite-table" || word == "link" || word == "hilite"))
            return error("@" + word + " belongs inside a topic");
        error("unknown directive @" + word);
    }

    // Values may be given by position or by name, and a named one moves the position. "07h 70h
    // cursor=1Eh 0Fh" sets text, inverse, cursor and then border, leaving link as it was. Values
    // before a faulty item stay set.
    void colour_set(const std::string& rest, ColourSet& set) {
        static const char* const kNames[8] = {"text",   "inverse", "link",    "cursor",
                                              "border", "hilite1", "hilite2", "spare"};
        auto items = split_words(rest);
        if (items.empty()) return error("a colour set needs its attributes, as in text=07h link=0Fh");
        size_t position = 0;
        for (const std::string& item : items) {
            size_t eq = item.find('=');
            size_t slot = position;
            std::string value = item;
            if (eq != std::string::npos) {
                std::string key = item.substr(0, eq);
                value = item.substr(eq + 1);
                // 8 is one past the last slot and so marks a name not found.
                slot = 8;
                for (size_t k = 0; k < 8; ++k)
                    if (key == kNames[k]) slot = k;
                if (slot == 8)
                    return error("unknown attribute '" + key +
                                 "': use text, inverse, link, cursor, border, hilite1, hilite2 or spare");
            } else if (position >= 8) {
                return error("a colour set has eight bytes at most");
            }
            uint8_t b;
            if (!parse_hex_byte(value, b)) return error("'" + value + "' is not a hexadecimal byte such as 1Fh");
            set[slot] = b;
            // Can reach 8 after spare; a further value without a name is then refused, while a
            // named one is still accepted.
            position = slot + 1;
        }
    }

    // Combines names and hexadecimal bytes with OR: "01h 04h" gives 05h. The result replaces the
    // old value, so a repeated directive does not add to the earlier one, and an empty list or
    // none gives 0. An unknown item leaves out untouched.
    void flag_byte(const std::string& rest, uint8_t& out, std::initializer_list<std::pair<const char*, uint8_t>> names) {
        uint8_t v = 0;
        for (const std::string& item : split_words(rest)) {
            if (item == "none") continue;
            bool found = false;
            for (auto& [n, bit] : names)
                if (item == n) {
                    v |= bit;
                    found = true;
                }
            uint8_t b;
            // Names are tried first, and a hexadecimal byte may set bits that have no name here.
            if (!found && parse_hex_byte(item, b)) {
                v |= b;
                found = true;
            }
            if (!found) {
                std::string list;
                for (auto& [n, bit] : names) list += std::string(list.empty() ? "" : ", ") + n;
                return error("unknown value '" + item + "': use " + list + ", none or a hexadecimal byte");
            }
        }
        out = v;
    }

    void format(const std::string& rest) {
        if (m_.format) return error("a second @format");
        // Recorded even if the argument is refused below, in which case m_.format stays unset.
        m_.format_line = line_no_;
        if (rest == "narrow" || rest == "251") m_.format = kFormatNarrow;
        else if (rest == "wide" || rest == "252") m_.format = kFormatWide;
        else if (rest == "253") m_.format = kFormatNarrowAlt;
        else error("@format takes narrow, wide, 251, 252 or 253");
    }

    // Closes the open topic, if there is one, and clears the state kept for it. It must run before
    // a new topic is added, since it works on the last element of m_.topics.
    void finish_topic() {
        if (!topic_open_) return;
        Page& p = m_.topics.back();
        if (!topic_closed_) {
            // Drops the blank lines that merely separate topics in the source. An @end keeps them,
            // and so does a line of {}, whose decoded text is empty but whose source was not. The
            // three vectors run in parallel and must shrink together.
            while (!p.lines.empty() && p.lines.back().empty() && raw_empty_.back()) {
                p.lines.pop_back();
                p.line_source.pop_back();
                raw_empty_.pop_back();
            }
        }
        raw_empty_.clear();
        topic_open_ = false;
        topic_closed_ = false;
    }

    void topic(const std::string& rest) {
        finish_topic();
        if (block_ != Block::kNone) return;
        size_t sp = rest.find(' ');
        std::string label = rest.substr(0, sp);
        std::string title;
        if (sp != std::string::npos) {
            size_t b = rest.find_first_not_of(' ', sp);
            if (b != std::string::npos) title = rest.substr(b);
        }
        // Added before the label is checked, so a faulty label still takes up its number and the
        // text below it has a page to go to, without further errors.
        m_.topics.emplace_back();
        topic_open_ = true;
        Page& p = m_.topics.back();
        p.source_line = line_no_;
        p.label = label;
        if (label.empty()) return error("@topic needs a label, as in @topic main Main Menu");
        for (char c : label)
            if (!is_label_char(c)) return error("label '" + label + "' may hold only letters, digits, '_', '-' and '.'");
        // resolve() reads targets that begin with these signs as numbers, so such labels would be
        // ambiguous.
        if (label[0] == '-' || label[0] == '#') return error("a label cannot begin with '-' or '#'");
        for (const auto& cmd : kCommandNames)
            if (label == cmd.name) return error("'" + label + "' names a viewer command and cannot be a label");
        // emplace() keeps the first entry when the label is already there, so the message can name
        // the earlier topic and its line.
        auto [it, fresh] = labels_.emplace(label, m_.topics.size() - 1);
        if (!fresh)
            return error("label '" + label + "' already names topic " + std::to_string(it->second) + " (line " +
                         std::to_string(m_.topics[it->second].source_line) + ")");
        std::string bytes;
        if (plain_text(title, bytes)) p.title = bytes;
    }

    // Adds one page line and its marks. Blank lines before the first topic and after an @end are
    // ignored, while other text there is an error.
    void text_line(const std::string& body) {
        if (!topic_open_) {
            if (body.find_first_not_of(' ') == std::string::npos) return;
            return error("text before the first @topic (start a page with @topic LABEL TITLE)");
        }
        if (topic_closed_) {
            if (body.find_first_not_of(' ') == std::string::npos) return;
            return error("text after the @end of a topic");
        }
        Page& p = m_.topics.back();
        const size_t index = p.lines.size();
        InlineParser ip(body, true);
        // After an error the line is still added with what was decoded, so the numbers of the
        // following lines stay right.
        if (!ip.run()) error(ip.error());
        p.lines.push_back(ip.bytes());
        p.line_source.push_back(line_no_);
        raw_empty_.push_back(body.empty());
        for (const auto& l : ip.links) {
            if (l.length > kMaxLinkWidthField + 1) {
                error("a link of " + std::to_string(l.length) + " characters; a link covers at most 64");
                continue;
            }
            if (l.column > 255) continue;  // the line is too long; reported by the writer
            // The width is stored as length less 1, so lengths 1 to 64 fit the six bits of the
            // record. The target 0 is only a placeholder until finish() resolves the entry made
            // below.
            p.links.push_back({uint16_t(index), uint8_t(l.column), uint8_t(l.length - 1), 0, line_no_});
            pending_.push_back({m_.topics.size() - 1, p.links.size() - 1, l.target, line_no_});
        }
        for (const auto& h : ip.hilites) {
            if (h.length > kMaxHiliteLength) {
                error("a hilite of " + std::to_string(h.length) + " cells; a hilite covers at most 127");
                continue;
            }
            if (h.column > 255) continue;
            p.hilites.push_back({uint16_t(index), uint8_t(h.column), uint8_t(h.length), h.colour, line_no_});
        }
    }

    void column_search(const std::string& rest) {
        Page& p = m_.topics.back();
        p.column_search = true;
        if (!rest.empty() && !parse_hex_byte(rest, p.column_search_byte))
            error("@column-search takes no argument or one hexadecimal byte");
    }

    // Checks the shape shared by @link and @hilite: three numbers and a fourth word, which is left
    // in items for the caller. Lines and columns start at 0 and lengths at 1.
    bool numbers(const std::string& rest, const char* form, std::vector<std::string>& items, long (&v)[3],
                 const long (&limit)[3]) {
        items = split_words(rest);
        if (items.size() != 4) {
            error(std::string("write ") + form);
            return false;
        }
        // The || order matters: v[k] is compared only after parse_number() has succeeded.
        for (int k = 0; k < 3; ++k)
            if (!parse_number(items[k], v[k]) || v[k] < (k == 2 ? 1 : 0) || v[k] > limit[k]) {
                error("'" + items[k] + "' is out of range in " + form);
                return false;
            }
        return true;
    }

    // Places a link by numbers instead of markup. Line and column are not compared with the page's
    // text here, so the directive may come before the line it refers to.
    void explicit_link(const std::string& rest) {
        std::vector<std::string> items;
        long v[3];
        if (!numbers(rest, "@link LINE COLUMN LENGTH TARGET (line 0-1023, column 0-255, length 1-64)", items, v,
                     {1023, 255, 64}))
            return;
        Page& p = m_.topics.back();
        p.links.push_back({uint16_t(v[0]), uint8_t(v[1]), uint8_t(v[2] - 1), 0, line_no_});
        pending_.push_back({m_.topics.size() - 1, p.links.size() - 1, items[3], line_no_});
    }

    void explicit_hilite(const std::string& rest) {
        std::vector<std::string> items;
        long v[3];
        if (!numbers(rest, "@hilite LINE COLUMN LENGTH COLOUR (line 0-65535, column 0-255, length 1-127, colour 1 or 2)",
                     items, v, {65535, 255, 127}))
            return;
        // Compared as text, so forms such as 01 are refused.
        if (items[3] != "1" && items[3] != "2") return error("the hilite colour is 1 or 2");
        m_.topics.back().hilites.push_back(
            {uint16_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(items[3] == "1" ? 1 : 2), line_no_});
    }

    // Does the checks that need the whole source.
    void finish() {
        if (!m_.name_line) error(1, "the manual has no @name line");
        // Topics are numbered from 0, so the count is also the number of the first one missing:
        // with two topics, 0 and 1 exist and topic 2 is named.
        if (m_.topics.size() < 3)
            error(int(lines_.size()), "a manual needs topics 0 (title page), 1 (index) and 2 (Main Menu); this one has " +
                                          std::to_string(m_.topics.size()) + ": topic " +
                                          std::to_string(m_.topics.size()) + " is missing");
        // Depends on the final name, so it has to wait until the header has been read.
        if (!seen_leading_) m_.leading = m_.name + "\r\n";
        // By now all labels are known, so links to later topics resolve like any others.
        for (const PendingTarget& t : pending_) {
            Link& l = m_.topics[t.topic].links[t.link];
            if (!resolve(t.target, l.target, t.line)) error(t.line, "unknown target '" + t.target + "'");
        }
        if (m_.topics.size() > 1 && m_.topics[1].links.empty())
            warning(m_.topics[1].source_line, "the index page (topic 1) has no links, so no word can be looked up");
    }

    // Tries labels, then command names, then -1 to -8, then # with a topic number. topic() keeps
    // labels apart from the other three forms, so the order cannot hide one behind another. The
    // first character may be read directly because both sources of targets refuse empty ones.
    bool resolve(const std::string& target, int32_t& out, int line) {
        auto it = labels_.find(target);
        if (it != labels_.end()) {
            out = int32_t(it->second);
            return true;
        }
        for (const auto& cmd : kCommandNames)
            if (target == cmd.name) {
                out = cmd.code;
                return true;
            }
        long v;
        if (target[0] == '-' && parse_number(target, v) && v >= -8 && v <= -1) {
            out = int32_t(v);
            return true;
        }
        if (target[0] == '#' && parse_number(target.substr(1), v) && v >= 0 && v <= 32767) {
            out = int32_t(v);
            // Only a warning, unlike an unknown label: #40 in a manual of 12 topics is stored as
            // 40.
            if (size_t(v) >= m_.topics.size())
                warning(line, "a link to topic " + std::to_string(v) + ", which the manual does not have");
            return true;
        }
        return false;
    }

    std::vector<std::string> lines_;
    int line_no_ = 0;
    Manual m_;
    std::vector<Diagnostic> diags_;
    bool failed_ = false;
    Block block_ = Block::kNone;
    int block_line_ = 0;
    bool seen_leading_ = false;
    bool topic_open_ = false;
    bool topic_closed_ = false;
    // One entry for each line of the open topic, telling whether its source was empty;
    // finish_topic() clears it.
    std::vector<bool> raw_empty_;
    // Maps a label to the index of its topic, which is also the link target that is stored.
    std::map<std::string, size_t> labels_;
    std::vector<PendingTarget> pending_;
};

}  // namespace

// Each call has its own Parser, so no state passes from one source to the next.
ParseResult parse_source(const std::string& text) { return Parser(text).run(); }

}  // namespace ox
