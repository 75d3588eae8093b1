// Choosing, ordering and laying out index entries; centring the title page.
#include "import/index_page.h"

#include <algorithm>
#include <map>
#include <set>

namespace oximport {

namespace {

// Turns a list of index entries into rows of linked names, and lays out the title page.
// build_index_page filters and merges the entries, ranks them by how much a look-up needs them,
// takes them in that order while the byte and row budgets last, and then sorts the chosen ones
// alphabetically for the layout. Ranking therefore decides what gets in, and the alphabet where it
// stands. The rows come back as Lines with links still held by key, for a Draft to resolve.
constexpr size_t kColumnWidth = 13;       // six columns across the 78-cell page; a name takes as many as it needs
constexpr size_t kFirstColumn = 1;
constexpr size_t kMaxIndexLines = 1000;   // below the 1,023 lines a link record can name
constexpr size_t kEntryOverhead = 5 + 3;  // a link record and the blanks around the entry
constexpr size_t kTitleRows = 20;         // rows above the engine's lines on the title page
constexpr size_t kScreenWidth = 78;

std::string first_word(const std::string& upper) { return upper.substr(0, upper.find(' ')); }

}  // namespace

IndexPage build_index_page(std::vector<IndexEntry> entries, const std::function<bool(const std::string&)>& has_key,
                           size_t budget_bytes, size_t max_cells) {
    IndexPage page;
    struct Candidate {
        IndexEntry entry;
        std::string upper;
        int rank;
        size_t order;
    };
    std::vector<Candidate> candidates;
    std::map<std::string, size_t> by_text;
    for (IndexEntry& e : entries) {
        const size_t a = e.text.find_first_not_of(' ');
        if (a == std::string::npos || !has_key(e.key)) continue;
        // Cutting to max_cells can end the text on a blank, so the end is trimmed a second time;
        // otherwise equal names could differ by that blank.
        e.text = e.text.substr(a, e.text.find_last_not_of(' ') - a + 1).substr(0, max_cells);
        while (!e.text.empty() && e.text.back() == ' ') e.text.pop_back();
        std::string up = ascii_upper(e.text);
        auto it = by_text.find(up);
        if (it != by_text.end()) {
            // The newcomer takes over the old one's slot, key included, when its priority is
            // lower. The stored upper form stays right, since both texts are equal in upper case.
            if (e.priority < candidates[it->second].entry.priority) candidates[it->second].entry = e;
            ++page.shared;
            continue;
        }
        by_text.emplace(up, candidates.size());
        candidates.push_back({e, up, 0, candidates.size()});
    }
    // Ranks: 0 must-have entries, 1 one-word entries, 2 the first entry of a new first word, 3 the rest.
    std::set<std::string> words;
    // A pass of its own, because a one-word entry may come after longer ones that begin with it.
    // From "ls colors", "ls", "tar format" and "tar options", all of priority 1, the ranks are 3,
    // 1, 2 and 3.
    for (Candidate& c : candidates)
        if (c.entry.priority == 0 || c.upper.find(' ') == std::string::npos) words.insert(first_word(c.upper));
    for (Candidate& c : candidates) {
        if (c.entry.priority == 0) c.rank = 0;
        else if (c.upper.find(' ') == std::string::npos) c.rank = 1;
        else if (words.insert(first_word(c.upper)).second) c.rank = 2;
        else c.rank = 3;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
    std::vector<Candidate> chosen;
    size_t bytes = 0, cells = 0;
    for (Candidate& c : candidates) {
        const size_t span = index_grid_cells(c.entry.text.size());
        const size_t cost = c.entry.text.size() + kEntryOverhead;
        // The loop goes on after a refusal, as a shorter entry further down may still fit.
        if (bytes + cost > budget_bytes || (cells + span) / kIndexGridColumns >= kMaxIndexLines - 2) {
            ++page.left_out;
            continue;
        }
        bytes += cost;
        cells += span;
        chosen.push_back(std::move(c));
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](const Candidate& a, const Candidate& b) {
        return a.upper != b.upper ? a.upper < b.upper : a.rank < b.rank;
    });

    Line current;
    auto flush = [&] {
        if (!current.text.empty()) page.lines.push_back(std::move(current));
        current = {};
    };
    for (const Candidate& c : chosen) {
        // The next column start that leaves at least two blanks after the previous entry. A name
        // of 11 characters at column 1 is followed by column 14; one of 12 would leave a single
        // blank, so column 27 is next.
        size_t col = current.text.empty() ? kFirstColumn
                                          : kFirstColumn + ((current.text.size() - kFirstColumn + 2 + kColumnWidth - 1) /
                                                            kColumnWidth) * kColumnWidth;
        if (col + c.entry.text.size() > kScreenWidth) {
            flush();
            col = kFirstColumn;
        }
        current.text.resize(col, ' ');
        current.links.push_back({col, c.entry.text.size(), c.entry.key});
        current.text += c.entry.text;
        ++page.entries;
    }
    flush();
    if (page.lines.size() > kMaxIndexLines) {
        // Entries of many cells can need more rows than estimated; what falls below is counted.
        size_t dropped = 0;
        // Each entry on a row has one link, so counting links counts the entries that are lost.
        for (size_t i = kMaxIndexLines; i < page.lines.size(); ++i) dropped += page.lines[i].links.size();
        page.left_out += dropped;
        page.entries -= dropped;
        page.lines.resize(kMaxIndexLines);
    }
    return page;
}

size_t index_grid_cells(size_t length) { return (length + 2 + kColumnWidth - 1) / kColumnWidth; }

std::vector<Line> title_page(const std::string& name, const std::vector<std::string>& lines, Tally& tally) {
    // Two empty rows, the name, its rule and another empty row come first, which leaves room for
    // 15 lines below.
    std::vector<Line> out(2);
    auto centred = [&](const std::string& cp) {
        Line l;
        const std::string t = cp.substr(0, kScreenWidth);
        l.text = std::string((kScreenWidth - t.size()) / 2, ' ') + t;
        return l;
    };
    out.push_back(centred(name));
    out.back().marks.push_back({out.back().text.find_first_not_of(' '), name.size(), 1});
    out.push_back(centred(std::string(std::min(name.size(), kScreenWidth), '\xCD')));
    out.push_back({});
    for (const std::string& l : lines) {
        if (out.size() >= kTitleRows) break;
        // Conversion has to come before centring, which takes one byte for one cell; UTF-8 text
        // would be shifted left.
        out.push_back(centred(to_cp437(expand_tabs(l), tally)));
    }
    return out;
}

}  // namespace oximport
