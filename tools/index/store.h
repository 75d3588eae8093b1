// The search index of one directory of manuals: an SQLite database, SEARCH.IDX beside the manuals, or
// one in memory for manuals read at search time (those with no index, or a stale one).
//
// It holds a row per manual (file name, manual name and the file's identity), a row per searched page
// (title, index names, and a man page's section and description, for --apropos), and for each manual
// an FTS5 table of its pages' words in three columns: title, names and body. The words are stored
// folded (wire/search_words.h), so that the index, the search by reading and the viewer's marks agree;
// FTS5 keeps which column a word stands in but not its positions (detail=column), which keeps the
// index well under half the manuals' size. A manual written again gets its tables anew.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "index/identity.h"
#include "index/pages.h"

struct sqlite3;

namespace oxindex {

constexpr const char* kIndexFileName = "SEARCH.IDX";

struct StoredManual {
    int64_t id = 0;
    std::string name;
    bool man = false;
    FileIdentity identity;
};

// A page that matched: its topic, BM25 score (lower is better) and whether a word matched its title
// or names.
struct TextHit {
    uint16_t topic = 0;
    double score = 0;
    bool on_name = false;
};

class Store {
public:
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens the index at `path` (":memory:" for one of its own). For writing it is created when
    // missing; for reading a missing or unreadable index gives nullptr. `error` says why.
    static std::unique_ptr<Store> open(const std::string& path, bool write, std::string& error);

    // The row of manual file `file` (a name in the directory), if the index has one.
    std::optional<StoredManual> manual(const std::string& file);
    std::vector<std::string> files();

    // Records manual `m`, read from `file` with identity `id`, in place of what the index held for
    // that file name. False with `error` when the index cannot be written (nothing changes then).
    bool put(const std::string& file, const FileIdentity& id, const ox::Manual& m, std::string& error);
    bool remove(const std::string& file, std::string& error);

    // The searched pages of manual `id` as recorded.
    std::vector<PageEntry> pages(int64_t id);

    // Pages of manual `id` holding every one of `words` (folded) as the start of a word, best first:
    // those whose title or names hold them all, then the others, each by BM25 with title and names
    // weighing ten times the body; at most `limit` of each kind.
    std::vector<TextHit> query(int64_t id, const std::vector<std::string>& words, size_t limit);

private:
    explicit Store(sqlite3* db) : db_(db) {}
    bool exec(const char* sql, std::string& error);
    bool prepare_schema(std::string& error);
    sqlite3* db_;
};

}  // namespace oxindex
