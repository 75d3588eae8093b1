// Checked parse of the database header, topic table and page records.
#include "ox/reader.h"

#include <algorithm>
#include <cstdio>

#include "ox/line_codec.h"

namespace ox {

namespace {

// The engine's display buffers hold 100 bytes; a line that decodes to more is not a usable page.
constexpr size_t kMaxDecodedLine = 100;

// Pads to two digits, so 10 gives 0Ah. Callers pass single bytes, which fit the buffer with room
// to spare, and snprintf would cut anything longer.
std::string hex(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02Xh", v);
    return b;
}

// One parse of one byte block. header() must succeed first, because it sets the layout flag, the
// dictionary and the page offsets that page() relies on. Each check that fails stores its message
// through fail() and the false travels straight up to run().
class Reader {
public:
    Reader(const uint8_t* d, size_t n, const std::vector<size_t>* topics) : d_(d), n_(n), topics_(topics) {}

    ReadResult run() {
        ReadResult r;
        // The order matters: pages() is skipped when header() fails, as offsets_ may then be empty
        // or unchecked. On failure the result still carries whatever was parsed so far, with ok
        // left false.
        if (!header(r.manual, r.notes) || !pages(r.manual, r.notes)) {
            r.error = error_;
            return r;
        }
        r.ok = true;
        return r;
    }

private:
    bool fail(std::string msg) {
        error_ = std::move(msg);
        return false;
    }

    bool header(Manual& m, std::vector<std::string>& notes) {
        size_t mark = 0;
        while (mark < kMaxLeadingText && mark < n_ && d_[mark] != kEndMark) ++mark;
        // Tested before d_[mark] is looked at again, since the loop also stops at the end of the
        // data. An empty file ends here too.
        if (mark >= n_) return fail("the file ends before the end mark 1Ah of its leading text");
        if (d_[mark] != kEndMark)
            notes.push_back("no end mark 1Ah within the first 513 bytes; the byte at offset 512 (" + hex(d_[mark]) +
                            ") stands in for it and is not kept");
        m.leading.assign(reinterpret_cast<const char*>(d_), mark);
        // Steps over the byte at mark whether or not it is the end mark, so the format byte is
        // looked for at offset 513 at the latest.
        size_t p = mark + 1;
        if (p >= n_) return fail("the file ends before its format byte");
        const uint8_t format = d_[p++];
        if (format != kFormatNarrow && format != kFormatWide && format != kFormatNarrowAlt)
            return fail("format byte " + hex(format) + " at offset " + std::to_string(p - 1) +
                        " is not 251, 252 or 253");
        m.format = format;
        // kFormatNarrowAlt is read with the narrow layout. The original byte stays in m.format, so
        // writing the manual again keeps it.
        wide_ = format == kFormatWide;
        size_t name_end = p;
        while (name_end < n_ && name_end < p + kMaxNameLength + 1 && d_[name_end] != 0) ++name_end;
        if (name_end >= n_) return fail("the file ends inside the manual name");
        if (d_[name_end] != 0) return fail("the manual name is not ended by 00h within 50 bytes");
        m.name.assign(reinterpret_cast<const char*>(d_ + p), name_end - p);
        p = name_end + 1;
        // The extra 1 is the word count byte after the setup record, which is read below without a
        // check of its own.
        if (p + kSetupSize + 1 > n_) return fail("the file ends inside the setup record");
        m.setup = Setup::from_bytes(d_ + p);
        p += kSetupSize;
        const size_t words = d_[p++];
        // Set even when the count is zero. An unset dictionary would tell the writer to choose
        // one, while an empty one means that there are no words.
        m.dictionary.emplace();
        for (size_t k = 0; k < words; ++k) {
            size_t e = p;
            while (e < n_ && d_[e] != 0) ++e;
            if (e >= n_) return fail("the file ends inside dictionary word " + std::to_string(k + 1));
            m.dictionary->emplace_back(reinterpret_cast<const char*>(d_ + p), e - p);
            // Skips the closing 00h. Two zero bytes in a row therefore give an empty word, which
            // still takes up a word number.
            p = e + 1;
        }
        dictionary_ = *m.dictionary;
        const size_t count_bytes = wide_ ? 2 : 1;
        if (p + count_bytes > n_) return fail("the file ends before the topic count");
        // Low byte first in a wide database: 2Ch 01h gives 300 topics.
        const size_t topics = wide_ ? size_t(d_[p]) | size_t(d_[p + 1]) << 8 : d_[p];
        p += count_bytes;
        if (p + 4 * topics > n_) return fail("the file ends inside the topic table (" + std::to_string(topics) + " topics)");
        offsets_.resize(topics);
        for (size_t t = 0; t < topics; ++t, p += 4)
            offsets_[t] = uint32_t(d_[p]) | uint32_t(d_[p + 1]) << 8 | uint32_t(d_[p + 2]) << 16 | uint32_t(d_[p + 3]) << 24;
        header_size_ = p;
        // One byte more than the header must fit in the probe, because the kind byte of the first
        // page is read with it.
        if (header_size_ + 1 > kProbeBytes)
            return fail("the header is " + std::to_string(header_size_) +
                        " bytes; the engine reads only 8,096 bytes to probe a file, so it cannot open this one");
        // This has to come before offsets_[0] is used below.
        if (topics == 0) return fail("the topic table is empty");
        if (p >= n_) return fail("the file ends right after the topic table");
        if (d_[p] != kKindPlain && d_[p] != kKindHilites)
            return fail("no page record follows the topic table (byte " + hex(d_[p]) + ")");
        if (offsets_[0] != header_size_)
            return fail("topic 0's page record is at offset " + std::to_string(offsets_[0]) +
                        ", not right after the topic table at " + std::to_string(header_size_));
        // Strictly ascending offsets that stay below n_ give every page at least one byte and an
        // end inside the data. page() takes its bounds from this and does not check them against
        // n_ again.
        for (size_t t = 1; t < topics; ++t) {
            if (offsets_[t] <= offsets_[t - 1])
                return fail("the offset of topic " + std::to_string(t) + " (" + std::to_string(offsets_[t]) +
                            ") does not ascend from topic " + std::to_string(t - 1) + "'s");
            if (offsets_[t] >= n_)
                return fail("the offset of topic " + std::to_string(t) + " (" + std::to_string(offsets_[t]) +
                            ") lies beyond the end of the file (" + std::to_string(n_) + " bytes)");
        }
        return true;
    }

    bool pages(Manual& m, std::vector<std::string>& notes) {
        const size_t topics = offsets_.size();
        m.topics.resize(topics);
        for (size_t t = 0; t < topics; ++t) {
            // A null topics_ selects every page. A skipped topic keeps its empty Page, so that the
            // index in m.topics remains the topic number that links refer to.
            if (topics_ && std::find(topics_->begin(), topics_->end(), t) == topics_->end()) continue;
            // A record has no length field: it runs to the start of the next topic's, and the last
            // one to the end of the file.
            const size_t end = t + 1 < topics ? offsets_[t + 1] : n_;
            if (!page(m.topics[t], offsets_[t], end, t, notes)) return false;
        }
        return true;
    }

    bool page(Page& pg, size_t p, size_t end, size_t t, std::vector<std::string>& notes) {
        const std::string who = "topic " + std::to_string(t);
        // Checks against the end of this record, not of the file, so a damaged count cannot read
        // into the next page. It sees the current p, and must be called before the bytes are read.
        auto need = [&](size_t count, const char* what) {
            if (p + count > end) return fail("the page record of " + who + " ends inside its " + what);
            return true;
        };
        // Reads a one or two byte count and moves p past it. It checks nothing itself, so need(cw,
        // ...) has to come first.
        auto count = [&](size_t& v) {
            if (wide_) {
                v = size_t(d_[p]) | size_t(d_[p + 1]) << 8;
                p += 2;
            } else {
                v = d_[p++];
            }
        };
        const size_t cw = wide_ ? 2 : 1;
        if (!need(1, "kind byte")) return false;
        const uint8_t kind = d_[p++];
        if (kind != kKindPlain && kind != kKindHilites)
            return fail("the page record of " + who + " has kind byte " + hex(kind) + ", not FFh or FEh");
        if (!need(cw, "link count")) return false;
        size_t links;
        count(links);
        const size_t link_size = wide_ ? 5 : 4;
        if (!need(links * link_size, "link table")) return false;
        for (size_t k = 0; k < links; ++k, p += link_size) {
            Link l;
            l.column = d_[p];
            l.line = uint16_t(d_[p + 1] | (d_[p + 2] >> 6) << 8);
            l.width = d_[p + 2] & 0x3F;
            // A wide target is a signed 16-bit number, so FFFEh is -2. In a narrow record the byte
            // 254 gives the same -2, while 251 is still a topic.
            if (wide_) l.target = int16_t(uint16_t(d_[p + 3] | d_[p + 4] << 8));
            else l.target = d_[p + 3] >= kNarrowMaxTopics ? int32_t(d_[p + 3]) - 256 : d_[p + 3];
            pg.links.push_back(l);
        }
        if (kind == kKindHilites) {
            if (!need(1, "hilite count")) return false;
            const size_t hilites = d_[p++];
            if (!need(hilites * 4, "hilite table")) return false;
            for (size_t k = 0; k < hilites; ++k, p += 4) {
                Hilite h;
                h.column = d_[p];
                h.line = uint16_t(d_[p + 1] | d_[p + 2] << 8);
                // The top bit picks the colour and the other seven hold the length: 85h is colour
                // 2 over 5 cells.
                h.colour = d_[p + 3] & 0x80 ? 2 : 1;
                h.length = d_[p + 3] & 0x7F;
                if (h.length == 0) return fail("a hilite of " + who + " has length 0");
                pg.hilites.push_back(h);
            }
            // An empty table would otherwise be lost, as the writer picks the plain kind for a
            // page without hilites.
            pg.force_hilite_table = hilites == 0;
        }
        if (!need(cw, "line count")) return false;
        size_t lines;
        count(lines);
        // An FFh here cannot belong to the title, because an encoded title never starts with the
        // escape byte.
        if (p < end && d_[p] == kColumnSearchMark) {
            if (!need(2, "column-search marker")) return false;
            pg.column_search = true;
            pg.column_search_byte = d_[p + 1];
            p += 2;
        }
        std::string err;
        // Each decode_line call leaves p just past the closing 00h, so the title and the lines
        // must be decoded in stored order.
        if (!decode_line(d_, p, end, dictionary_, pg.title, err, kMaxDecodedLine))
            return fail("the title of " + who + ": " + err);
        pg.lines.resize(lines);
        for (size_t i = 0; i < lines; ++i)
            if (!decode_line(d_, p, end, dictionary_, pg.lines[i], err, kMaxDecodedLine))
                return fail("line " + std::to_string(i) + " of " + who + ": " + err);
        // Spare bytes do not make the page invalid. They are only reported, since a Manual has no
        // place for them.
        if (p < end)
            notes.push_back(std::to_string(end - p) + " bytes after the last line of " + who + " are not kept");
        return true;
    }

    const uint8_t* d_;
    size_t n_;
    // Not owned: the caller's list must last until run() returns. Null means all topics.
    const std::vector<size_t>* topics_;
    bool wide_ = false;
    std::vector<std::string> dictionary_;
    // Start of each page record, indexed by topic number; its size is also the topic count.
    std::vector<uint32_t> offsets_;
    size_t header_size_ = 0;
    std::string error_;
};

}  // namespace

ReadResult read_database(const uint8_t* data, size_t size) { return Reader(data, size, nullptr).run(); }
ReadResult read_database(const uint8_t* data, size_t size, const std::vector<size_t>* topics) {
    return Reader(data, size, topics).run();
}

}  // namespace ox
