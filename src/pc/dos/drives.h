// The drives of the virtual DOS: host directories mapped to drive letters, DOS path names, and the
// 8.3 names under which DOS shows the host's files.
//
// A host name that is a valid 8.3 name (upper-cased) keeps it; any other name gets an alias in the
// style NAME~1.EXT, numbered in the sorted order of the host names of its directory, so that the
// same directory always gives the same aliases. Nothing outside a drive's root is reachable: ".."
// stops at the root, and symbolic links whose targets leave the drive are not listed at all.
// Directory listings are cached and checked against the directory's modification time.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/config.h"

namespace pc::dos {

constexpr size_t kMaxDirectoryPath = 63;  // a current directory, without drive and first backslash

// One name in a host directory as DOS sees it.
struct DirEntry {
    std::string host_name;
    std::string dos_name;  // "NAME.EXT" or "NAME", upper case
    bool directory = false;
};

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

// Turns one name of a DOS path into its canonical 8.3 form, as DOS does: upper case, the name cut to
// 8 and the extension to 3 characters. Nothing when it holds a character DOS does not allow.
std::optional<std::string> canonical_name(const std::string& name, bool wildcards);
// The name in FCB form: 11 characters, blank-padded, '*' expanded into '?'.
std::string fcb_form(const std::string& name);
// Whether `name` (FCB form) matches `pattern` (FCB form with '?').
bool fcb_match(const std::string& pattern, const std::string& name);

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
    // last may be missing (entry empty).
    HostLocation locate(const DosPath& path);

    // The DOS names of a host directory, sorted by host name; "." and ".." are not included.
    const std::vector<DirEntry>& list(const std::string& host_dir);
    // Forgets the cached listing of a directory DOS has just changed.
    void changed(const std::string& host_dir) { cache_.erase(host_dir); }

    // The DOS form ("C:\USR\BIN") of an absolute host directory, or nothing when it lies on no drive or
    // cannot be reached by DOS names.
    std::optional<std::string> dos_form(const std::string& host_path);

private:
    bool inside(char drive, const std::string& real) const;

    std::map<char, std::string> roots_;       // host directory of each drive, without a trailing '/'
    std::map<char, std::string> real_roots_;  // the same, with symbolic links resolved
    struct Listing {
        int64_t mtime_ns = 0;
        std::vector<DirEntry> entries;
    };
    std::map<std::string, Listing> cache_;
};

}  // namespace pc::dos
