// The drives of the virtual DOS: host directories mapped to drive letters, DOS path names, and the
// 8.3 names under which DOS shows the host's files (names.h has the naming rule).
//
// Nothing outside a drive's root is reachable: ".." stops at the root, and symbolic links whose
// targets leave the drive are not seen at all. Nothing is listed until DOS needs a whole directory:
// a path is resolved name by name, looking each one up on the host in upper and then lower case,
// and only a name that may be an alias or a mixed-case host name, a wildcard search, or the alias of
// a long host name makes DOS list that one directory. A listing is kept until the directory changes:
// it is taken again when the directory's device, inode, modification or status-change time differ,
// when DOS itself changed the directory, and once more when it was taken within kSettleNs of the
// directory's last modification (a change in the same clock tick leaves the times as they were).
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/config.h"
#include "pc/dos/names.h"

namespace pc::dos {

constexpr size_t kMaxDirectoryPath = 63;  // a current directory, without drive and first backslash

// A DOS path taken apart: the drive and the names from its root, each a valid 8.3 name; the last
// may hold wildcards when the caller allowed them.
struct DosPath {
    char drive = 'C';
    std::vector<std::string> names;
    std::string text() const;  // "C:\DIR\FILE.EXT"
};

// A DOS path found on the host.
struct HostLocation {
    DosPath path;
    std::string parent_host;              // host directory that holds the last name (or the root)
    std::optional<DirEntry> entry;        // the last name's entry; empty when it does not exist
    std::string host_path() const;        // parent_host / entry's host name (the root for no names)
    bool is_root() const { return path.names.empty(); }
};

class Drives {
public:
    // Takes the mappings of `config` (default C: = "/") and finds the current directory for
    // config.host_cwd (default: the process's). Returns the current drive and its directory in DOS
    // form ("\WORK\MAIN"); a working directory whose DOS path does not fit 64 bytes, or that lies on
    // no drive, gets a drive of its own, the first free letter from D:.
    std::pair<char, std::string> configure(const MachineConfig& config);

    bool mapped(char letter) const { return roots_.count(letter) != 0; }
    const std::string& root(char letter) const { return roots_.at(letter); }
    char last_drive() const;  // the highest letter DOS reports (at least E)
    // The drive whose root holds the absolute host path most closely, or 0 when none does.
    char drive_of(const std::string& host_path) const;

    // Takes `text` apart, relative to the current drive and that drive's current directory (`cwd_of`
    // gives "\DIR" for a drive). Throws DosError 3 for a bad name or an unmapped drive.
    template <class CwdOf>
    DosPath parse(const std::string& text, char current_drive, CwdOf cwd_of, bool wildcards) const {
        char drive = current_drive;
        std::string rest = text;
        if (rest.size() >= 2 && rest[1] == ':') {
            drive = char(std::toupper(static_cast<unsigned char>(rest[0])));
            rest = rest.substr(2);
        }
        return parse_on(drive, rest, mapped(drive) ? cwd_of(drive) : std::string(), wildcards);
    }
    DosPath parse_on(char drive, const std::string& rest, const std::string& cwd, bool wildcards) const;

    // Finds `path` on the host: every name but the last must be a directory (else DosError 3); the
    // last may be missing (entry empty). Lists no directory where every name is found in upper or
    // lower case on the host.
    HostLocation locate(const DosPath& path);

    // The entry of `host_dir` whose DOS name is `dos_name` (a canonical 8.3 name), or nothing.
    std::optional<DirEntry> lookup(const std::string& host_dir, const std::string& dos_name);
    // The DOS name of the host entry `host_name` of `host_dir`, or nothing when DOS does not see it.
    std::optional<std::string> dos_name_of(const std::string& host_dir, const std::string& host_name);

    // The DOS names of a host directory, sorted by host name; "." and ".." are not included.
    const std::vector<DirEntry>& list(const std::string& host_dir);
    // The same for the names with DOS extension `extension` only ("OX", "" for none): the names of
    // one extension are made without those of the others, the same names list() gives.
    const std::vector<DirEntry>& list(const std::string& host_dir, const std::string& extension);
    // Forgets the cached listing of a directory DOS has just changed.
    void changed(const std::string& host_dir) { cache_.erase(host_dir); }

    // The DOS form ("C:\USR\BIN") of an absolute host directory, or nothing when it lies on no drive
    // or cannot be reached by DOS names.
    std::optional<std::string> dos_form(const std::string& host_path);

    // Maps `host_dir` (absolute) as a drive of its own: the first free letter from D:, or 0 when every
    // letter to Z: is taken.
    char add_drive(const std::string& host_dir);

    // How many directory listings this object has taken (for tests and benchmarks).
    size_t listings() const { return listings_; }

    // How long after a directory's last modification a listing of it is taken once more.
    static constexpr int64_t kSettleNs = 2'000'000'000;
    // Another settling time than kSettleNs (tests use a short one).
    void set_settle_ns(int64_t ns) { settle_ns_ = ns; }
    // Where the wall clock is read (nanoseconds since 1970, as file times are): the host's real-time
    // clock, or a test's own, so that settling is tested without waiting.
    using WallClock = std::function<int64_t()>;
    void set_wall_clock(WallClock clock) { wall_clock_ = std::move(clock); }

private:
    struct Stamp {
        uint64_t dev = 0, ino = 0;
        int64_t mtime_ns = 0, ctime_ns = 0;
        bool operator==(const Stamp&) const = default;
    };
    // The names of one DOS extension: they compete for aliases only among themselves, so each group
    // is sorted and named when something first asks for a name of that extension.
    struct Group {
        std::vector<DirEntry> entries;  // sorted by host name and named once `named`
        bool named = false;
        std::unordered_map<std::string, size_t> by_dos, by_host;
    };
    struct Listing {
        Stamp stamp;
        int64_t listed_ns = 0;        // the wall clock when the listing began
        bool settled = false;         // taken at least settle_ns_ after the last modification
        std::unordered_map<std::string, Group> groups;  // by DOS extension
        bool merged = false;
        std::vector<DirEntry> entries;  // every group's, sorted by host name, once `merged`
    };

    void map(char letter, std::string dir);
    bool inside(char drive, const std::string& real) const;
    // Whether DOS sees `name` of `dir` (a regular file or directory, a symbolic link only when its
    // target stays on the drive), and then whether it is a directory.
    std::optional<bool> visible(const std::string& dir, const std::string& name, char drive) const;
    // The cached listing of `dir` while it is still valid, else nullptr. Never lists.
    Listing* cached(const std::string& dir);
    // The listing of `dir`, taken when there is no valid one; nullptr when `dir` is no directory.
    Listing* listing(const std::string& dir);
    // The group of `extension` in `l`, named; an empty group when the listing has none.
    const Group& named(Listing& l, const std::string& extension);
    // The entry of the host name `host_name` of `dir` as DOS sees it, listing `dir` only when needed.
    std::optional<DirEntry> entry_of(const std::string& dir, const std::string& host_name);

    std::map<char, std::string> roots_;       // host directory of each drive, without a trailing '/'
    std::map<char, std::string> real_roots_;  // the same, with symbolic links resolved
    std::unordered_map<std::string, Listing> cache_;
    size_t listings_ = 0;
    int64_t settle_ns_ = kSettleNs;
    WallClock wall_clock_;  // empty: the host's
    int64_t wall_now() const;
};

}  // namespace pc::dos
