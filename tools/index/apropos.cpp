// apropos over the pages the index (or a reading of the file) gives for each manual.
#include "index/apropos.h"

#include <regex.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "pc/cp437.h"

namespace oxindex {

namespace {

// Owns one compiled expression. Copying is deleted because two copies would free the same regex_t,
// so apropos keeps its patterns behind unique_ptr.
class Pattern {
public:
    Pattern(const std::string& p, std::string& error) {
        // REG_NOSUB because only the fact of a match is wanted; matches accordingly asks for no
        // positions.
        const int rc = regcomp(&re_, p.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB);
        ok_ = rc == 0;
        if (!ok_) {
            char message[256];
            regerror(rc, &re_, message, sizeof message);
            error = p + ": " + message;
        }
    }
    ~Pattern() {
        // After a failed regcomp there is nothing to free, hence the test.
        if (ok_) regfree(&re_);
    }
    Pattern(const Pattern&) = delete;
    bool ok() const { return ok_; }
    bool matches(const std::string& utf8) const { return regexec(&re_, utf8.c_str(), 0, nullptr, 0) == 0; }

private:
    regex_t re_{};
    bool ok_ = false;
};

std::string lower(std::string s) {
    // tolower is undefined for negative values, which bytes of UTF-8 above 0x7F can be as plain
    // char.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

AproposResult apropos(Searcher& searcher, const std::vector<std::string>& manual_paths,
                      const std::vector<std::string>& patterns) {
    AproposResult result;
    std::vector<std::unique_ptr<Pattern>> compiled;
    for (const std::string& p : patterns) {
        compiled.push_back(std::make_unique<Pattern>(p, result.error));
        // The first bad pattern ends the search before any manual is read, with error set and no
        // lines.
        if (!compiled.back()->ok()) return result;
    }
    auto any = [&](const std::string& utf8) {
        return std::any_of(compiled.begin(), compiled.end(), [&](const auto& p) { return p->matches(utf8); });
    };
    // Ordered by the lower-case key, then by the line itself: lines differing only in case are
    // both kept, while identical ones, even from two manuals, appear once.
    std::set<std::pair<std::string, std::string>> lines;  // sort key, line
    for (const std::string& path : manual_paths) {
        ManualPages m;
        // A manual whose pages cannot be had is passed over without a message.
        if (!searcher.pages(path, m)) continue;
        const std::string manual = pc::cp437::to_utf8(m.name);
        for (const PageEntry& e : m.pages) {
            if (e.part != 1) continue;
            std::vector<std::string> names;
            for (const std::string& n : e.names) names.push_back(pc::cp437::to_utf8(n));
            std::vector<std::string> described;
            const std::string text = e.man ? e.description : e.title;
            // The <= lets an empty text still give one empty entry, so described.front() below
            // always exists. "a\nb" gives "a" and "b".
            for (size_t a = 0; a <= text.size();) {
                const size_t b = std::min(text.find('\n', a), text.size());
                described.push_back(pc::cp437::to_utf8(text.substr(a, b - a)));
                a = b + 1;
            }
            // Each name and each description line is matched by itself, so ^ and $ stand for its
            // own ends. With no patterns nothing matches.
            if (std::none_of(described.begin(), described.end(), any) && std::none_of(names.begin(), names.end(), any))
                continue;
            std::string line;
            if (e.man) {
                for (const std::string& n : names) line += (line.empty() ? "" : ", ") + n;
                // Only the first description is printed, so a page may be listed for a match in a
                // later one that the line does not show.
                line += "(" + pc::cp437::to_utf8(e.section) + ") - " + described.front();
            } else {
                line = described.front() + " (" + manual + ")";
            }
            lines.insert({lower(line), line});
        }
    }
    for (const auto& [key, line] : lines) result.lines.push_back(line);
    return result;
}

}  // namespace oxindex
