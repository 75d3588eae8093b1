// Reading a documentation file whole, compressed or not.
#pragma once

#include <optional>
#include <string>

namespace oximport {

// The contents of path, uncompressed when it is gzip data (other files are read as they are);
// nothing when it cannot be read.
std::optional<std::string> read_maybe_gzip(const std::string& path);

// Today's date as YYYY-MM-DD (UTC), for the title pages.
std::string today();

}  // namespace oximport
