// What a manual file is, as the search index records it: its size and modification time, which are
// cheap to compare, and a hash of its bytes with the setup record left out, which settles the cases
// the times cannot: a copy of the file (new time, same text) is still the file the index describes,
// and so is a file whose colours the viewer saved ("save setup" rewrites only the setup record).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oxindex {

struct FileIdentity {
    int64_t size = -1;
    int64_t mtime_ns = 0;
    uint64_t hash = 0;  // content_hash; 0 until computed
};

// Size and modification time of `path`; false when it cannot be examined.
bool stat_identity(const std::string& path, FileIdentity& id);

// The whole file; false when it cannot be read.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes);

// A 64-bit hash of a database's bytes, the 20 bytes of its setup record left out (never 0).
uint64_t content_hash(const std::vector<uint8_t>& bytes);

}  // namespace oxindex
