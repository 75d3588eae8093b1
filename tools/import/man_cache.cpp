// The man run's cache: a gzip stream of tab-separated header lines, each page's text after its line.
#include "import/man_cache.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>

namespace oximport {

namespace {

namespace fs = std::filesystem;

// parse rejects a file whose first line differs, so a change to the layout needs a new string
// here; older caches then count as absent.
constexpr const char* kMagic = "OXIMPORT-MAN-CACHE 2";

// A last line without its line end returns false, so a file cut off there is rejected. On success
// the stream stands just after the line end, which is where a page's text begins.
bool read_line(gzFile f, std::string& line) {
    line.clear();
    for (int c; (c = gzgetc(f)) != -1;) {
        if (c == '\n') return true;
        line.push_back(char(c));
    }
    return false;
}

// Empty fields are kept: "a", two tabs and "b" give three fields, and an empty line gives one. The
// size checks in the callers therefore test the exact number of tabs.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (true) {
        const size_t j = line.find('\t', i);
        out.push_back(line.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) return out;
        i = j + 1;
    }
}

bool read_count(gzFile f, const char* what, size_t& n) {
    std::string line;
    if (!read_line(f, line)) return false;
    const std::vector<std::string> v = fields(line);
    if (v.size() != 2 || v[0] != what) return false;
    // stoull throws when the field is not a number; read_man_cache catches that and drops the
    // cache.
    n = std::stoull(v[1]);
    return true;
}

// Reads the parts in the exact order write_man_cache puts them, so the two must change together.
// On failure c may be half filled, and the caller discards it.
bool parse(gzFile f, ManCache& c, bool pages) {
    std::string line;
    if (!read_line(f, line) || line != kMagic) return false;
    size_t n = 0;
    if (!read_count(f, "all", n)) return false;
    c.all_sections = n != 0;
    if (!read_count(f, "arguments", n)) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!read_line(f, line)) return false;
        c.arguments.push_back(line);
    }
    if (!read_line(f, line)) return false;
    {
        const std::vector<std::string> v = fields(line);
        if (v.size() != 2 || v[0] != "signature") return false;
        // Base 16, to match the hexadecimal form in which the signature is written.
        c.signature = std::stoull(v[1], nullptr, 16);
    }
    if (!read_count(f, "outputs", n)) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!read_line(f, line)) return false;
        const std::vector<std::string> v = fields(line);
        if (v.size() != 2) return false;
        c.outputs.push_back({v[0], std::stoull(v[1])});
    }
    // The pages come last in the file, so a header-only read can stop here without unpacking them.
    if (!pages) return true;
    if (!read_count(f, "pages", n)) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!read_line(f, line)) return false;
        const std::vector<std::string> v = fields(line);
        // The five fields are path, size, time, the ok flag and the length of the text that
        // follows.
        if (v.size() != 5) return false;
        CachedPage p;
        p.size = std::stoull(v[1]);
        p.mtime_ns = std::stoll(v[2]);
        p.ok = v[3] == "1";
        // The stored length lets the text hold tabs and line ends freely. An absurd length makes
        // resize throw, which ends like any other damaged cache; a short read below rejects the
        // whole file.
        p.text.resize(std::stoull(v[4]));
        if (!p.text.empty() && gzread(f, p.text.data(), unsigned(p.text.size())) != int(p.text.size())) return false;
        c.pages.emplace(v[0], std::move(p));
    }
    return true;
}

}  // namespace

// Every failure gives an empty cache rather than an error, so the caller simply carries on as in a
// first run.
ManCache read_man_cache(const std::string& dir, bool pages) {
    ManCache c;
    const std::string path = (fs::path(dir) / kManCacheFile).string();
    struct stat st {};
    // Only a regular file of this user's is read: a link or a FIFO planted there is not.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) return c;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return c;
    bool ok = false;
    // Exceptions are held here so that gzclose is still reached.
    try {
        ok = parse(f, c, pages);
    } catch (const std::exception&) {
        ok = false;
    }
    gzclose(f);
    return ok ? c : ManCache{};
}

bool write_man_cache(const std::string& dir, const ManCache& c) {
    // The temporary file is in the same directory so that the final rename stays within one file
    // system and replaces the old cache in a single step. mkstemp fills in the X characters, so
    // temp then holds the real name.
    std::string temp = (fs::path(dir) / (std::string(kManCacheFile) + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // Level 1 favours speed over size. Once gzdopen succeeds, gzclose also closes fd; only when it
    // fails must fd be closed separately.
    gzFile f = gzdopen(fd, "wb1");
    if (!f) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = true;
    // A failed write only clears ok; later calls cannot set it again, so one test at the end is
    // enough.
    auto put = [&](const std::string& s) {
        if (!s.empty() && gzwrite(f, s.data(), unsigned(s.size())) != int(s.size())) ok = false;
    };
    put(std::string(kMagic) + "\n");
    put("all\t" + std::to_string(c.all_sections ? 1 : 0) + "\n");
    put("arguments\t" + std::to_string(c.arguments.size()) + "\n");
    // Cutting at a tab or line end keeps each argument on one line, as the count above promises.
    for (const std::string& a : c.arguments) put(a.substr(0, a.find_first_of("\t\n")) + "\n");
    char sig[32];
    std::snprintf(sig, sizeof sig, "%016llx", static_cast<unsigned long long>(c.signature));
    put(std::string("signature\t") + sig + "\n");
    put("outputs\t" + std::to_string(c.outputs.size()) + "\n");
    for (const auto& [file, size] : c.outputs) put(file + "\t" + std::to_string(size) + "\n");
    // A path with a tab or a line end cannot stand in a line: that page is not kept.
    auto storable = [](const std::string& s) { return s.find_first_of("\t\n") == std::string::npos; };
    // The count precedes the entries, so it must leave out just the pages the loop below skips;
    // otherwise parse would look for pages that are not there.
    size_t storable_pages = 0;
    for (const auto& entry : c.pages) storable_pages += storable(entry.first);
    put("pages\t" + std::to_string(storable_pages) + "\n");
    for (const auto& [path, p] : c.pages) {
        if (!storable(path)) continue;
        put(path + "\t" + std::to_string(p.size) + "\t" + std::to_string(p.mtime_ns) + "\t" + (p.ok ? "1" : "0") + "\t" +
            std::to_string(p.text.size()) + "\n");
        put(p.text);
    }
    // gzclose writes out what is still buffered, so a full disk may show only now. It has to come
    // before the rename.
    if (gzclose(f) != Z_OK) ok = false;
    const std::string path = (fs::path(dir) / kManCacheFile).string();
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// stat follows links, so the stamp is that of the file a link leads to. On failure both outputs
// keep their values.
bool file_stamp(const std::string& path, uint64_t& size, int64_t& mtime_ns) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    size = uint64_t(st.st_size);
    // Widened to 64 bits before multiplying: 2 seconds and 5 nanoseconds give 2000000005.
    mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

void hash_text(uint64_t& h, const std::string& s) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // An end mark after each string, so that "ab" then "c" hashes differently from "a" then "bc".
    // The order of the calls matters too, which is why run_man sorts the arguments first.
    h ^= 0xFF;
    h *= 1099511628211ull;
}

}  // namespace oximport
