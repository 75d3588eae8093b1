// The manual directory: finding this converter's earlier files, writing new ones in place of them.
#include "import/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "index/update.h"
#include "ox/compiler.h"
#include "ox/writer.h"

namespace oximport {

namespace fs = std::filesystem;

namespace {

// Writes encoded manuals into one directory and recognises its own earlier ones there.
// write_manuals first reads the head of each database file to split the directory into manuals of
// this source and names that are taken, then encodes, writes and renames, and removes old manuals
// last. The mark made by leading_text is what converted_source looks for in a later run, so the
// two must agree on its wording and ending. The setup record passes from an old file to the new
// manual of the same name.
constexpr const char* kMarkPrefix = "Converted by oximport from ";
constexpr size_t kHeadBytes = ox::kProbeBytes;

struct Existing {
    std::string path;
    std::string name;
    ox::Setup setup;
};

// Reads the leading text, manual name and setup record from the start of a database file.
bool parse_head(const std::vector<uint8_t>& b, std::string& leading, std::string& name, ox::Setup& setup) {
    // The head is laid out as leading text, end mark, format byte, name, zero byte and setup
    // record. With 60 bytes of leading text and a 5-letter name, the mark is at 60, the format at
    // 61, the name at 62 and the setup at 68. A head that stops short of the full setup is
    // refused.
    size_t p = 0;
    while (p < b.size() && b[p] != ox::kEndMark) ++p;
    if (p + 2 >= b.size()) return false;
    leading.assign(b.begin(), b.begin() + long(p));
    const uint8_t format = b[p + 1];
    if (format != ox::kFormatNarrow && format != ox::kFormatWide && format != ox::kFormatNarrowAlt) return false;
    size_t q = p + 2;
    while (q < b.size() && b[q] != 0) ++q;
    if (q + 1 + ox::kSetupSize > b.size()) return false;
    name.assign(b.begin() + long(p + 2), b.begin() + long(q));
    setup = ox::Setup::from_bytes(b.data() + q + 1);
    return true;
}

std::vector<uint8_t> read_head(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b(kHeadBytes);
    in.read(reinterpret_cast<char*>(b.data()), long(b.size()));
    b.resize(size_t(in.gcount()));
    return b;
}

bool has_ox_extension(const fs::path& p) {
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), ::toupper);
    return e == ".OX";
}

}  // namespace

std::string leading_text(const std::string& source, const std::vector<std::string>& more_lines) {
    std::string t = kMarkPrefix + source + ".\r\n";
    for (const std::string& l : more_lines) {
        // The first line that would pass the limit ends the text, so a shorter line after it is
        // left out too. The 2 is for the line's CR and LF.
        if (t.size() + l.size() + 2 > ox::kMaxLeadingText) break;
        t += l + "\r\n";
    }
    return t;
}

std::string converted_source(const std::vector<uint8_t>& head) {
    std::string leading, name;
    ox::Setup setup;
    if (!parse_head(head, leading, name, setup)) return "";
    const std::string prefix = kMarkPrefix;
    if (leading.compare(0, prefix.size(), prefix) != 0) return "";
    const size_t end = leading.find(".\r\n", prefix.size());
    return end == std::string::npos ? "" : leading.substr(prefix.size(), end - prefix.size());
}

std::string default_library_directory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/orvex/library";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/orvex/library";
}

namespace {

// Writes bytes into a new file of its own in dir, created exclusively (O_EXCL, never through a link
// another user planted in a shared directory), and returns its path; "" on failure.
std::string write_temporary(const std::string& dir, const std::string& file, const std::vector<uint8_t>& bytes) {
    std::string name = (fs::path(dir) / ("." + file + ".XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return "";
    bool ok = ::fchmod(fd, 0644) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(name.c_str());
        return "";
    }
    return name;
}

}  // namespace

WriteOutcome write_manuals(const std::string& dir, const std::string& source, std::vector<OutputManual> manuals) {
    WriteOutcome out;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        out.errors.push_back("cannot create " + dir + ": " + ec.message());
        return out;
    }

    // What the directory holds: this source's earlier manuals, and every name that is taken.
    std::vector<Existing> ours;
    std::set<std::string> taken_upper;  // file names of other files, upper-cased (DOS matches without case)
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string fname = entry.path().filename().string();
        std::string leading, name;
        ox::Setup setup;
        // A link is never taken for one of this converter's files: it is only a name in use.
        std::error_code sec;
        if (fs::is_regular_file(entry.symlink_status(sec)) && has_ox_extension(entry.path())) {
            const auto head = read_head(entry.path().string());
            if (converted_source(head) == source && parse_head(head, leading, name, setup)) {
                ours.push_back({entry.path().string(), name, setup});
                continue;
            }
        }
        std::string up = fname;
        std::transform(up.begin(), up.end(), up.begin(), ::toupper);
        taken_upper.insert(up);
    }
    std::map<std::string, const Existing*> by_name;
    for (const Existing& e : ours) by_name.emplace(e.name, &e);

    // Encoding (choosing each dictionary) is the slow part: one thread a manual.
    std::vector<std::vector<uint8_t>> encoded(manuals.size());
    std::vector<std::vector<ox::Diagnostic>> diagnostics(manuals.size());
    {
        std::vector<std::thread> threads;
        for (size_t i = 0; i < manuals.size(); ++i) {
            if (auto it = by_name.find(manuals[i].manual.name); it != by_name.end()) {
                manuals[i].manual.setup = it->second->setup;
                ++out.setups_kept;
            }
            if (!manuals[i].bytes.empty()) {
                // Encoded before: the setup record sits after the end mark, format byte and name.
                encoded[i] = std::move(manuals[i].bytes);
                const auto setup = manuals[i].manual.setup.bytes();
                std::copy(setup.begin(), setup.end(),
                          encoded[i].begin() + long(manuals[i].manual.leading.size() + 2 + manuals[i].manual.name.size() + 1));
                continue;
            }
            threads.emplace_back([&, i] { encoded[i] = ox::write_database(manuals[i].manual, diagnostics[i]); });
        }
        for (std::thread& t : threads) t.join();
    }
    std::set<std::string> kept;
    for (size_t i = 0; i < manuals.size(); ++i) {
        const OutputManual& om = manuals[i];
        const std::vector<uint8_t>& bytes = encoded[i];
        if (bytes.empty()) {
            std::string msg = "manual \"" + om.manual.name + "\" was not written:";
            for (const ox::Diagnostic& d : diagnostics[i])
                if (!d.warning) msg += "\n  " + d.message;
            out.errors.push_back(msg);
            continue;
        }
        // A free file name: the stem, or the stem with a number when another file has it.
        std::string file;
        for (int n = 1;; ++n) {
            file = om.file_stem + (n == 1 ? "" : std::to_string(n)) + ".OX";
            std::string up = file;
            std::transform(up.begin(), up.end(), up.begin(), ::toupper);
            if (!taken_upper.count(up)) {
                taken_upper.insert(up);
                break;
            }
        }
        const std::string path = (fs::path(dir) / file).string();
        const std::string temp = write_temporary(dir, file, bytes);
        if (temp.empty()) {
            out.errors.push_back("cannot write a new file in " + dir + ": " + std::strerror(errno));
            continue;
        }
        fs::rename(temp, path, ec);
        if (ec) {
            fs::remove(temp, ec);
            out.errors.push_back("cannot rename " + temp + " to " + path);
            continue;
        }
        kept.insert(fs::weakly_canonical(path, ec).string());
        out.written.push_back(path);
        out.bytes += bytes.size();
    }
    // Earlier manuals of this source that were not just rewritten. When some manual failed, nothing
    // is removed, so that a failed run never leaves the user with less than before.
    if (out.errors.empty())
        for (const Existing& e : ours)
            if (!kept.count(fs::weakly_canonical(e.path, ec).string())) {
                fs::remove(e.path, ec);
                if (!ec) out.removed.push_back(e.path);
            }
    const auto index_started = std::chrono::steady_clock::now();
    out.index_problems = oxindex::update_index(out.written, out.removed);
    out.index_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - index_started).count();
    return out;
}

}  // namespace oximport
