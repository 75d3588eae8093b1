// Searching manual files: full text for the viewer's results page, the names and descriptions for
// --apropos. Each manual is looked up in the index of its directory when that index describes the
// file as it is now; a manual the index does not have, or has in an older state, is read and indexed
// in memory for the occasion, so that the answer is the same either way, only slower.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "index/store.h"

namespace oxindex {

struct SearchHit {
    size_t manual = 0;  // position in the list searched
    uint16_t topic = 0;
    bool on_name = false;
    double score = 0;
    std::string title;  // code page 437
    bool has_line = false;  // the best matching text line of the page
    uint16_t line = 0;
    uint8_t column = 0, length = 0;  // the first matching word on it
    std::string text;
};

// The pages of one manual for --apropos.
struct ManualPages {
    std::string name;  // the manual's name
    std::vector<PageEntry> pages;
};

class Searcher {
public:
    // Every page of the manuals at `paths` (host paths; empty ones are passed over) that holds each
    // word of `words` (code page 437 text, folded into words) as the start of a word, at most
    // `max_hits`, best first: pages with a name of their own equal to the words, then pages whose
    // title or names hold them, then the rest, each group by relevance.
    std::vector<SearchHit> search(const std::vector<std::string>& paths, const std::string& words, size_t max_hits);

    // The searched pages of the manual at `path`; false when it cannot be read as a manual.
    bool pages(const std::string& path, ManualPages& out);

    // How the last search found each manual: from its directory's index, or by reading it.
    size_t indexed = 0, read = 0;

private:
    struct Source {
        Store* store = nullptr;
        int64_t id = 0;
        std::string name;
    };
    bool source(const std::string& path, Source& s);
    Store* directory_store(const std::string& dir);

    std::map<std::string, std::unique_ptr<Store>> directories_;  // nullptr: the directory has no index
    std::unique_ptr<Store> memory_;
    struct ReadManual {
        FileIdentity identity;
        int64_t id = 0;  // in memory_
        std::string name;
    };
    std::map<std::string, ReadManual> read_manuals_;  // by path
};

}  // namespace oxindex
