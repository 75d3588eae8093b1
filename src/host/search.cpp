// IndexSearch, the manual files on the help path, and --apropos.
#include "host/search.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <system_error>

#include "index/apropos.h"
#include "index/search.h"

namespace host {

namespace fs = std::filesystem;

IndexSearch::IndexSearch() : searcher_(std::make_unique<oxindex::Searcher>()) {}
// Defined here because the header only forward-declares oxindex::Searcher, and unique_ptr needs
// the complete type to delete it.
IndexSearch::~IndexSearch() = default;

std::vector<pc::search::Hit> IndexSearch::search(const std::vector<std::string>& manuals, const std::string& words,
                                                 size_t max_hits) {
    std::vector<pc::search::Hit> out;
    for (const oxindex::SearchHit& h : searcher_->search(manuals, words, max_hits)) {
        pc::search::Hit hit;
        hit.manual = h.manual;
        hit.topic = h.topic;
        hit.on_name = h.on_name;
        hit.has_line = h.has_line;
        hit.line = h.line;
        hit.column = h.column;
        hit.length = h.length;
        hit.title = h.title;
        hit.text = h.text;
        out.push_back(std::move(hit));
    }
    return out;
}

std::vector<std::string> manual_files(const std::string& cwd, const std::string& helppath) {
    std::vector<std::string> dirs{cwd};
    // Empty parts are skipped. For "/a::/b" (size 6), a=0 finds b=2 and adds "/a", a=3 finds b=3
    // and adds nothing, a=4 finds no colon, so b=6 adds "/b", and a=7 ends the loop.
    for (size_t a = 0; a <= helppath.size();) {
        size_t b = helppath.find(':', a);
        if (b == std::string::npos) b = helppath.size();
        if (b > a) dirs.push_back(helppath.substr(a, b - a));
        a = b + 1;
    }
    std::vector<std::string> files;
    std::set<std::string> seen;
    for (const std::string& d : dirs) {
        std::error_code ec;
        std::vector<std::string> here;
        // With `ec`, a directory that cannot be opened yields an empty range instead of throwing,
        // so a missing help directory adds no files.
        for (const auto& entry : fs::directory_iterator(d, ec)) {
            std::string ext = entry.path().extension().string();
            // Upper-casing the extension makes the match ignore case: "guide.ox" is taken too.
            std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
            if (ext == ".OX" && entry.is_regular_file(ec)) here.push_back(entry.path().string());
        }
        // Directory iteration has no specified order. Sorting inside each directory makes the
        // result repeatable while files of earlier directories still come first.
        std::sort(here.begin(), here.end());
        // Duplicates are judged by canonical path, so a directory listed twice or reached through
        // a symbolic link adds nothing new. The path kept is the one found first.
        for (const std::string& f : here)
            if (seen.insert(fs::weakly_canonical(f, ec).string()).second) files.push_back(f);
    }
    return files;
}

int run_apropos(const std::vector<std::string>& patterns, const std::vector<std::string>& manuals, std::ostream& out,
                std::ostream& err) {
    oxindex::Searcher searcher;
    const oxindex::AproposResult r = oxindex::apropos(searcher, manuals, patterns);
    if (!r.error.empty()) {
        err << "orvex: --apropos: " << r.error << "\n";
        return 2;
    }
    for (const std::string& line : r.lines) out << line << "\n";
    if (!r.lines.empty()) return 0;
    std::string words;
    for (const std::string& p : patterns) words += (words.empty() ? "" : " ") + p;
    err << words << ": nothing appropriate.\n";
    return 1;
}

}  // namespace host
