// Finding installed man pages and formatting them with the system's own formatter.
//
// Pages are looked for in the directories of MANPATH when it is set, else in those that manpath(1)
// names, in their manN subdirectories. A page is a file NAME.EXT[.gz|.bz2|.xz|.Z]; a symbolic link to
// another page or a one-line ".so" page is not a page of its own but another name of the page it
// names. man(1) formats each page at 78 columns with bold and underline as overstrikes; it runs with
// no shell between, so a file name is never read as a command.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/child_process.h"

namespace oximport {

struct ManPage {
    std::string name;     // "tar"
    std::string section;  // the directory's section: "1" for man1
    std::string ext;      // the file's section suffix: "1", "1ssl", "3pm"
    std::string path;
    std::vector<std::string> aliases;  // other names by links and .so pages, with their ext: "gunzip(1)"
    std::string key() const { return name + "(" + ext + ")"; }
};

struct Discovery {
    std::vector<ManPage> pages;  // by section, then name
    size_t duplicates = 0;       // the same page in a later MANPATH directory
    size_t aliases = 0;          // names that are links or .so pages to another page
    size_t dangling = 0;         // links or .so pages to nothing that could be read
    std::vector<std::string> not_found;  // PAGE arguments with no page
    std::vector<std::string> not_regular;  // page names that are FIFOs, devices or directories, skipped
};

// The directories to search.
std::vector<std::string> man_directories();

// An argument that names a section ("1", "8", "3pm", "n", "l") rather than a page.
bool is_section_argument(const std::string& arg);

// The pages of the given sections (every section when empty), or only those named.
Discovery find_pages(const std::vector<std::string>& dirs, const std::vector<std::string>& sections,
                     const std::vector<std::string>& names);

struct Formatted {
    bool ok = false;
    std::string text;   // UTF-8 with overstrikes
    std::string error;  // why it failed
};

// How pages are formatted: by man(1) itself (inside its seccomp sandbox), or by the pipeline man(1)
// runs (preconv, tbl, groff in its safer mode), started directly; a page the direct pipeline cannot
// format as man(1) would (another compression, a preprocessor other than tbl, a .so request) goes
// to man(1) either way.
enum class Formatter { direct, man };

// The largest page source read (decompressed): far beyond any real page.
constexpr size_t kMaxPageSource = size_t(16) << 20;

// Formats one page file at 78 columns, under the limits. Fails with the reason for a file that is
// not a regular file, a damaged or truncated compressed file, and a formatter that fails or passes
// a limit.
Formatted format_page(const std::string& path, Formatter formatter = Formatter::direct, const ChildLimits& limits = {});

// Whether path names a regular file (links followed).
bool regular_file(const std::string& path);

}  // namespace oximport
