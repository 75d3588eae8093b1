// File identity: stat for size and time, and a word-at-a-time hash of the bytes around the setup record.
#include "index/identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace oxindex {

namespace {

constexpr size_t kEndMarkLimit = 512;  // the end mark stands at offset 512 at the latest
constexpr uint8_t kEndMark = 0x1A;
constexpr size_t kSetupSize = 20;
constexpr uint64_t kPrime = 0x100000001B3ull, kBasis = 0xCBF29CE484222325ull;

// Where the setup record starts: after the end mark, the format byte and the NUL-ended name; 0 when the
// bytes do not hold one.
size_t setup_offset(const std::vector<uint8_t>& b) {
    size_t mark = 0;
    while (mark < kEndMarkLimit && mark < b.size() && b[mark] != kEndMark) ++mark;
    size_t p = mark + 2;
    while (p < b.size() && b[p] != 0) ++p;
    return p + 1 + kSetupSize <= b.size() ? p + 1 : 0;
}

uint64_t mix(uint64_t h, const uint8_t* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * kPrime;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * kPrime;
    return h;
}

}  // namespace

bool stat_identity(const std::string& path, FileIdentity& id) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    id.size = int64_t(st.st_size);
    id.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.hash = 0;
    return true;
}

bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        bytes.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return ok;
}

uint64_t content_hash(const std::vector<uint8_t>& bytes) {
    const size_t setup = setup_offset(bytes);
    uint64_t h = kBasis ^ bytes.size();
    if (setup) {
        h = mix(h, bytes.data(), setup);
        h = mix(h, bytes.data() + setup + kSetupSize, bytes.size() - setup - kSetupSize);
    } else {
        h = mix(h, bytes.data(), bytes.size());
    }
    h ^= h >> 33;
    return h ? h : 1;
}

}  // namespace oxindex
