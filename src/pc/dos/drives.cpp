// Drive mappings and the walk between DOS paths and host paths, name by name (drives.h).
#include "pc/dos/drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "pc/dos/errors.h"

namespace pc::dos {

namespace {

// Translates between DOS paths and host paths over a table that maps drive letters to host
// directories. A DOS path is parsed into canonical names, then walked one directory at a time to a
// host location; a host path is walked the other way into its DOS form. Both walks answer from a
// cached directory listing while its stamp still holds, else by probing likely spellings, and read
// the whole directory only when probes cannot settle the name. Drives must be configured before
// any walk, and each new mapping empties the cache.
constexpr char kFirstOwnDrive = 'D', kLastDrive = 'Z';
constexpr char kLowestLastDrive = 'E';

int64_t nanoseconds(const struct timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

int64_t wall_clock_ns() {
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

// Gives an empty string when the path does not resolve; map then keeps the spelling it was given,
// and inside counts the path as outside the drive.
std::string real_path(const std::string& p) {
    char buf[PATH_MAX];
    if (!::realpath(p.c_str(), buf)) return {};
    return buf;
}

std::string join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The slash is part of the comparison, so /home/ab does not count as lying under /home/a.
bool under(const std::string& path, const std::string& root) {
    return root == "/" || path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

// Whether some host name other than the upper- and lower-case spellings of `dos_name` could hold it:
// a mixed-case spelling (two letters or more) or an alias.
bool needs_listing(const std::string& dos_name) {
    // A name with one letter, such as A1, has no spellings beyond the two that lookup probes
    // itself, so reading the directory could only help if it is shaped like an alias.
    int letters = 0;
    for (unsigned char c : dos_name) letters += std::isalpha(c) ? 1 : 0;
    return letters >= 2 || alias_shaped(dos_name);
}

}  // namespace

std::string DosPath::text() const {
    std::string s = std::string(1, drive) + ":";
    if (names.empty()) return s + "\\";
    for (const auto& n : names) s += "\\" + n;
    return s;
}

// A missing last name yields the parent directory, so callers must test entry before taking the
// result for the file itself.
std::string HostLocation::host_path() const {
    if (is_root() || !entry) return parent_host;
    return join(parent_host, entry->host_name);
}

void Drives::map(char letter, std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    roots_[letter] = dir;
    // The resolved root is kept beside the given one because link targets are compared after
    // resolving; a root that is itself reached through a link would otherwise match none of them.
    std::string real = real_path(dir);
    real_roots_[letter] = real.empty() ? dir : real;
    // Which drive a directory lies on decides which of its symbolic links DOS sees.
    cache_.clear();
}

// Returns the drive and the directory to start in, the latter with its leading backslash and no
// letter.
std::pair<char, std::string> Drives::configure(const MachineConfig& config) {
    roots_.clear();
    real_roots_.clear();
    cache_.clear();
    if (config.drives.empty())
        map('C', "/");
    else
        for (const auto& d : config.drives) map(char(std::toupper(static_cast<unsigned char>(d.letter))), d.host_dir);

    std::string cwd = config.host_cwd;
    if (cwd.empty()) {
        char buf[PATH_MAX];
        cwd = ::getcwd(buf, sizeof buf) ? buf : "/";
    }
    while (cwd.size() > 1 && cwd.back() == '/') cwd.pop_back();

    if (char best = drive_of(cwd)) {
        // A form begins with letter, colon and backslash even for a root, so taking 3 from its
        // length cannot wrap and leaves the directory part: C:\SRC counts as 3.
        std::optional<std::string> form = dos_form(cwd);
        // dos_form picks the same drive; it may be nothing when a name on the way is unreachable.
        if (form && form->size() - 3 <= kMaxDirectoryPath && (*form)[0] == best)
            return {best, form->substr(2)};
    }
    // The working directory has no usable DOS form, so it becomes the root of a drive of its own.
    char letter = add_drive(cwd);
    if (!letter) {
        // Every letter is taken by the user's mappings: the last one gives way to the working directory.
        letter = kLastDrive;
        map(letter, cwd);
    }
    return {letter, "\\"};
}

// Returns 0 when every letter from D to Z is taken; a lower letter is not handed out.
char Drives::add_drive(const std::string& host_dir) {
    for (char letter = kFirstOwnDrive; letter <= kLastDrive; ++letter)
        if (!roots_.count(letter)) {
            map(letter, host_dir);
            return letter;
        }
    return 0;
}

char Drives::last_drive() const {
    char last = kLowestLastDrive;
    for (const auto& [letter, root] : roots_) last = std::max(last, letter);
    return last;
}

// The longest root wins: with C on / and D on /home/u, /home/u/x belongs to D. The comparison is
// textual, without resolving links, and 0 means that no drive covers the path.
char Drives::drive_of(const std::string& host_dir) const {
    char best = 0;
    for (const auto& [letter, root] : roots_)
        if (under(host_dir, root) && (!best || root.size() > roots_.at(best).size())) best = letter;
    return best;
}

// Works on the text alone and never looks at the disk. From cwd \A, the text ..\B becomes \A\..\B
// and leaves the single name B; a .. at the root stays there.
DosPath Drives::parse_on(char drive, const std::string& rest, const std::string& cwd, bool wildcards) const {
    if (!mapped(drive)) throw DosError{error::path_not_found};
    DosPath p;
    p.drive = drive;
    std::string text = rest;
    std::replace(text.begin(), text.end(), '/', '\\');
    if (text.empty() || text[0] != '\\') text = cwd + "\\" + text;
    size_t i = 0;
    std::vector<std::string> parts;
    // Running up to and including the size makes a trailing backslash yield one last empty part.
    // The name before it is then not the last, so it may hold no wildcards and a bad one is
    // reported as a bad path.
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

// Nothing means DOS does not see the name: it is missing, a dangling link, a link leading off the
// drive, or neither file nor directory. Otherwise the value tells whether it is a directory. A
// drive of 0 skips the check on links.
std::optional<bool> Drives::visible(const std::string& dir, const std::string& name, char drive) const {
    const std::string full = join(dir, name);
    struct stat ls;
    if (::lstat(full.c_str(), &ls) != 0) return std::nullopt;
    if (S_ISLNK(ls.st_mode)) {
        struct stat fs;
        if (::stat(full.c_str(), &fs) != 0) return std::nullopt;
        if (drive && !inside(drive, real_path(full))) return std::nullopt;
        ls = fs;
    }
    if (!S_ISREG(ls.st_mode) && !S_ISDIR(ls.st_mode)) return std::nullopt;
    return S_ISDIR(ls.st_mode);
}

int64_t Drives::wall_now() const { return wall_clock_ ? wall_clock_() : wall_clock_ns(); }

// The returned pointer holds only until the entry is erased or a drive is mapped.
Drives::Listing* Drives::cached(const std::string& dir) {
    auto it = cache_.find(dir);
    if (it == cache_.end()) return nullptr;
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) {
        cache_.erase(it);
        return nullptr;
    }
    const Stamp now{uint64_t(st.st_dev), uint64_t(st.st_ino), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    Listing& l = it->second;
    // File times can be too coarse to show a second change soon after the first, so a listing made
    // close to the directory's last change expires even if the stamp matches. With settle_ns_ 10,
    // mtime 100 and a listing at 105, it is dropped from 115 on; one made at 110 or later relies
    // on the stamp alone.
    if (!(l.stamp == now) || (!l.settled && wall_now() >= l.listed_ns + settle_ns_)) {
        cache_.erase(it);
        return nullptr;
    }
    return &l;
}

Drives::Listing* Drives::listing(const std::string& dir) {
    if (Listing* l = cached(dir)) return l;
    Listing l;
    l.listed_ns = wall_now();
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    // The stamp is taken before the entries are read, so a change during the reading makes the
    // next comparison fail instead of passing unnoticed.
    l.stamp = {uint64_t(st.st_dev), uint64_t(st.st_ino), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    l.settled = l.stamp.mtime_ns + settle_ns_ <= l.listed_ns;

    const char drive = drive_of(dir);
    ++listings_;
    auto add = [&l](std::string name, bool directory) {
        // The extension must be worked out first, as the name is moved away in the next statement.
        // The DOS name stays empty until named fills it in.
        std::string extension = dos_extension(name);
        l.groups[std::move(extension)].entries.push_back(DirEntry{std::move(name), {}, directory});
    };
    // A directory that cannot be opened is cached as an empty listing.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            // The entry's type from the directory itself spares a stat for plain files and directories.
            switch (e->d_type) {
            case DT_REG: add(std::move(n), false); break;
            case DT_DIR: add(std::move(n), true); break;
            case DT_LNK:
            case DT_UNKNOWN:
                if (auto directory = visible(dir, n, drive)) add(std::move(n), *directory);
                break;
            default: break;
            }
        }
        ::closedir(d);
    }
    return &(cache_[dir] = std::move(l));
}

// Assigns DOS names on first use, one extension at a time, as names with different extensions
// cannot clash.
const Drives::Group& Drives::named(Listing& l, const std::string& extension) {
    static const Group kEmpty;
    auto it = l.groups.find(extension);
    if (it == l.groups.end()) return kEmpty;
    Group& g = it->second;
    if (g.named) return g;
    // Sorting first makes the assigned names independent of the order in which the host returns
    // entries. The indexes built below hold positions, so the entries must not be reordered
    // afterwards.
    std::sort(g.entries.begin(), g.entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.host_name < b.host_name; });
    assign_dos_names(g.entries);
    g.by_dos.reserve(g.entries.size());
    g.by_host.reserve(g.entries.size());
    for (size_t i = 0; i < g.entries.size(); ++i) {
        // An entry without a DOS name is left out here but stays findable by host name, where
        // entry_of rejects it.
        if (!g.entries[i].dos_name.empty()) g.by_dos.emplace(g.entries[i].dos_name, i);
        g.by_host.emplace(g.entries[i].host_name, i);
    }
    g.named = true;
    return g;
}

// The reference points into the cache, so it must not be kept across later calls that may drop the
// listing.
const std::vector<DirEntry>& Drives::list(const std::string& host_dir) {
    static const std::vector<DirEntry> kNone;
    Listing* l = listing(host_dir);
    if (!l) return kNone;
    if (!l->merged) {
        l->entries.clear();
        for (auto& [extension, group] : l->groups) {
            const Group& g = named(*l, extension);
            l->entries.insert(l->entries.end(), g.entries.begin(), g.entries.end());
        }
        // Each group is sorted only within itself, so the joined entries need sorting again.
        std::sort(l->entries.begin(), l->entries.end(),
                  [](const DirEntry& a, const DirEntry& b) { return a.host_name < b.host_name; });
        l->merged = true;
    }
    return l->entries;
}

const std::vector<DirEntry>& Drives::list(const std::string& host_dir, const std::string& extension) {
    static const std::vector<DirEntry> kNone;
    Listing* l = listing(host_dir);
    return l ? named(*l, extension).entries : kNone;
}

namespace {

// The extension part of a canonical DOS name ("" for none).
std::string extension_of(const std::string& dos_name) {
    const size_t dot = dos_name.find('.');
    return dot == std::string::npos ? std::string() : dos_name.substr(dot + 1);
}

}  // namespace

// For README.TXT this probes README.TXT, then readme.txt; a file spelled Readme.txt is found only
// through the listing.
std::optional<DirEntry> Drives::lookup(const std::string& dir, const std::string& dos_name) {
    auto from = [&](Listing& l) -> std::optional<DirEntry> {
        const Group& g = named(l, extension_of(dos_name));
        auto it = g.by_dos.find(dos_name);
        if (it == g.by_dos.end()) return std::nullopt;
        return g.entries[it->second];
    };
    if (Listing* l = cached(dir)) return from(*l);
    // A DOS name with a wildcard or a byte no host name is shown with names nothing.
    for (unsigned char c : dos_name)
        if (c >= 0x80 || c == '?' || c == '*') return std::nullopt;
    const char drive = drive_of(dir);
    // The upper-case spelling holds the name before all others, the lower-case one before the rest.
    for (const std::string& spelling : {dos_name, lower_ascii(dos_name)})
        if (auto directory = visible(dir, spelling, drive)) return DirEntry{spelling, dos_name, *directory};
    if (!needs_listing(dos_name)) return std::nullopt;
    Listing* l = listing(dir);
    return l ? from(*l) : std::nullopt;
}

std::optional<DirEntry> Drives::entry_of(const std::string& dir, const std::string& host_name) {
    auto from = [&](Listing& l) -> std::optional<DirEntry> {
        const Group& g = named(l, dos_extension(host_name));
        auto it = g.by_host.find(host_name);
        if (it == g.by_host.end() || g.entries[it->second].dos_name.empty()) return std::nullopt;
        return g.entries[it->second];
    };
    if (Listing* l = cached(dir)) return from(*l);
    // A listing holds no such names, so this check is needed only when the cache was not asked.
    if (host_name == "." || host_name == ".." || host_name.find('/') != std::string::npos) return std::nullopt;
    const char drive = drive_of(dir);
    const std::optional<bool> directory = visible(dir, host_name, drive);
    if (!directory) return std::nullopt;
    if (std::optional<std::string> exact = exact_name(host_name)) {
        if (host_name == *exact) return DirEntry{host_name, *exact, *directory};
        // The lower-case spelling holds its name unless the upper-case one is there too.
        if (host_name == lower_ascii(*exact) && !visible(dir, *exact, drive)) return DirEntry{host_name, *exact, *directory};
    }
    // Any other spelling gets a DOS name that depends on its neighbours, so the directory has to
    // be read.
    Listing* l = listing(dir);
    return l ? from(*l) : std::nullopt;
}

std::optional<std::string> Drives::dos_name_of(const std::string& dir, const std::string& host_name) {
    std::optional<DirEntry> e = entry_of(dir, host_name);
    if (!e) return std::nullopt;
    return e->dos_name;
}

// A missing or non-directory name on the way throws, while a missing last name just leaves entry
// empty. The drive must be mapped, which parse_on has checked for the paths it makes.
HostLocation Drives::locate(const DosPath& path) {
    HostLocation loc;
    loc.path = path;
    std::string dir = roots_.at(path.drive);
    for (size_t i = 0; i + 1 < path.names.size(); ++i) {
        std::optional<DirEntry> e = lookup(dir, path.names[i]);
        if (!e || !e->directory) throw DosError{error::path_not_found};
        dir = join(dir, e->host_name);
    }
    loc.parent_host = dir;
    if (!path.names.empty()) loc.entry = lookup(dir, path.names.back());
    return loc;
}

// Gives a form only for directories: a file, an unseen name or a .. anywhere in the path yields
// nothing.
std::optional<std::string> Drives::dos_form(const std::string& host_path) {
    std::string p = host_path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty() || p[0] != '/') return std::nullopt;
    const char best = drive_of(p);
    if (!best) return std::nullopt;
    const std::string& root = roots_[best];
    // For the root itself, /home/u with 7 characters, the cut would fall at 8 and substr would
    // throw; min holds it at 7 and leaves an empty rest.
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
        std::optional<DirEntry> e = entry_of(dir, name);
        if (!e || !e->directory) return std::nullopt;
        dir = join(dir, name);
        out += "\\" + e->dos_name;
    }
    if (out.size() == 2) out += "\\";
    return out;
}

// Expects a path already resolved by real_path and a mapped drive.
bool Drives::inside(char drive, const std::string& real) const {
    if (real.empty()) return false;
    return under(real, real_roots_.at(drive));
}

}  // namespace pc::dos
