// A manual under construction: topics whose links still name their targets by key.
//
// Both converters describe what they read as Documents (a man page, an info node): a title and lines
// with their hilites and links. A Draft numbers topics as they are added, cuts a document too long for
// one page record into consecutive topics joined by "continued" links (so that sequential paging reads
// them in order), and at the end resolves every link key to a topic number. A link whose key names
// nothing in the manual is left as plain text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "import/text.h"
#include "ox/manual.h"

namespace oximport {

struct Mark {
    size_t column = 0, length = 0;
    uint8_t colour = 1;  // hilite colour 1 (bold) or 2 (underline)
};

struct PendingLink {
    size_t column = 0, length = 0;
    std::string key;
};

// One row of a page: code page 437 text of at most 78 cells, with its marks and links.
struct Line {
    std::string text;
    std::vector<Mark> marks;
    std::vector<PendingLink> links;
};

struct Document {
    std::string key;    // what links to this document name
    std::string title;  // code page 437
    std::vector<Line> lines;
};

// How much one topic may hold. The record limit leaves room beside a full 8,096-byte header in the
// engine's data segment; the line limit keeps every link on a line a link record can name.
struct SplitLimits {
    size_t max_lines = 1000;
    size_t max_record_bytes = 28000;  // counted before compression, so a conservative bound
    size_t max_hilites = 255;
};

class Draft {
public:
    // Adds one topic; returns its number. A non-empty key makes it a link target.
    int add_topic(const std::string& title, std::vector<Line> lines, const std::string& key = "");
    // Adds a document as one topic, or as consecutive parts when it is too long; returns the number
    // of its first topic. Parts are titled "TITLE (2 of 3)" and linked forwards and backwards.
    int add_document(const Document& doc, const SplitLimits& limits = {});
    // Makes key another name of a topic (a page's other names).
    void add_alias(const std::string& key, int topic);
    // Puts the lines of a topic added earlier (the title, index and menu pages are filled last).
    void set_lines(int topic, std::vector<Line> lines);
    bool has_key(const std::string& key) const { return keys_.count(key) != 0; }
    size_t topic_count() const { return topics_.size(); }
    // The parts a document was cut into (1 when it was not cut).
    size_t parts_of(const std::string& key) const;

    // The finished manual: links resolved, marks and links clipped to what records hold.
    ox::Manual finish(const std::string& name, const std::string& leading, Tally& tally) const;

private:
    struct Topic {
        std::string title;
        std::vector<Line> lines;
    };
    std::vector<Topic> topics_;
    std::map<std::string, int> keys_;
    std::map<std::string, size_t> parts_;
};

// Where add_document cuts a document: the first line of each part.
std::vector<size_t> split_starts(const Document& doc, const SplitLimits& limits = {});

// The raw size a line adds to a page record, before compression.
size_t line_cost(const Line& line);

// Wraps a line of more than 78 cells at blanks, keeping marks and links with their text; links and
// marks that would straddle the cut are cut with it. Continuation rows are indented like the first.
std::vector<Line> wrap_line(const Line& line, Tally& tally);

}  // namespace oximport
