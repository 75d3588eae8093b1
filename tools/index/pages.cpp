// Finding a manual's searched pages, their index names and the NAME lines of converted man pages.
#include "index/pages.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace oxindex {

namespace {

constexpr uint16_t kFirstSearchedTopic = 3;
constexpr const char* kManMark = "Converted by oximport from manual pages.";

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// "(k of n)" at the end of a title: k, and the title without it; 1 and the title otherwise.
int part_of(std::string& title) {
    const size_t open = title.rfind(" (");
    if (open == std::string::npos || title.back() != ')') return 1;
    const std::string inside = title.substr(open + 2, title.size() - open - 3);
    const size_t of = inside.find(" of ");
    if (of == std::string::npos || of == 0) return 1;
    const std::string k = inside.substr(0, of), n = inside.substr(of + 4);
    auto digits = [](const std::string& s) { return !s.empty() && std::all_of(s.begin(), s.end(), ::isdigit); };
    if (!digits(k) || !digits(n)) return 1;
    title.erase(open);
    return std::stoi(k);
}

// "name(section)" or "name(section) - description" as a converted man page's title has it. A title
// too long for the frame is cut and ends in "..."; cut before its section, it gives what it has of the
// name, and the section is left to the caller.
bool man_title(const std::string& title, std::string& name, std::string& section, std::string& description) {
    const size_t open = title.find('(');
    const bool cut = title.size() > 3 && title.compare(title.size() - 3, 3, "...") == 0;
    if (cut && (open == std::string::npos || title.find(')', open) == std::string::npos)) {
        name = title.substr(0, std::min(open, title.size() - 3));
        return !name.empty() && name.find(' ') == std::string::npos;
    }
    if (open == 0 || open == std::string::npos || title.find(' ') < open) return false;
    const size_t close = title.find(')', open);
    if (close == std::string::npos || close == open + 1) return false;
    name = title.substr(0, open);
    section = title.substr(open + 1, close - open - 1);
    // A long title is cut, perhaps inside the dash: what follows the section is then no description.
    const std::string rest = title.substr(close + 1);
    if (rest.rfind(" - ", 0) == 0) description = rest.substr(3);
    return true;
}

// The entries of the NAME section: its indented lines after a line reading NAME, each "names -
// description" beginning an entry and every other line going on with the last one's description.
std::vector<std::pair<std::string, std::string>> name_section(const ox::Page& p) {
    std::vector<std::pair<std::string, std::string>> entries;
    bool in = false;
    for (const std::string& line : p.lines) {
        if (!in) {
            in = trim(line) == "NAME";
            continue;
        }
        if (line.empty() || line[0] != ' ') {
            if (!entries.empty() || !trim(line).empty()) break;
            continue;
        }
        // Formatted text is justified: blanks come in runs.
        std::string t;
        for (char c : trim(line))
            if (c != ' ' || t.empty() || t.back() != ' ') t += c;
        // The dash may end the line, the description following on the next.
        if (t.size() > 2 && t.compare(t.size() - 2, 2, " -") == 0) t += ' ';
        const size_t dash = t.find(" - ");
        const std::string names = dash == std::string::npos ? std::string() : t.substr(0, dash);
        if (!names.empty() && (names.find(' ') == std::string::npos || names.find(", ") != std::string::npos)) {
            entries.emplace_back(names, trim(t.substr(dash + 3)));
        } else if (!entries.empty()) {
            // A word broken at the end of the line ("com-" "pressed") is joined again.
            std::string& d = entries.back().second;
            const size_t n = d.size();
            if (n >= 2 && d[n - 1] == '-' && std::isalpha(static_cast<unsigned char>(d[n - 2])) &&
                std::islower(static_cast<unsigned char>(t[0])))
                d.pop_back();
            else if (!d.empty())
                d += ' ';
            d += t;
        }
    }
    return entries;
}

// Adds a name unless the page has it already, case aside (index entries are often upper case).
void add_name(std::vector<std::string>& names, const std::string& n) {
    const std::string t = trim(n);
    auto same = [&](const std::string& o) {
        return o.size() == t.size() && std::equal(o.begin(), o.end(), t.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    if (!t.empty() && std::none_of(names.begin(), names.end(), same)) names.push_back(t);
}

}  // namespace

bool converted_from_man_pages(const ox::Manual& m) { return m.leading.rfind(kManMark, 0) == 0; }

std::string page_body(const ox::Page& p) {
    std::string body;
    for (const std::string& l : p.lines) {
        body += l;
        body += '\n';
    }
    return body;
}

std::vector<PageEntry> page_entries(const ox::Manual& m) {
    // Index names by the topic they lead to, in the index's order.
    std::map<int32_t, std::vector<std::string>> index_names;
    if (m.topics.size() > 1) {
        const ox::Page& index = m.topics[1];
        for (const ox::Link& l : index.links) {
            if (l.line >= index.lines.size() || l.target < kFirstSearchedTopic) continue;
            const std::string& line = index.lines[l.line];
            if (l.column < line.size()) add_name(index_names[l.target], line.substr(l.column, size_t(l.width) + 1));
        }
    }
    const bool man_manual = converted_from_man_pages(m);
    // In a converted manual, the section a page is listed under: "Section 8: ..." links to it.
    std::map<int32_t, std::string> listed_in;
    for (const ox::Page& p : m.topics) {
        if (!man_manual || p.title.rfind("Section ", 0) != 0) continue;
        const std::string section = p.title.substr(8, p.title.find(':') == std::string::npos ? 0 : p.title.find(':') - 8);
        for (const ox::Link& l : p.links) listed_in.emplace(l.target, section);
    }
    std::vector<PageEntry> out;
    for (size_t t = kFirstSearchedTopic; t < m.topics.size(); ++t) {
        const ox::Page& p = m.topics[t];
        PageEntry e;
        e.topic = uint16_t(t);
        e.title = trim(p.title);
        std::string title = e.title, name;
        e.part = part_of(title);
        if (man_manual) {
            if (!man_title(title, name, e.section, e.description)) continue;
            if (e.section.empty()) {
                const auto listed = listed_in.find(int32_t(t));
                if (listed == listed_in.end()) continue;
                e.section = listed->second;
            }
            e.man = true;
            // The later parts of a page cut into parts carry no names: a name leads to the first.
            if (e.part == 1) add_name(e.names, name);
            // Every entry's names are the page's; the first entry's description is the page's, and
            // the others' follow it on lines of their own, where --apropos matches them too.
            const auto entries = e.part == 1 ? name_section(p) : decltype(name_section(p)){};
            for (size_t k = 0; k < entries.size(); ++k) {
                const std::string& list = entries[k].first;
                for (size_t a = 0; a <= list.size();) {
                    const size_t comma = std::min(list.find(',', a), list.size());
                    add_name(e.names, list.substr(a, comma - a));
                    a = comma + 1;
                }
                if (k == 0) e.description.clear();
                e.description += (k == 0 ? "" : "\n") + entries[k].second;
            }
        }
        if (auto it = index_names.find(int32_t(t)); it != index_names.end())
            for (const std::string& n : it->second) add_name(e.names, n);
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace oxindex
