// What a man run keeps for the next one, in the output directory (".oximport-man.cache").
//
// Formatting is almost all of a conversion's cost, so the formatted text of every page (or why it
// failed) is kept with the page file's size and modification time, and a later run formats only the
// pages whose files changed. The cache also holds what the runs asked for (sections and page names),
// so that a run adds to what earlier runs converted instead of replacing it, and a signature of
// every page file and name, with the manual files written: a run that finds the same signature and
// its manuals unchanged on disk has nothing to do. A cache that cannot be read is ignored.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace oximport {

struct CachedPage {
    uint64_t size = 0;
    int64_t mtime_ns = 0;
    bool ok = false;
    std::string text;  // the formatted page, or why formatting failed
};

struct ManCache {
    bool all_sections = false;           // an earlier run asked for every section
    std::vector<std::string> arguments;  // sections and page names asked for
    uint64_t signature = 0;
    std::vector<std::pair<std::string, uint64_t>> outputs;  // manual files written, with their sizes
    std::map<std::string, CachedPage> pages;                // by page file path
};

constexpr const char* kManCacheFile = ".oximport-man.cache";

// The cache of dir; an empty one when there is none or it cannot be read. With pages false only what
// comes before the pages is read (what the runs asked for, the signature, the outputs), which is
// all a run with nothing to do needs.
ManCache read_man_cache(const std::string& dir, bool pages = true);

// Writes the cache into dir (a temporary file of its own renamed into place). False on failure.
bool write_man_cache(const std::string& dir, const ManCache& cache);

// The size and modification time of a file (links followed); false when it cannot be looked at.
bool file_stamp(const std::string& path, uint64_t& size, int64_t& mtime_ns);

// FNV-1a, for the run's signature.
void hash_text(uint64_t& h, const std::string& s);

}  // namespace oximport
