// gzip through zlib, which reads plain files unchanged.
#include "import/source_file.h"

#include <zlib.h>

#include <ctime>

namespace oximport {

// Reads a whole input file through zlib into memory and gives the current UTC date as text; the
// two functions share no state.
std::optional<std::string> read_maybe_gzip(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string out;
    char buffer[65536];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    // gzread can return 0 on a gzip file that is cut short, so the stream's own error is fetched
    // too, before gzclose frees it.
    int err = 0;
    gzerror(f, &err);
    gzclose(f);
    if (n < 0 || (err != Z_OK && err != Z_STREAM_END)) return std::nullopt;
    return out;
}

std::string today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[16];
    std::strftime(b, sizeof b, "%Y-%m-%d", &tm);
    return b;
}

}  // namespace oximport
