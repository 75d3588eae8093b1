// Man page discovery and the man(1) child process.
#include "import/man_pages.h"

#include "import/source_file.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

// Finds man page source files and runs man(1) on them. man_directories gives the search list and
// find_pages walks it, sorting what it finds into pages and aliases; format_page takes the path of
// one page and returns its text. Directory order matters, since the first file with a given
// section, name and suffix hides later ones. Both child processes are started without a shell and
// read through a pipe to the end before they are waited for. The functions share no state but the
// process environment.
extern char** environ;

namespace oximport {

namespace fs = std::filesystem;

namespace {

constexpr size_t kSoProbeBytes = 512;  // enough for a ".so" line and a comment before it
constexpr size_t kSoPageMaxFile = 4096;  // a ".so" page on disk, compressed or not, is smaller
constexpr const char* kCompressions[] = {".gz", ".bz2", ".xz", ".Z", ".lzma", ".zst"};

// Splits "tar.1.gz" into "tar" and "1"; false when the name is not a page file.
bool split_page_file(std::string file, std::string& name, std::string& ext) {
    // One compression suffix at most is cut, and the last dot then separates the section:
    // "foo.conf.5.gz" gives "foo.conf" and "5". A file with no dot left, such as "tar.gz", is not
    // a page.
    for (const char* c : kCompressions) {
        const size_t n = std::strlen(c);
        if (file.size() > n && file.compare(file.size() - n, n, c) == 0) {
            file.erase(file.size() - n);
            break;
        }
    }
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == file.size()) return false;
    name = file.substr(0, dot);
    ext = file.substr(dot + 1);
    return std::isalnum(static_cast<unsigned char>(ext[0]));
}

// The target of a ".so man1/other.1" page, relative to its manual tree; "" for an ordinary page.
std::string so_target(const std::string& path) {
    // zlib hands over a file that is not gzip unchanged, so plain pages take the same path. Pages
    // packed in other ways show their packed bytes here, match no request and count as ordinary.
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return "";
    char buffer[kSoProbeBytes + 1];
    const int n = gzread(f, buffer, kSoProbeBytes);
    gzclose(f);
    if (n <= 0) return "";
    std::string head(buffer, size_t(n));
    size_t at = 0;
    // Comment lines may stand before the request; anything else means a real page.
    while (at < head.size()) {
        const size_t eol = head.find('\n', at);
        const std::string line = head.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
        if (line.rfind(".so ", 0) == 0) {
            std::string t = line.substr(4);
            while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
            const size_t lead = t.find_first_not_of(' ');
            return lead == std::string::npos ? "" : t.substr(lead);
        }
        if (!(line.rfind(".\\\"", 0) == 0 || line.rfind("'\\\"", 0) == 0 || line.empty())) return "";
        if (eol == std::string::npos) break;
        at = eol + 1;
    }
    return "";
}

std::string section_of_dir(const std::string& dirname) { return dirname.substr(3); }

}  // namespace

std::vector<std::string> man_directories() {
    std::string list;
    if (const char* mp = std::getenv("MANPATH"); mp && *mp) {
        list = mp;
    } else {
        int fds[2];
        if (pipe(fds) == 0) {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
            char arg0[] = "manpath", arg1[] = "-q";
            char* argv[] = {arg0, arg1, nullptr};
            pid_t pid = 0;
            if (posix_spawnp(&pid, "manpath", &actions, nullptr, argv, environ) == 0) {
                // The parent's write end must be closed before reading, or the pipe would never
                // report its end and the loop would wait for ever. The exit status is not looked
                // at: an empty result is what brings in the fallback list.
                close(fds[1]);
                char b[4096];
                ssize_t n;
                while ((n = read(fds[0], b, sizeof b)) > 0) list.append(b, size_t(n));
                int status = 0;
                waitpid(pid, &status, 0);
            } else {
                close(fds[1]);
            }
            close(fds[0]);
            posix_spawn_file_actions_destroy(&actions);
        }
        while (!list.empty() && (list.back() == '\n' || list.back() == ' ')) list.pop_back();
        if (list.empty()) list = "/usr/local/share/man:/usr/share/man";
    }
    std::vector<std::string> dirs;
    size_t i = 0;
    while (i <= list.size()) {
        size_t j = list.find(':', i);
        if (j == std::string::npos) j = list.size();
        if (j > i) dirs.push_back(list.substr(i, j - i));
        i = j + 1;
    }
    return dirs;
}

bool is_section_argument(const std::string& arg) {
    if (arg == "n" || arg == "l") return true;
    if (arg.empty() || !std::isdigit(static_cast<unsigned char>(arg[0]))) return false;
    return std::all_of(arg.begin(), arg.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

Discovery find_pages(const std::vector<std::string>& dirs, const std::vector<std::string>& sections,
                     const std::vector<std::string>& names) {
    Discovery d;
    struct Found {
        ManPage page;
        std::string real;       // canonical path of the file it is (links resolved)
        std::string so;         // .so target, resolved to a canonical path
    };
    std::vector<Found> found;
    std::set<std::string> seen;  // section/name.ext already taken from an earlier directory
    const std::set<std::string> wanted(names.begin(), names.end());
    for (const std::string& root : dirs) {
        std::error_code ec;
        std::vector<fs::path> subdirs;
        for (const auto& e : fs::directory_iterator(root, ec)) {
            const std::string n = e.path().filename().string();
            if (n.size() > 3 && n.compare(0, 3, "man") == 0 && e.is_directory(ec)) subdirs.push_back(e.path());
        }
        std::sort(subdirs.begin(), subdirs.end());
        for (const fs::path& sub : subdirs) {
            const std::string section = section_of_dir(sub.filename().string());
            if (!sections.empty()) {
                bool match = false;
                for (const std::string& s : sections)
                    if (s == section || (s.size() > section.size() && s.compare(0, section.size(), section) == 0)) match = true;
                if (!match) continue;
            }
            for (const auto& e : fs::directory_iterator(sub, ec)) {
                std::string name, ext;
                if (!split_page_file(e.path().filename().string(), name, ext)) continue;
                if (!wanted.empty() && !wanted.count(name)) continue;
                if (!sections.empty()) {
                    bool match = false;
                    for (const std::string& s : sections)
                        if (s == section || ext.compare(0, s.size(), s) == 0) match = true;
                    if (!match) continue;
                }
                if (!seen.insert(section + "/" + name + "." + ext).second) {
                    ++d.duplicates;
                    continue;
                }
                Found f;
                f.page = {name, section, ext, e.path().string(), {}};
                std::error_code rec;
                f.real = fs::canonical(e.path(), rec).string();
                if (rec) {
                    ++d.dangling;
                    continue;
                }
                // A FIFO or device in the tree is never opened: reading it could wait for ever.
                struct stat st {};
                if (::stat(f.real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
                    d.not_regular.push_back(f.page.key());
                    continue;
                }
                // Only a small file can be a ".so" page: the others are not opened here at all.
                const std::string so = st.st_size <= off_t(kSoPageMaxFile) ? so_target(f.real) : "";
                if (!so.empty()) {
                    fs::path target = fs::path(root) / so;
                    std::error_code sec;
                    std::string canon = fs::canonical(target, sec).string();
                    if (sec) {
                        // man(1) also accepts the target compressed.
                        for (const char* c : kCompressions) {
                            canon = fs::canonical(target.string() + c, sec).string();
                            if (!sec) break;
                        }
                    }
                    if (sec) {
                        ++d.dangling;
                        continue;
                    }
                    f.so = canon;
                }
                found.push_back(std::move(f));
            }
        }
    }
    // Every file that is itself a page (not a link to one of the others, not a .so page) is a page;
    // the rest become aliases of the page they resolve to.
    std::map<std::string, size_t> by_real;  // canonical path of a page file -> index in pages
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.page.section != b.page.section ? a.page.section < b.page.section : a.page.name < b.page.name;
    });
    std::vector<const Found*> links, later;
    for (const Found& f : found) {
        std::error_code lec;
        if (!f.so.empty()) later.push_back(&f);
        else if (fs::is_symlink(f.page.path, lec)) links.push_back(&f);
        else {
            by_real.emplace(f.real, d.pages.size());
            ManPage p = f.page;
            p.path = f.real;
            d.pages.push_back(std::move(p));
        }
    }
    for (const Found* f : links) {
        auto it = by_real.find(f->real);
        if (it == by_real.end()) {
            // A link to a page outside the directories searched: the page is converted under this name.
            by_real.emplace(f->real, d.pages.size());
            ManPage p = f->page;
            p.path = f->real;
            d.pages.push_back(std::move(p));
        } else {
            d.pages[it->second].aliases.push_back(f->page.key());
            ++d.aliases;
        }
    }
    for (const Found* f : later) {
        auto it = by_real.find(f->so);
        if (it != by_real.end()) {
            d.pages[it->second].aliases.push_back(f->page.key());
            ++d.aliases;
        } else {
            // The page it includes is not among those converted: format it as a page of its own.
            ManPage p = f->page;
            p.path = f->real;
            d.pages.push_back(std::move(p));
        }
    }
    std::sort(d.pages.begin(), d.pages.end(), [](const ManPage& a, const ManPage& b) {
        return a.section != b.section ? a.section < b.section : a.name != b.name ? a.name < b.name : a.ext < b.ext;
    });
    for (const std::string& n : names) {
        bool any = false;
        for (const ManPage& p : d.pages) {
            if (p.name == n) any = true;
            for (const std::string& a : p.aliases)
                if (a.compare(0, n.size() + 1, n + "(") == 0) any = true;
        }
        if (!any) d.not_found.push_back(n);
    }
    return d;
}

namespace {

// The environment a formatter sees: the caller's, with the width, the overstrike form and no pager.
std::vector<std::string> formatter_environment() {
    std::vector<std::string> env;
    auto overridden = [](const std::string& s) {
        for (const char* name : {"MANWIDTH=", "MAN_KEEP_FORMATTING=", "MANPAGER=", "PAGER=", "LC_ALL=", "MANOPT=",
                                 "GROFF_NO_SGR=", "MANROFFOPT="})
            if (s.rfind(name, 0) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!overridden(*e)) env.emplace_back(*e);
    for (const char* add : {"MANWIDTH=78", "MAN_KEEP_FORMATTING=1", "MANPAGER=cat", "PAGER=cat", "LC_ALL=C.UTF-8",
                            "GROFF_NO_SGR=1"})
        env.push_back(add);
    return env;
}

struct Programs {
    std::string man, preconv, tbl, groff;
};

const Programs& programs() {
    static const Programs p{find_program("man"), find_program("preconv"), find_program("tbl"), find_program("groff")};
    return p;
}

// A compression zlib does not read; man(1) reads it.
bool other_compression(const std::string& path) {
    for (const char* c : {".bz2", ".xz", ".Z", ".lzma", ".zst"}) {
        const size_t n = std::strlen(c);
        if (path.size() > n && path.compare(path.size() - n, n, c) == 0) return true;
    }
    return false;
}

// Whether the direct pipeline formats this source as man(1) would: no preprocessor but tbl asked for
// on its first line, and no .so request (which man(1) resolves from the manual tree's root).
bool direct_pipeline_fits(const std::string& source) {
    if (source.rfind("'\\\" ", 0) == 0) {
        const size_t eol = source.find('\n');
        for (size_t i = 4; i < eol && i < source.size(); ++i)
            if (source[i] != 't' && source[i] != ' ') return false;
    }
    return source.rfind(".so ", 0) != 0 && source.find("\n.so ") == std::string::npos;
}

void squeeze_empty_lines(std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') continue;
        out.push_back(text[i]);
    }
    text = std::move(out);
}

Formatted finish(ChildResult c) {
    Formatted r;
    if (!c.ok) {
        r.error = c.error;
        return r;
    }
    if (c.output.find_first_not_of(" \n") == std::string::npos) {
        r.error = "formatted to nothing";
        return r;
    }
    r.text = std::move(c.output);
    r.ok = true;
    return r;
}

}  // namespace

bool regular_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Formatted format_page(const std::string& path, Formatter formatter, const ChildLimits& limits) {
    Formatted r;
    // A FIFO or a device in the man tree would hold the converter: only regular files are read.
    if (!regular_file(path)) {
        r.error = "not a regular file";
        return r;
    }
    const Programs& p = programs();
    const std::vector<std::string> env = formatter_environment();
    // A page zlib can read is read here first, so that a truncated one is refused, not half formatted.
    SourceRead source;
    const bool readable_here = !other_compression(path);
    if (readable_here) {
        source = read_source(path, kMaxPageSource);
        if (!source.ok) {
            r.error = source.error;
            return r;
        }
    }
    if (formatter == Formatter::direct && readable_here && !p.preconv.empty() && !p.tbl.empty() && !p.groff.empty()) {
        if (direct_pipeline_fits(source.text)) {
            // man(1)'s own pipeline for a page of 78 columns (76-character lines), in groff's default
            // safer mode: requests that run commands or write files are refused.
            ChildResult c = run_pipeline({{p.preconv, "-e", "UTF-8"},
                                          {p.tbl},
                                          {p.groff, "-mandoc", "-Tutf8", "-rLL=76n", "-rLT=76n", "-P-c"}},
                                         env, &source.text, limits);
            // man(1) shows a run of empty lines as one; so does the page here.
            squeeze_empty_lines(c.output);
            return finish(std::move(c));
        }
    }
    if (p.man.empty()) {
        r.error = "man(1) could not be started";
        return r;
    }
    return finish(run_pipeline({{p.man, "-l", "--", path}}, env, nullptr, limits));
}

}  // namespace oximport
