// Drive mappings, DOS names of host files and the walk from a DOS path to a host path (drives.h).
#include "pc/dos/drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <set>

#include "pc/dos/errors.h"

namespace pc::dos {

namespace {

constexpr size_t kBaseLength = 8, kExtLength = 3;

bool allowed_char(unsigned char c) {
    if (c >= 0x80) return true;
    if (std::isalnum(c)) return true;
    static constexpr std::string_view kSpecial = "!#$%&'()-@^_`{}~";
    return kSpecial.find(char(c)) != std::string_view::npos;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// The host name's DOS name when it is already a valid 8.3 name in ASCII, else nothing.
std::optional<std::string> exact_name(const std::string& host) {
    if (host == "." || host == "..") return std::nullopt;
    size_t dot = host.find('.');
    std::string base = host.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : host.substr(dot + 1);
    if (base.empty() || base.size() > kBaseLength || ext.size() > kExtLength) return std::nullopt;
    if (dot != std::string::npos && ext.empty()) return std::nullopt;
    for (unsigned char c : base + ext)
        if (c >= 0x80 || !allowed_char(c)) return std::nullopt;
    return upper(host);
}

// The parts an alias is built from: the host name cleaned to DOS characters.
std::pair<std::string, std::string> alias_parts(const std::string& host) {
    std::string s = host;
    s.erase(0, s.find_first_not_of('.'));
    size_t dot = s.rfind('.');
    std::string base = s.substr(0, dot), ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto clean = [](const std::string& in, size_t max) {
        std::string out;
        for (unsigned char c : in) {
            if (out.size() == max) break;
            if (c == ' ' || c == '.') continue;
            out.push_back(c < 0x80 && allowed_char(c) ? char(std::toupper(c)) : '_');
        }
        return out;
    };
    base = clean(base, kBaseLength);
    if (base.empty()) base = "_";
    return {base, clean(ext, kExtLength)};
}

int64_t mtime_of(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec; }

std::string real_path(const std::string& p) {
    char buf[PATH_MAX];
    if (!::realpath(p.c_str(), buf)) return {};
    return buf;
}

std::string join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace

std::string DosPath::text() const {
    std::string s = std::string(1, drive) + ":";
    if (names.empty()) return s + "\\";
    for (const auto& n : names) s += "\\" + n;
    return s;
}

std::string HostLocation::host_path() const {
    if (is_root() || !entry) return parent_host;
    return join(parent_host, entry->host_name);
}

std::optional<std::string> canonical_name(const std::string& name, bool wildcards) {
    if (name.empty()) return std::nullopt;
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (ext.find('.') != std::string::npos) return std::nullopt;
    auto check = [&](const std::string& part) {
        for (unsigned char c : part)
            if (!allowed_char(c) && !(wildcards && (c == '?' || c == '*'))) return false;
        return true;
    };
    if (!check(base) || !check(ext)) return std::nullopt;
    if (base.empty() && !(wildcards && !ext.empty())) return std::nullopt;
    base = upper(base.substr(0, kBaseLength));
    ext = upper(ext.substr(0, kExtLength));
    return ext.empty() ? base : base + "." + ext;
}

std::string fcb_form(const std::string& name) {
    std::string out(11, ' ');
    size_t dot = name.find('.');
    if (name == "." || name == "..") dot = std::string::npos;
    std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    auto fill = [&](const std::string& part, size_t at, size_t width) {
        for (size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (size_t j = i; j < width; ++j) out[at + j] = '?';
                return;
            }
            out[at + i] = part[i];
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return out;
}

bool fcb_match(const std::string& pattern, const std::string& name) {
    for (size_t i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

std::pair<char, std::string> Drives::configure(const MachineConfig& config) {
    roots_.clear();
    real_roots_.clear();
    cache_.clear();
    auto add = [&](char letter, std::string dir) {
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        roots_[letter] = dir;
        std::string real = real_path(dir);
        real_roots_[letter] = real.empty() ? dir : real;
    };
    if (config.drives.empty())
        add('C', "/");
    else
        for (const auto& d : config.drives) add(char(std::toupper(static_cast<unsigned char>(d.letter))), d.host_dir);

    std::string cwd = config.host_cwd;
    if (cwd.empty()) {
        char buf[PATH_MAX];
        cwd = ::getcwd(buf, sizeof buf) ? buf : "/";
    }
    while (cwd.size() > 1 && cwd.back() == '/') cwd.pop_back();

    // The drive whose root holds the working directory most closely.
    char best = 0;
    for (const auto& [letter, root] : roots_) {
        bool under = root == "/" || cwd == root || cwd.compare(0, root.size() + 1, root + "/") == 0;
        if (under && (!best || root.size() > roots_[best].size())) best = letter;
    }
    if (best) {
        std::optional<std::string> form = dos_form(cwd);
        // dos_form picks the same drive; it may be nothing when a name on the way is unreachable.
        if (form && form->size() - 3 <= kMaxDirectoryPath && (*form)[0] == best)
            return {best, form->substr(2)};
    }
    char letter = 'D';
    while (roots_.count(letter) && letter < 'Z') ++letter;
    add(letter, cwd);
    return {letter, "\\"};
}

char Drives::last_drive() const {
    char last = 'E';
    for (const auto& [letter, root] : roots_) last = std::max(last, letter);
    return last;
}

DosPath Drives::parse_on(char drive, const std::string& rest, const std::string& cwd, bool wildcards) const {
    if (!mapped(drive)) throw DosError{error::path_not_found};
    DosPath p;
    p.drive = drive;
    std::string text = rest;
    std::replace(text.begin(), text.end(), '/', '\\');
    if (text.empty() || text[0] != '\\') text = cwd + "\\" + text;
    size_t i = 0;
    std::vector<std::string> parts;
    while (i <= text.size()) {
        size_t j = text.find('\\', i);
        if (j == std::string::npos) j = text.size();
        parts.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::string& part = parts[k];
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!p.names.empty()) p.names.pop_back();
            continue;
        }
        bool last = k + 1 == parts.size();
        std::optional<std::string> name = canonical_name(part, wildcards && last);
        if (!name) throw DosError{last ? error::file_not_found : error::path_not_found};
        p.names.push_back(*name);
    }
    return p;
}

const std::vector<DirEntry>& Drives::list(const std::string& host_dir) {
    static const std::vector<DirEntry> kEmpty;
    struct stat st;
    if (::stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kEmpty;
    auto it = cache_.find(host_dir);
    if (it != cache_.end() && it->second.mtime_ns == mtime_of(st)) return it->second.entries;

    std::vector<std::string> names;
    if (DIR* d = ::opendir(host_dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());

    // The drive this directory lies on, to keep symbolic links inside it.
    char drive = 0;
    for (const auto& [letter, root] : roots_)
        if (root == "/" || host_dir == root || host_dir.compare(0, root.size() + 1, root + "/") == 0)
            if (!drive || root.size() > roots_[drive].size()) drive = letter;

    std::vector<DirEntry> entries;
    for (const auto& n : names) {
        std::string full = join(host_dir, n);
        struct stat ls, fs;
        if (::lstat(full.c_str(), &ls) != 0) continue;
        if (S_ISLNK(ls.st_mode)) {
            if (::stat(full.c_str(), &fs) != 0) continue;
            if (drive && !inside(drive, real_path(full))) continue;
        } else {
            fs = ls;
        }
        if (!S_ISREG(fs.st_mode) && !S_ISDIR(fs.st_mode)) continue;
        entries.push_back(DirEntry{n, {}, S_ISDIR(fs.st_mode)});
    }
    // Valid names first, so that an alias never takes a name a host file has; then the aliases, in the
    // sorted order of the host names.
    std::set<std::string> taken;
    for (auto& e : entries)
        if (auto exact = exact_name(e.host_name); exact && taken.insert(*exact).second) e.dos_name = *exact;
    for (auto& e : entries) {
        if (!e.dos_name.empty()) continue;
        auto [base, ext] = alias_parts(e.host_name);
        for (int n = 1; n < 1'000'000; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string name = base.substr(0, kBaseLength - tail.size()) + tail + (ext.empty() ? "" : "." + ext);
            if (taken.insert(name).second) {
                e.dos_name = name;
                break;
            }
        }
    }
    Listing& l = cache_[host_dir];
    l.mtime_ns = mtime_of(st);
    l.entries = std::move(entries);
    return l.entries;
}

HostLocation Drives::locate(const DosPath& path) {
    HostLocation loc;
    loc.path = path;
    std::string dir = roots_.at(path.drive);
    for (size_t i = 0; i + 1 < path.names.size(); ++i) {
        const auto& entries = list(dir);
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const DirEntry& e) { return e.dos_name == path.names[i]; });
        if (it == entries.end() || !it->directory) throw DosError{error::path_not_found};
        dir = join(dir, it->host_name);
    }
    loc.parent_host = dir;
    if (!path.names.empty()) {
        const auto& entries = list(dir);
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const DirEntry& e) { return e.dos_name == path.names.back(); });
        if (it != entries.end()) loc.entry = *it;
    }
    return loc;
}

std::optional<std::string> Drives::dos_form(const std::string& host_path) {
    std::string p = host_path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty() || p[0] != '/') return std::nullopt;
    char best = 0;
    for (const auto& [letter, root] : roots_) {
        bool under = root == "/" || p == root || p.compare(0, root.size() + 1, root + "/") == 0;
        if (under && (!best || root.size() > roots_[best].size())) best = letter;
    }
    if (!best) return std::nullopt;
    const std::string& root = roots_[best];
    std::string rest = root == "/" ? p.substr(1) : p.substr(std::min(p.size(), root.size() + 1));
    std::string dir = root, out = std::string(1, best) + ":";
    size_t i = 0;
    while (i < rest.size()) {
        size_t j = rest.find('/', i);
        if (j == std::string::npos) j = rest.size();
        std::string name = rest.substr(i, j - i);
        i = j + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") return std::nullopt;
        const auto& entries = list(dir);
        auto it = std::find_if(entries.begin(), entries.end(), [&](const DirEntry& e) { return e.host_name == name; });
        if (it == entries.end() || !it->directory) return std::nullopt;
        out += "\\" + it->dos_name;
        dir = join(dir, name);
    }
    if (out.size() == 2) out += "\\";
    return out;
}

bool Drives::inside(char drive, const std::string& real) const {
    if (real.empty()) return false;
    const std::string& root = real_roots_.at(drive);
    return root == "/" || real == root || real.compare(0, root.size() + 1, root + "/") == 0;
}

}  // namespace pc::dos
