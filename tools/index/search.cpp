// The search over a list of manuals: where each manual's words are found, the ranking across
// manuals, and the best matching line of each page shown.
#include "index/search.h"

#include <algorithm>
#include <filesystem>

#include "ox/reader.h"
#include "wire/search_words.h"

namespace oxindex {

namespace {

namespace fs = std::filesystem;

// Turns a list of manual paths and a line of words into ranked hits. Each path is first resolved
// to a store and a row id, from the index of its directory or else from a store in memory filled
// on demand. That store is asked for the matching pages, and the answers of all manuals are
// merged, sorted and cut to the limit. The manual files are then read again to pick the line to
// show. Opened stores and manuals already read are kept in the Searcher between calls, while the
// two counters start again with each call.
constexpr size_t kLineText = 78;

// Another size settles it without a read, and so does the same size with the same time. The full
// read and hash is paid for the same size with another time; a file that cannot be read then
// counts as changed.
bool same_file(const FileIdentity& now, const FileIdentity& stored, const std::string& path) {
    if (now.size != stored.size) return false;
    if (now.mtime_ns == stored.mtime_ns) return true;
    // Copied, or its setup saved: the bytes around the setup record decide.
    std::vector<uint8_t> bytes;
    return read_file(path, bytes) && content_hash(bytes) == stored.hash;
}

// How well a line matches: the number of the words that begin a word of it, and where the first such
// word of the line stands.
struct LineMatch {
    size_t count = 0;
    size_t column = 0, length = 0;
};

// A search word counts once per line however often it appears: for the words tar and gz, the line
// "tar tarball" gives count 1, column 0 and length 3.
LineMatch match_line(const std::string& line, const std::vector<std::string>& words) {
    LineMatch m;
    std::vector<bool> found(words.size());
    bool first = true;
    for (size_t i = 0; i < line.size();) {
        if (!wire::search::fold(uint8_t(line[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        // w holds the folded bytes for comparing, while i and j stay positions in the line as
        // written, so column and length fit the text shown.
        std::string w;
        while (j < line.size() && wire::search::fold(uint8_t(line[j]))) w += wire::search::fold(uint8_t(line[j++]));
        for (size_t k = 0; k < words.size(); ++k)
            if (w.compare(0, words[k].size(), words[k]) == 0) {
                // The first match fixes the mark, which spans the whole word of the line and not
                // just the prefix that matched.
                if (first) {
                    m.column = i;
                    m.length = j - i;
                    first = false;
                }
                found[k] = true;
            }
        i = j;
    }
    m.count = size_t(std::count(found.begin(), found.end(), true));
    return m;
}

// A name of the page's own equal to the words: "tar" for tar(1).
bool own_name(const PageEntry& e, const std::vector<std::string>& words) {
    for (const std::string& n : e.names)
        if (wire::search::words_of(n) == words) return true;
    return false;
}

}  // namespace

Store* Searcher::directory_store(const std::string& dir) {
    auto it = directories_.find(dir);
    // A directory whose index did not open is remembered as nullptr, so it costs one attempt and
    // not one per manual.
    if (it != directories_.end()) return it->second.get();
    std::string error;
    std::unique_ptr<Store> s = Store::open((fs::path(dir) / kIndexFileName).string(), false, error);
    // Taken before the move into the map; the Store itself stays where it is, so the pointer holds
    // as long as the map entry.
    Store* p = s.get();
    directories_.emplace(dir, std::move(s));
    return p;
}

bool Searcher::source(const std::string& path, Source& s) {
    FileIdentity now;
    if (path.empty() || !stat_identity(path, now)) return false;
    const fs::path p(path);
    if (Store* store = directory_store(p.parent_path().string())) {
        const std::optional<StoredManual> m = store->manual(p.filename().string());
        if (m && same_file(now, m->identity, path)) {
            s = {store, m->id, m->name};
            ++indexed;
            return true;
        }
    }
    ++read;
    std::string error;
    if (!memory_) memory_ = Store::open(":memory:", true, error);
    if (!memory_) return false;
    auto it = read_manuals_.find(path);
    // Size and time alone decide here whether the manual must be read and indexed again; no hash
    // is compared.
    if (it == read_manuals_.end() || it->second.identity.size != now.size || it->second.identity.mtime_ns != now.mtime_ns) {
        std::vector<uint8_t> bytes;
        if (!read_file(path, bytes)) return false;
        const ox::ReadResult r = ox::read_database(bytes);
        if (!r.ok) return false;
        const std::string key = std::to_string(read_manuals_.size()) + "/" + p.filename().string();
        if (!memory_->put(key, now, r.manual, error)) return false;
        read_manuals_[path] = {now, memory_->manual(key)->id, r.manual.name};
        it = read_manuals_.find(path);
    }
    s = {memory_.get(), it->second.id, it->second.name};
    return true;
}

bool Searcher::pages(const std::string& path, ManualPages& out) {
    Source s;
    indexed = read = 0;
    if (!source(path, s)) return false;
    out.pages = s.store->pages(s.id);
    out.name = s.name;
    return true;
}

std::vector<SearchHit> Searcher::search(const std::vector<std::string>& paths, const std::string& words_text, size_t max_hits) {
    indexed = read = 0;
    const std::vector<std::string> words = wire::search::words_of(words_text);
    std::vector<SearchHit> hits;
    if (words.empty() || max_hits == 0) return hits;
    struct Ranked {
        SearchHit hit;
        int tier;
    };
    std::vector<Ranked> ranked;
    std::vector<Source> sources(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        // A manual that cannot be read is passed over, but i still counts it, so hit.manual stays
        // a position in paths.
        if (!source(paths[i], sources[i])) continue;
        // One manual can give max_hits name hits and as many others, so ranked may grow to twice
        // max_hits per manual before the cut.
        std::vector<TextHit> found = sources[i].store->query(sources[i].id, words, max_hits);
        if (found.empty()) continue;
        std::map<uint16_t, PageEntry> entries;
        for (PageEntry& e : sources[i].store->pages(sources[i].id)) entries.emplace(e.topic, std::move(e));
        for (const TextHit& t : found) {
            Ranked r;
            r.hit.manual = i;
            r.hit.topic = t.topic;
            r.hit.on_name = t.on_name;
            r.hit.score = t.score;
            const auto e = entries.find(t.topic);
            if (e != entries.end()) r.hit.title = e->second.title;
            // For the word tar, a page with the name tar gets tier 0, one merely titled "tar
            // formats" tier 1, and one with tar just in its body tier 2.
            r.tier = !t.on_name ? 2 : e != entries.end() && own_name(e->second, words) ? 0 : 1;
            ranked.push_back(std::move(r));
        }
    }
    // A lower BM25 score is better, hence the ascending order; the stable sort leaves ties in the
    // order of paths.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.tier != b.tier ? a.tier < b.tier : a.hit.score < b.hit.score;
    });
    if (ranked.size() > max_hits) ranked.resize(max_hits);

    // The best line of each page shown: the manuals with hits are read once each, only their pages.
    std::map<size_t, std::vector<size_t>> by_manual;
    // The groups hold positions in ranked, so ranked must not be reordered or resized from here
    // until the lines are filled in.
    for (size_t k = 0; k < ranked.size(); ++k) by_manual[ranked[k].hit.manual].push_back(k);
    for (const auto& [manual, which] : by_manual) {
        std::vector<uint8_t> bytes;
        // A failed read costs the hits their line, not their place: they are returned with
        // has_line false.
        if (!read_file(paths[manual], bytes)) continue;
        std::vector<size_t> topics;
        for (size_t k : which) topics.push_back(ranked[k].hit.topic);
        const ox::ReadResult r = ox::read_database(bytes.data(), bytes.size(), &topics);
        if (!r.ok) continue;
        for (size_t k : which) {
            SearchHit& h = ranked[k].hit;
            // The topic number may come from an index, so it is checked against the file as just
            // read.
            if (h.topic >= r.manual.topics.size()) continue;
            const ox::Page& page = r.manual.topics[h.topic];
            LineMatch best;
            for (size_t l = 0; l < page.lines.size(); ++l) {
                const LineMatch m = match_line(page.lines[l], words);
                // Being strict, this keeps the earliest of equally good lines, and a page matched
                // by its title alone gets no line.
                if (m.count > best.count) {
                    best = m;
                    h.has_line = true;
                    h.line = uint16_t(l);
                    h.text = page.lines[l].substr(0, kLineText);
                }
            }
            if (h.has_line) {
                // The mark is clipped to the cut text: a word of 10 bytes at column 75 gets length
                // 3, and one at column 90 becomes column 78 with length 0.
                h.column = uint8_t(std::min<size_t>(best.column, kLineText));
                h.length = uint8_t(std::min<size_t>(best.length, kLineText - h.column));
            }
        }
    }
    for (Ranked& r : ranked) hits.push_back(std::move(r.hit));
    return hits;
}

}  // namespace oxindex
