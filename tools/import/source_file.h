// Reading a documentation file whole, compressed or not.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace oximport {

// The contents of path, uncompressed when it is gzip data (other files are read as they are);
// nothing when it cannot be read.
std::optional<std::string> read_maybe_gzip(const std::string& path);

struct SourceRead {
    bool ok = false;
    std::string text;
    std::string error;  // "damaged or truncated gzip file", "larger than 16 MB", "not a regular file", ...
};

// Reads a plain or gzip file of at most `limit` bytes (decompressed), refusing anything but a regular
// file (a FIFO or a device never holds the reader) and a compressed file that ends early or is damaged.
SourceRead read_source(const std::string& path, size_t limit);

// Today's date as YYYY-MM-DD (UTC), for the title pages.
std::string today();

}  // namespace oximport
