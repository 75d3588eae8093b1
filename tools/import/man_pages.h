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

// Formats one page file at 78 columns.
Formatted format_page(const std::string& path);

}  // namespace oximport
