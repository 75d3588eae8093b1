// gzip through zlib, which reads plain files unchanged.
#include "import/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include <ctime>

namespace oximport {

// Collects the text through zlib in 64 KB pieces with no size limit and no check of the file type,
// both of which read_source adds. A failure part way gives nothing at all, never the part read so
// far.
std::optional<std::string> read_maybe_gzip(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string out;
    char buffer[65536];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    int err = 0;
    // The error state has to be asked before gzclose, which frees the stream it lives in.
    gzerror(f, &err);
    gzclose(f);
    if (n < 0 || (err != Z_OK && err != Z_STREAM_END)) return std::nullopt;
    return out;
}

SourceRead read_source(const std::string& path, size_t limit) {
    SourceRead r;
    // O_NONBLOCK: opening a FIFO does not wait for a writer; fstat then tells what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        r.error = std::string("cannot be read: ") + std::strerror(errno);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.error = "not a regular file";
        return r;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here gzclose also closes fd; only when gzdopen fails does the descriptor still have to
    // be closed by hand.
    gzFile f = gzdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        r.error = "cannot be read";
        return r;
    }
    char buffer[65536];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0) {
        // Tested before the append, so the text never outgrows limit, however far a small
        // compressed file expands; a text of exactly limit bytes is accepted.
        if (r.text.size() + size_t(n) > limit) {
            gzclose(f);
            r.error = "larger than " + std::to_string(limit >> 20) + " MB";
            r.text.clear();
            return r;
        }
        r.text.append(buffer, size_t(n));
    }
    int err = Z_OK;
    // A file cut short can end the loop with n at 0, like a proper end, so the error state decides
    // as well.
    const char* message = gzerror(f, &err);
    const bool damaged = n < 0 || (err != Z_OK && err != Z_STREAM_END);
    // Copied because the message belongs to the stream and is gone after gzclose.
    const std::string why = damaged && message ? message : "";
    gzclose(f);
    if (damaged) {
        r.text.clear();
        r.error = "damaged or truncated compressed file" + (why.empty() ? "" : " (" + why + ")");
        return r;
    }
    r.ok = true;
    return r;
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
