// Runs, manuals and their names, links within a manual and jump topics between manuals.
#include "import/man_pack.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <thread>

#include "ox/writer.h"

#include "import/index_page.h"
#include "import/source_file.h"

namespace oximport {

namespace {

constexpr size_t kReservedTopics = 48;     // title, index, menu and the section page's parts
constexpr size_t kIndexEntryCost = 8;      // a link record, the blanks between names, a line end
constexpr size_t kMaxIndexRows = 990;      // index rows a manual may fill (links stand on rows 0-1023)
constexpr size_t kMaxRangeEnd = 24;        // letters of a page name at one end of a range
constexpr size_t kMenuNameCells = 39;      // what the Manual Selection Menu shows of a name
constexpr size_t kListNameColumn = 1;
constexpr size_t kListDescriptionColumn = 24;
constexpr size_t kMenuCountColumn = 52;    // where the Main Menu's page count stands
constexpr const char* kJumpKey = "\x03";   // keys of jump topics: the mark and the page's key
constexpr const char* kJumpText = " is in the manual '";

const char* section_title(const std::string& s) {
    static const std::map<std::string, const char*> titles = {
        {"1", "User commands"},     {"2", "System calls"}, {"3", "Library functions"},
        {"4", "Special files"},     {"5", "File formats"}, {"6", "Games"},
        {"7", "Miscellaneous"},     {"8", "System administration"}, {"9", "Kernel routines"},
        {"n", "New commands"},      {"l", "Local commands"}};
    auto it = titles.find(s);
    return it == titles.end() ? "Other pages" : it->second;
}

// What the manuals of a section's ordinary pages are called.
std::string section_base(const std::string& s) {
    static const std::map<std::string, const char*> bases = {
        {"1", "Commands"},      {"2", "System calls"},   {"3", "Library functions"}, {"4", "Special files"},
        {"5", "File formats"},  {"6", "Games"},          {"7", "Miscellaneous"},     {"8", "Administration"},
        {"9", "Kernel routines"}, {"n", "New commands"}, {"l", "Local commands"}};
    auto it = bases.find(s);
    return it == bases.end() ? "Section " + s : it->second;
}

std::string family_of(const std::string& name) {
    const size_t cut = name.find_first_of("_-");
    return cut == std::string::npos || cut == 0 ? "" : name.substr(0, cut);
}

// The shortest head of a that tells it from b.
std::string telling_head(const std::string& a, const std::string& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return a.substr(0, std::min({n + 1, a.size(), kMaxRangeEnd}));
}

// A range end where the run begins or ends: the name's first word ("alpha" of "alpha_access_x"),
// or its first letter when it has no separator.
std::string outer_end(const std::string& name) {
    const size_t cut = name.find_first_of("_-.");
    return cut == std::string::npos || cut == 0 || cut > kMaxRangeEnd ? name.substr(0, 1) : name.substr(0, cut);
}

struct Run {
    std::string section, family, base;
    size_t first = 0, last = 0;
};

struct Group {
    size_t first = 0, last = 0;  // pages[first..last)
    size_t run = 0;
};

// The names a page answers to in the index, with their priority: its own key 0, the names of links
// and .so pages that lead to it 1, the other names of its NAME line 2.
struct PageNames {
    std::vector<std::pair<std::string, int>> names;
};

// What a name may take once compressed: a run of letters and digits of four or more, a likely
// dictionary word, two bytes; everything else a byte. An estimate that can be too low: the writer
// has the last word (pack_man_pages).
size_t compressed_estimate(const std::string& s) {
    constexpr size_t kWordRun = 4, kWordCode = 2;
    size_t bytes = 0, run = 0;
    for (char c : s + " ") {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            ++run;
            continue;
        }
        bytes += run >= kWordRun ? kWordCode : run;
        run = 0;
        ++bytes;
    }
    return bytes - 1;
}

void names_cost(const PageNames& n, size_t& bytes, size_t& cells) {
    bytes = cells = 0;
    for (const auto& [text, priority] : n.names) {
        const size_t length = std::min(text.size(), kLookupChars);
        bytes += compressed_estimate(text.substr(0, length)) + kIndexEntryCost;
        cells += index_grid_cells(length);
    }
}

Line link_text_line(size_t column, const std::string& text, const std::string& key, const std::string& after = "") {
    Line l;
    l.text = std::string(column, ' ') + text + after;
    l.links.push_back({column, text.size(), key});
    return l;
}

// Everything the manuals share: the pages, their names, where each page went and how references
// resolve.
class Library {
public:
    Library(std::vector<ManInput> pages, const PackLimits& limits) : pages_(std::move(pages)), limits_(limits) {
        order_runs();
        collect_names();
    }

    std::vector<Group> plan() const {
        std::vector<Group> groups;
        for (size_t r = 0; r < runs_.size(); ++r) {
            size_t topics = 0, index = 0, cells = 0;
            for (size_t i = runs_[r].first; i < runs_[r].last; ++i) {
                const size_t parts = split_starts(pages_[i].converted.doc).size();
                size_t bytes = 0, page_cells = 0;
                names_cost(names_[i], bytes, page_cells);
                if (i == runs_[r].first || topics + parts + kReservedTopics > limits_.max_topics ||
                    index + bytes > limits_.index_bytes || (cells + page_cells) / kIndexGridColumns > kMaxIndexRows) {
                    groups.push_back({i, i, r});
                    topics = index = cells = 0;
                }
                groups.back().last = i + 1;
                topics += parts;
                index += bytes;
                cells += page_cells;
            }
        }
        return groups;
    }

    std::vector<std::string> manual_names(const std::vector<Group>& groups) const {
        std::vector<std::string> names;
        std::map<std::string, int> used;
        for (size_t k = 0; k < groups.size(); ++k) {
            const Group& g = groups[k];
            const Run& run = runs_[g.run];
            std::string name = run.base;
            if (g.first != run.first || g.last != run.last) {
                const std::string a = label_name(g.first, run), z = label_name(g.last - 1, run);
                std::string from = g.first == run.first ? outer_end(a) : telling_head(a, label_name(g.first - 1, run));
                std::string to = g.last == run.last ? outer_end(z) : telling_head(z, label_name(g.last, run));
                // An end that says no more than the other ("alpha_c to alpha_c", "alpha_n to alpha")
                // is made to tell the manual's first page from its last.
                if (from.rfind(to, 0) == 0) {
                    if (const std::string f = telling_head(a, z); f.size() > from.size()) from = f;
                    if (const std::string t = telling_head(z, a); t.size() > to.size()) to = t;
                }
                name = range_name(run.base, from, to);
            }
            name = name.substr(0, ox::kMaxNameLength);
            // The viewer lists one manual of each name.
            if (const int n = ++used[name]; n > 1) name = name.substr(0, kMenuNameCells - 4) + " #" + std::to_string(n);
            names.push_back(name);
        }
        return names;
    }

    OutputManual build(const std::vector<Group>& groups, size_t k, const std::vector<std::string>& names, Tally& tally,
                       PackCounts& counts) const;

    size_t page_count() const { return pages_.size(); }

private:
    // The ordinary pages of each section in the order of the sections, then the families (section by
    // section, each in the order of its name), so that the Manual Selection Menu lists the commands,
    // the library functions, the file formats and the administration pages before a cloud tool's
    // thousands of subcommands.
    void order_runs() {
        std::vector<std::pair<std::vector<size_t>, Run>> family_runs;
        std::vector<ManInput> ordered;
        ordered.reserve(pages_.size());
        for (size_t i = 0; i < pages_.size();) {
            size_t j = i;
            std::map<std::string, size_t> family_size;
            while (j < pages_.size() && pages_[j].page.section == pages_[i].page.section) {
                if (const std::string f = family_of(pages_[j].page.name); !f.empty()) ++family_size[f];
                ++j;
            }
            const std::string section = pages_[i].page.section;
            std::map<std::string, std::vector<size_t>> families;
            std::vector<size_t> ordinary;
            for (size_t k = i; k < j; ++k) {
                const std::string f = family_of(pages_[k].page.name);
                if (!f.empty() && family_size[f] > limits_.family_pages) families[f].push_back(k);
                else ordinary.push_back(k);
            }
            if (!ordinary.empty()) {
                Run run{section, "", section_base(section), ordered.size(), 0};
                for (size_t k : ordinary) ordered.push_back(std::move(pages_[k]));
                run.last = ordered.size();
                runs_.push_back(run);
            }
            for (const auto& [f, members] : families)
                family_runs.push_back({members, Run{section, f, f + (section == "1" || section == "8" ? " commands" : " pages (" + section + ")"), 0, 0}});
            i = j;
        }
        for (auto& [members, run] : family_runs) {
            run.first = ordered.size();
            for (size_t k : members) ordered.push_back(std::move(pages_[k]));
            run.last = ordered.size();
            runs_.push_back(run);
        }
        pages_ = std::move(ordered);
        group_of_.assign(pages_.size(), 0);
    }

    // A page's name as a range end shows it: in a family without the family's name.
    std::string label_name(size_t i, const Run& run) const {
        const std::string& n = pages_[i].page.name;
        if (run.family.empty() || n.size() <= run.family.size() + 1) return n;
        return n.substr(run.family.size() + 1);
    }

    void collect_names() {
        names_.resize(pages_.size());
        // Keys of pages and of the links and .so pages that lead to them come before any NAME line:
        // "view" is vim(1)'s link, not the name run-mailcap(1) gives on its NAME line.
        std::set<std::string> strong;
        for (const ManInput& in : pages_) {
            strong.insert(in.page.key());
            for (const std::string& a : in.page.aliases) strong.insert(a);
        }
        for (size_t i = 0; i < pages_.size(); ++i) {
            const ManInput& in = pages_[i];
            std::set<std::string> seen;
            auto add = [&](const std::string& key, int priority) {
                if (seen.insert(key).second) names_[i].names.push_back({key, priority});
            };
            add(in.page.key(), 0);
            for (const std::string& a : in.page.aliases) add(a, 1);
            for (size_t k = 1; k < in.converted.names.size(); ++k) {
                const std::string key = in.converted.names[k] + "(" + in.page.ext + ")";
                if (!strong.count(key)) add(key, 2);
            }
        }
        for (int pass = 0; pass <= 2; ++pass)
            for (size_t i = 0; i < pages_.size(); ++i)
                for (const auto& [key, priority] : names_[i].names)
                    if (priority == pass) by_key_.emplace(key, i);
        for (const auto& [key, i] : by_key_) {
            const size_t open = key.rfind('(');
            if (open != std::string::npos && key.back() == ')')
                by_name_[key.substr(0, open)].push_back({key.substr(open + 1, key.size() - open - 2), i});
        }
    }

public:
    // The page a reference "name(section)" names: a page, link or NAME-line name of that key, else a
    // page of that name whose section begins with the one given ("openssl(1)": openssl(1ssl)).
    long resolve(const std::string& reference) const {
        if (auto it = by_key_.find(reference); it != by_key_.end()) return long(it->second);
        const size_t open = reference.rfind('(');
        if (open == std::string::npos) return -1;
        const std::string name = reference.substr(0, open), section = reference.substr(open + 1, reference.size() - open - 2);
        auto it = by_name_.find(name);
        if (it == by_name_.end()) return -1;
        for (const auto& [key_section, i] : it->second)
            if (key_section.compare(0, section.size(), section) == 0) return long(i);
        return -1;
    }
    void assign(const std::vector<Group>& groups) {
        for (size_t k = 0; k < groups.size(); ++k)
            for (size_t i = groups[k].first; i < groups[k].last; ++i) group_of_[i] = k;
    }

private:
    std::vector<ManInput> pages_;
    PackLimits limits_;
    std::vector<Run> runs_;
    std::vector<PageNames> names_;
    std::map<std::string, size_t> by_key_;
    std::map<std::string, std::vector<std::pair<std::string, size_t>>> by_name_;  // name -> (section, page)
    std::vector<size_t> group_of_;
};

OutputManual Library::build(const std::vector<Group>& groups, size_t k, const std::vector<std::string>& names, Tally& tally,
                            PackCounts& counts) const {
    const Group& g = groups[k];
    const Run& run = runs_[g.run];
    const std::string& name = names[k];
    Draft draft;
    draft.add_topic(name, {});
    draft.add_topic("Index", {});
    draft.add_topic("Main Menu", {});

    // The list of the manual's pages.
    const std::string list_key = "\x02section";
    const std::string list_title = "Section " + run.section + ": " + section_title(run.section) +
                                   (name == run.base ? "" : ", " + name.substr(std::min(name.size(), run.base.size() + 1)));
    Document list;
    list.key = list_key;
    list.title = run.family.empty() ? list_title : name + " (section " + run.section + ")";
    for (size_t i = g.first; i < g.last; ++i) {
        const ManInput& in = pages_[i];
        const std::string ref = in.page.key().substr(0, ox::kMaxTextLine - kListNameColumn - 1);
        const size_t col = std::max(kListDescriptionColumn, kListNameColumn + ref.size() + 2);
        const std::string& desc = in.converted.description;
        std::string after;
        if (col < ox::kMaxTextLine && !desc.empty()) {
            after = std::string(col - kListNameColumn - ref.size(), ' ') + desc;
            if (kListNameColumn + ref.size() + after.size() > ox::kMaxTextLine)
                after = after.substr(0, ox::kMaxTextLine - kListNameColumn - ref.size() - 3) + "...";
        }
        list.lines.push_back(link_text_line(kListNameColumn, ref, in.page.key(), after));
    }
    draft.add_document(list);

    // The pages, their references resolved: within this manual to the page, into another to a jump
    // topic of this manual.
    std::map<std::string, size_t> jumps;  // page key -> the group that holds it
    std::vector<int> first_topic;
    for (size_t i = g.first; i < g.last; ++i) {
        Document doc = pages_[i].converted.doc;
        for (Line& l : doc.lines)
            for (PendingLink& link : l.links) {
                const long target = resolve(link.key);
                if (target < 0) continue;
                const std::string& key = pages_[size_t(target)].page.key();
                if (group_of_[size_t(target)] == k) {
                    link.key = key;
                    ++counts.links;
                } else {
                    link.key = kJumpKey + key;
                    jumps.emplace(key, group_of_[size_t(target)]);
                    ++counts.jump_links;
                }
            }
        first_topic.push_back(draft.add_document(doc));
    }
    std::vector<IndexEntry> entries;
    for (size_t i = g.first; i < g.last; ++i)
        for (const auto& [key, priority] : names_[i].names) {
            if (priority) draft.add_alias(key, first_topic[i - g.first]);
            entries.push_back({key, pages_[i].page.key(), priority});
        }
    for (const auto& [key, group] : jumps) {
        // The topic the other manual's index finds, and the line any viewer shows.
        const std::string topic = key.substr(0, kLookupChars);
        std::string line = " " + topic + kJumpText + names[group] + "'.";
        std::vector<Line> lines;
        if (line.size() <= ox::kMaxTextLine) {
            lines.push_back({line, {}, {}});
        } else {
            lines.push_back({" " + topic, {}, {}});
            lines.push_back({std::string(kJumpText + 1) + names[group] + "'.", {}, {}});
        }
        draft.add_topic(key, std::move(lines), kJumpKey + key);
        ++counts.jump_topics;
    }

    // Names cut to what a look-up reads: the packing kept the page within its record.
    IndexPage index =
        build_index_page(entries, [&](const std::string& key) { return draft.has_key(key); }, 1u << 30, kLookupChars);
    tally.index_overflow += index.left_out;
    tally.index_shared += index.shared;
    draft.set_lines(1, std::move(index.lines));

    const size_t n = g.last - g.first;
    const std::string count = std::to_string(n) + (n == 1 ? " page" : " pages");
    std::vector<Line> menu;
    menu.push_back({" Manual pages converted from this machine's documentation.", {}, {}});
    menu.push_back({});
    menu.push_back({" In this manual:", {}, {}});
    menu.push_back({});
    menu.push_back(link_text_line(3, list.title.substr(0, kMenuCountColumn - 5), list_key,
                                  std::string(list.title.size() + 3 < kMenuCountColumn ? kMenuCountColumn - list.title.size() - 3 : 2, ' ') +
                                      count));
    menu.push_back({});
    menu.push_back(link_text_line(3, "Index of names", "\x02index"));
    menu.push_back({});
    menu.push_back({" The other manuals of the library are in the Manual Selection Menu (F6);", {}, {}});
    menu.push_back({" references to their pages lead into them, and Esc comes back.", {}, {}});
    draft.add_alias("\x02index", 1);
    draft.set_lines(2, std::move(menu));

    std::vector<std::string> title_lines{"Converted from the man pages on this machine", "by oximport on " + today() + ".", "",
                                         list.title + ": " + count};
    draft.set_lines(0, title_page(name, title_lines, tally));
    OutputManual om;
    om.manual = draft.finish(name, leading_text("manual pages", {name}), tally);
    return om;
}

}  // namespace

std::string range_name(const std::string& base, std::string from, std::string to) {
    const bool plain = from.find_first_of("-_") == std::string::npos && to.find_first_of("-_") == std::string::npos;
    const std::string between = plain ? "-" : " to ";
    if (from == to) return (base + " " + from).substr(0, kMenuNameCells);
    const size_t fixed = base.size() + 1 + between.size();
    if (fixed + from.size() + to.size() > kMenuNameCells && fixed + 2 < kMenuNameCells) {
        const size_t room = kMenuNameCells - fixed;
        const size_t keep_to = std::min(to.size(), room / 2);
        from = from.substr(0, room - keep_to);
        to = to.substr(0, room - from.size());
    }
    return base + " " + from + between + to;
}

std::vector<OutputManual> pack_man_pages(std::vector<ManInput> pages, const PackLimits& limits, Tally& tally,
                                         PackCounts& counts) {
    Library library(std::move(pages), limits);
    std::vector<Group> groups = library.plan();

    // Build and encode every manual; one the writer refuses (its index page compressed less than
    // estimated, its jump topics more than the room left) is split in two and all are built again,
    // since names, and the jump topics that name them, change with the cut.
    struct Built {
        OutputManual manual;
        Tally tally;
        PackCounts counts;
    };
    std::vector<Built> built;
    while (true) {
        library.assign(groups);
        const std::vector<std::string> names = library.manual_names(groups);
        built.assign(groups.size(), {});
        std::vector<std::thread> threads;
        for (size_t k = 0; k < groups.size(); ++k)
            threads.emplace_back([&, k] {
                Built& b = built[k];
                b.manual = library.build(groups, k, names, b.tally, b.counts);
                std::vector<ox::Diagnostic> diagnostics;
                b.manual.bytes = ox::write_database(b.manual.manual, diagnostics);
            });
        for (std::thread& t : threads) t.join();
        std::vector<Group> next;
        bool split = false;
        for (size_t k = 0; k < groups.size(); ++k) {
            const Group& g = groups[k];
            if (built[k].manual.bytes.empty() && g.last - g.first > 1) {
                const size_t middle = g.first + (g.last - g.first) / 2;
                next.push_back({g.first, middle, g.run});
                next.push_back({middle, g.last, g.run});
                split = true;
            } else {
                next.push_back(g);
            }
        }
        if (!split) break;
        groups = std::move(next);
    }

    std::vector<OutputManual> out;
    for (size_t k = 0; k < built.size(); ++k) {
        tally.add(built[k].tally);
        counts.links += built[k].counts.links;
        counts.jump_links += built[k].counts.jump_links;
        counts.jump_topics += built[k].counts.jump_topics;
        char stem[32];
        std::snprintf(stem, sizeof stem, "MAN%02zu", k + 1);
        built[k].manual.file_stem = stem;
        out.push_back(std::move(built[k].manual));
    }
    return out;
}

}  // namespace oximport
