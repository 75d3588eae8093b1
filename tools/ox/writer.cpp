// Database layout: header, topic table and page records, with every limit checked on the way.
#include "ox/writer.h"

#include <algorithm>
#include <string>

#include "ox/dictionary.h"
#include "ox/line_codec.h"

namespace ox {

namespace {

// Gathers messages in the caller's list. failed is set by errors alone, so warnings never stop the
// output, and errors already in the list from an earlier step do not count.
struct Sink {
    std::vector<Diagnostic>& diagnostics;
    bool failed = false;
    void error(int line, std::string msg) {
        diagnostics.push_back({line, false, std::move(msg)});
        failed = true;
    }
    void warning(int line, std::string msg) { diagnostics.push_back({line, true, std::move(msg)}); }
};

std::string topic_name(const Page& p, size_t number) {
    return p.label.empty() ? "topic " + std::to_string(number) : "topic '" + p.label + "'";
}

// line_source may be empty or shorter than the text, in which case the message points at the page
// itself.
int line_of(const Page& p, size_t i) {
    return i < p.line_source.size() ? p.line_source[i] : p.source_line;
}

// Low byte first, so 300 becomes 2Ch 01h. Bits above the sixteenth are dropped, so callers check
// the range beforehand.
void put16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Checks the records and text of one page against the limits that hold in both layouts.
void check_page(const Page& p, size_t number, Sink& sink) {
    const std::string who = topic_name(p, number);
    // Up to 77 characters pass silently, 78 to 87 give a warning, and 88 or more is an error.
    if (p.title.size() > kMaxTitle)
        sink.error(p.source_line, "the title of " + who + " is " + std::to_string(p.title.size()) +
                                      " characters; a title holds at most 87");
    else if (p.title.size() >= 78)
        sink.warning(p.source_line, "the title of " + who + " is " + std::to_string(p.title.size()) +
                                        " characters; the viewer shows it cut to 75 and \"...\"");
    for (size_t i = 0; i < p.lines.size(); ++i)
        if (p.lines[i].size() > kMaxTextLine)
            sink.error(line_of(p, i), "text line of " + std::to_string(p.lines[i].size()) +
                                          " characters; a line holds at most 78");
    // Both limits come from the packed record, which has ten bits for the line and six for the
    // width. A larger value would lose its upper bits when the record is written.
    for (const Link& l : p.links) {
        if (l.line > kMaxLinkLine)
            sink.error(l.source_line ? l.source_line : p.source_line,
                       "a link on line " + std::to_string(l.line) + "; links can stand on lines 0 to 1023 only");
        if (l.width > kMaxLinkWidthField)
            sink.error(l.source_line ? l.source_line : p.source_line,
                       "a link of " + std::to_string(l.width + 1) + " characters; a link covers at most 64");
    }
    // The hilite count is a single byte in wide databases as well, so this limit does not depend
    // on the layout.
    if (p.hilites.size() > kMaxHilites)
        sink.error(p.source_line, who + " has " + std::to_string(p.hilites.size()) +
                                      " hilites; a page holds at most 255");
    for (const Hilite& h : p.hilites) {
        int at = h.source_line ? h.source_line : p.source_line;
        // The length shares its byte with the colour bit, which leaves it seven bits. The reader
        // refuses a length of 0.
        if (h.length == 0 || h.length > kMaxHiliteLength)
            sink.error(at, "a hilite of " + std::to_string(h.length) + " cells; a hilite covers 1 to 127");
        if (h.colour != 1 && h.colour != 2) sink.error(at, "hilite colour must be 1 or 2");
    }
}

// Commands -4 to -1 are stored as 252 to 255, just above the highest topic number, 251. A target
// of -5 would become 251 and be read back as a topic.
bool target_fits_narrow(int32_t t) { return (t >= 0 && t < int32_t(kNarrowMaxTopics)) || (t >= kCmdNext && t <= kCmdExit); }

}  // namespace

// Stops at the first thing that a narrow database cannot hold and explains only that one. Either
// pointer may be null, and both outputs are left untouched when the answer is false.
bool needs_wide(const Manual& m, std::string* reason, int* line) {
    auto why = [&](std::string r, int at) {
        if (reason) *reason = std::move(r);
        if (line) *line = at;
        return true;
    };
    // Index 252 is the 253rd topic, the first one too many, so the message points there.
    if (m.topics.size() > kNarrowMaxTopics)
        return why("the manual has " + std::to_string(m.topics.size()) + " topics; a narrow database holds 252",
                   m.topics[kNarrowMaxTopics].source_line);
    for (size_t n = 0; n < m.topics.size(); ++n) {
        const Page& p = m.topics[n];
        if (p.links.size() > kNarrowMaxCount)
            return why(topic_name(p, n) + " has " + std::to_string(p.links.size()) +
                           " links; a narrow page holds 255",
                       p.source_line);
        if (p.lines.size() > kNarrowMaxCount)
            return why(topic_name(p, n) + " has " + std::to_string(p.lines.size()) +
                           " lines; a narrow page holds 255",
                       p.source_line);
        for (const Link& l : p.links)
            if (!target_fits_narrow(l.target))
                return why("a link to " + std::string(l.target < 0 ? "command " : "topic ") +
                               std::to_string(l.target) + ", which only a wide database can hold",
                           l.source_line ? l.source_line : p.source_line);
    }
    return false;
}

// Works in stages: check the limits, settle the layout, settle the dictionary, encode the pages,
// then put the file together. Each stage relies on the earlier ones having passed, so a stage with
// errors reports them all and the function returns an empty vector. stats is filled in only on
// success.
std::vector<uint8_t> write_database(const Manual& m, std::vector<Diagnostic>& diagnostics, WriteStats* stats) {
    Sink sink{diagnostics};
    const size_t topics = m.topics.size();

    if (m.leading.size() > kMaxLeadingText)
        sink.error(m.leading_line, "the leading text is " + std::to_string(m.leading.size()) +
                                       " bytes; it holds at most 512");
    // The reader ends the leading text at the first end mark, so one inside it would make the rest
    // be taken for the header.
    if (m.leading.find(char(kEndMark)) != std::string::npos)
        sink.error(m.leading_line, "the leading text holds the end mark 1Ah (\u2192)");
    if (m.name.size() > kMaxNameLength)
        sink.error(m.name_line, "the manual name is " + std::to_string(m.name.size()) +
                                    " characters; it holds at most 49");
    // The name is stored up to its closing 00h, so a zero inside it would cut it short and shift
    // everything after it.
    if (m.name.find('\0') != std::string::npos) sink.error(m.name_line, "the manual name holds a 00h byte");
    if (topics < 3)
        sink.error(0, "a manual needs topics 0 (title page), 1 (index) and 2 (Main Menu); this one has " +
                          std::to_string(topics));
    for (size_t n = 0; n < topics; ++n) check_page(m.topics[n], n, sink);

    // Layout.
    bool wide = false;
    std::string reason;
    int reason_line = 0;
    const bool want_wide = needs_wide(m, &reason, &reason_line);
    uint8_t format = kFormatNarrow;
    // A stated format is kept even if the manual does not fit it, and the misfits become errors
    // instead of a silent change of layout.
    if (m.format) {
        format = *m.format;
        wide = format == kFormatWide;
        if (format != kFormatNarrow && format != kFormatWide && format != kFormatNarrowAlt)
            sink.error(m.format_line, "format byte must be 251, 252 or 253");
        if (!wide) {
            // The limit here is what the count byte can hold, not the 252 used when the writer
            // chooses. A manual of 254 topics with a stated narrow format is accepted as long as
            // no link needs a target that narrow records cannot express.
            if (topics > kNarrowMaxCount)
                sink.error(m.format_line, "a narrow database holds at most 255 topics; this manual has " +
                                              std::to_string(topics));
            for (size_t n = 0; n < topics; ++n) {
                const Page& p = m.topics[n];
                if (p.links.size() > kNarrowMaxCount || p.lines.size() > kNarrowMaxCount)
                    sink.error(p.source_line, topic_name(p, n) + " needs a wide database: " +
                                                  std::to_string(p.links.size()) + " links, " +
                                                  std::to_string(p.lines.size()) + " lines");
                for (const Link& l : p.links)
                    if (!target_fits_narrow(l.target))
                        sink.error(l.source_line ? l.source_line : p.source_line,
                                   "link target " + std::to_string(l.target) + " needs a wide database");
            }
        }
    } else if (want_wide) {
        wide = true;
        format = kFormatWide;
    }
    if (wide) {
        if (topics > kWideMaxCount)
            sink.error(0, "the manual has " + std::to_string(topics) + " topics; a database holds at most 65535");
        for (size_t n = 0; n < topics; ++n) {
            const Page& p = m.topics[n];
            if (p.links.size() > kWideMaxCount)
                sink.error(p.source_line, topic_name(p, n) + " has " + std::to_string(p.links.size()) +
                                              " links; a page holds at most 65535");
            if (p.lines.size() > kWideMaxCount)
                sink.error(p.source_line, topic_name(p, n) + " has " + std::to_string(p.lines.size()) +
                                              " lines; a page holds at most 65535");
            // The target is stored as a signed 16-bit number, so topics above 32767 can exist in a
            // wide database but cannot be linked to.
            for (const Link& l : p.links)
                if (l.target < -32768 || l.target > 32767)
                    sink.error(l.source_line ? l.source_line : p.source_line,
                               "link target " + std::to_string(l.target) + " is out of range");
        }
    }
    // From here on the counts are known to fit their fields, which the packing below does not
    // check again.
    if (sink.failed) return {};

    // Header without the dictionary, then the dictionary within what the probe leaves.
    const size_t header_base = m.leading.size() + 1 + 1 + m.name.size() + 1 + kSetupSize + 1 + (wide ? 2 : 1) +
                               4 * topics;
    const size_t probe_room = kProbeBytes - 1;  // the byte after the topic table must be read too
    // header_base counts the leading text, end mark, format byte, name with its 00h, setup record,
    // word count, topic count and four bytes for each topic. Passing this test also keeps the
    // subtraction for the dictionary's budget from wrapping around.
    if (header_base > probe_room) {
        // Point at the first topic whose table entry no longer fits.
        const size_t over = header_base - probe_room;
        // Rounds up to whole table entries: 5 bytes too many cost 2 entries, so of 2,000 topics
        // the first one out is number 1998. The min keeps the index from going below zero.
        const size_t first_out = topics - std::min(topics, (over + 3) / 4);
        const size_t without_table = header_base - 4 * topics;
        // The guard avoids an unsigned wrap in case the fixed parts alone fill the room.
        const size_t most_topics = without_table < probe_room ? (probe_room - without_table) / 4 : 0;
        sink.error(first_out < topics ? m.topics[first_out].source_line : 0,
                   "the manual has " + std::to_string(topics) + " topics; beside its name and leading text " +
                       "the header holds at most " + std::to_string(most_topics) + ": the header is " +
                       std::to_string(header_base) + " bytes without a dictionary, and with the first byte of " +
                       "the first page it must fit the 8,096 bytes the engine reads to probe a file (" +
                       std::to_string(header_base + 1 - kProbeBytes) + " bytes too many)");
        return {};
    }
    std::vector<std::string> dictionary;
    if (m.dictionary) {
        // The stated order is kept, because a word's position is its number in the encoded lines.
        dictionary = *m.dictionary;
        if (dictionary.size() > kMaxDictionaryWords)
            sink.error(m.dictionary_line, "the dictionary has " + std::to_string(dictionary.size()) +
                                              " words; it holds at most 255");
        // Words are stored one after another, each ended by 00h. A zero within a word would split
        // it in two and shift the numbers of those that follow.
        for (const std::string& w : dictionary)
            if (w.find('\0') != std::string::npos) sink.error(m.dictionary_line, "a dictionary word holds 00h");
    } else {
        // Holds pointers into m, which stays unchanged for the whole call, so no text is copied.
        std::vector<const std::string*> texts;
        for (const Page& p : m.topics) {
            texts.push_back(&p.title);
            for (const std::string& l : p.lines) texts.push_back(&l);
        }
        // The budget is what the probe leaves after the fixed header, so a manual with many topics
        // gets a smaller dictionary.
        dictionary = choose_dictionary(texts, probe_room - header_base);
    }
    size_t dictionary_bytes = 0;
    for (const std::string& w : dictionary) dictionary_bytes += w.size() + 1;
    const size_t header_size = header_base + dictionary_bytes;
    // Matters above all for a stated dictionary, which has not been measured against the budget
    // until now.
    if (header_size > probe_room)
        sink.error(m.dictionary_line,
                   "the header is " + std::to_string(header_size) + " bytes; with the first byte of the first " +
                       "page it must fit the 8,096 bytes the engine reads to probe a file (" +
                       std::to_string(header_size + 1 - kProbeBytes) + " bytes too many)");
    if (sink.failed) return {};

    // Page records.
    const WordIndex index(dictionary);
    // All records are encoded before any output is made, because the topic table comes first in
    // the file and needs their sizes.
    std::vector<std::string> records(topics);
    size_t largest = 0;
    for (size_t n = 0; n < topics; ++n) {
        const Page& p = m.topics[n];
        std::string& r = records[n];
        std::vector<Link> links = p.links;
        // Sorts a copy by line and then column. Links at the same place keep the order in which
        // the manual gives them.
        std::stable_sort(links.begin(), links.end(), [](const Link& a, const Link& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        std::vector<Hilite> hilites = p.hilites;
        // Only the line is compared, so the hilites of one line stay in their given order, even if
        // their columns descend.
        std::stable_sort(hilites.begin(), hilites.end(),
                         [](const Hilite& a, const Hilite& b) { return a.line < b.line; });
        const bool hilite_table = !hilites.empty() || p.force_hilite_table;
        r.push_back(char(hilite_table ? kKindHilites : kKindPlain));
        if (wide) put16(r, uint32_t(links.size()));
        else r.push_back(char(links.size()));
        for (const Link& l : links) {
            r.push_back(char(l.column));
            r.push_back(char(l.line & 0xFF));
            r.push_back(char(((l.line >> 8) & 0x03) << 6 | (l.width & 0x3F)));
            if (wide) {
                put16(r, uint16_t(int16_t(l.target)));
            } else {
                // A command wraps to the top of the byte: -1 is stored as 255 and -4 as 252.
                r.push_back(char(l.target >= 0 ? l.target : 256 + l.target));
            }
        }
        if (hilite_table) {
            // One byte in both layouts, unlike the link and line counts.
            r.push_back(char(hilites.size()));
            for (const Hilite& h : hilites) {
                r.push_back(char(h.column));
                put16(r, h.line);
                // Colour 2 over 5 cells gives 85h, and colour 1 gives 05h.
                r.push_back(char((h.colour == 2 ? 0x80 : 0) | (h.length & 0x7F)));
            }
        }
        if (wide) put16(r, uint32_t(p.lines.size()));
        else r.push_back(char(p.lines.size()));
        // The marker goes between the line count and the title, where the reader looks for it.
        // Passing true to encode_line below keeps a title from starting with the same byte.
        if (p.column_search) {
            r.push_back(char(kColumnSearchMark));
            r.push_back(char(p.column_search_byte));
        }
        // The title is not part of the line count written above.
        r += encode_line(p.title, index, true);
        for (const std::string& l : p.lines) r += encode_line(l, index, false);
        largest = std::max(largest, r.size());
    }
    for (size_t n = 0; n < topics; ++n) {
        // The header shares its room with one page at a time, so each record is measured alone and
        // not their sum. A larger dictionary therefore leaves less for the largest page.
        const size_t room = kHeaderAndPageRoom - header_size;
        if (records[n].size() > room)
            sink.error(m.topics[n].source_line,
                       "the page record of " + topic_name(m.topics[n], n) + " is " +
                           std::to_string(records[n].size()) + " bytes; beside the header of " +
                           std::to_string(header_size) + " bytes the engine's data segment has room for " +
                           std::to_string(room) + " (" + std::to_string(records[n].size() - room) +
                           " bytes too many)");
    }
    if (sink.failed) return {};

    std::vector<uint8_t> out;
    size_t total = header_size;
    for (const std::string& r : records) total += r.size();
    out.reserve(total);
    // The parts must follow in the order and sizes summed in header_base. An extra or missing byte
    // would make every offset in the topic table wrong.
    out.insert(out.end(), m.leading.begin(), m.leading.end());
    out.push_back(kEndMark);
    out.push_back(format);
    out.insert(out.end(), m.name.begin(), m.name.end());
    out.push_back(0);
    const auto setup = m.setup.bytes();
    out.insert(out.end(), setup.begin(), setup.end());
    out.push_back(uint8_t(dictionary.size()));
    for (const std::string& w : dictionary) {
        out.insert(out.end(), w.begin(), w.end());
        out.push_back(0);
    }
    // Low byte first, with the high byte only in a wide database. A narrow one has at most 255
    // topics by now, so nothing is lost.
    out.push_back(uint8_t(topics & 0xFF));
    if (wide) out.push_back(uint8_t(topics >> 8));
    // The first record starts right after the table, which the reader insists on. With a header of
    // 600 bytes and records of 120 and 80, the table holds 600 and 720.
    uint32_t offset = uint32_t(header_size);
    for (const std::string& r : records) {
        put32(out, offset);
        // Every record has at least its kind byte, so the offsets strictly ascend, as the reader
        // requires.
        offset += uint32_t(r.size());
    }
    // Same order as the offsets above, with nothing in between.
    for (const std::string& r : records) out.insert(out.end(), r.begin(), r.end());

    if (stats) {
        stats->header_bytes = header_size;
        stats->largest_page_bytes = largest;
        stats->dictionary_words = dictionary.size();
        stats->wide = wide;
    }
    return out;
}

}  // namespace ox
