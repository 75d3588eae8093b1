// Packing converted man pages into manuals, and the man command itself.
#include "import/man.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "ox/writer.h"

#include "import/index_page.h"
#include "import/progress.h"
#include "import/source_file.h"
#include "import/summary.h"

namespace oximport {

namespace {

constexpr size_t kReservedTopics = 48;     // title, index, menu and the section pages' parts
constexpr size_t kIndexEntryCost = 8;      // a link record, the blanks between names, a line end
constexpr size_t kMaxIndexRows = 990;      // index rows a manual may fill (links stand on rows 0-1023)
constexpr size_t kMaxRangePrefix = 24;     // letters of a page name in a manual's name
constexpr size_t kMenuNameCells = 39;      // what the Manual Selection Menu shows of a name
constexpr size_t kListNameColumn = 1;
constexpr size_t kListDescriptionColumn = 24;
constexpr size_t kMaxListedFailures = 10;
constexpr size_t kMenuCountColumn = 52;  // where the Main Menu's page counts stand, after the section

const char* section_title(const std::string& s) {
    static const std::map<std::string, const char*> titles = {
        {"1", "User commands"},     {"2", "System calls"}, {"3", "Library functions"},
        {"4", "Special files"},     {"5", "File formats"}, {"6", "Games"},
        {"7", "Miscellaneous"},     {"8", "System administration"}, {"9", "Kernel routines"},
        {"n", "New commands"},      {"l", "Local commands"}};
    auto it = titles.find(s);
    return it == titles.end() ? "Other pages" : it->second;
}

size_t differing_prefix(const std::string& a, const std::string& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return std::min({n + 1, a.size(), kMaxRangePrefix});
}

struct Group {
    size_t first = 0, last = 0;  // pages[first..last)
};

std::string name_cost_key(const std::string& alias) { return alias.substr(0, alias.rfind('(')); }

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

// What a page's names add to the index page: raw bytes (compression only makes them fewer) and cells.
void names_cost(const ManInput& in, size_t& bytes, size_t& cells) {
    bytes = cells = 0;
    auto add = [&](const std::string& n) {
        const size_t length = std::min(n.size(), kLookupChars);
        bytes += compressed_estimate(n.substr(0, length)) + kIndexEntryCost;
        cells += index_grid_cells(length);
    };
    for (const std::string& n : in.converted.names) add(n);
    for (const std::string& a : in.page.aliases) add(name_cost_key(a));
}

// The label of a section's pages in a manual: "" when the manual has them all, else "(a-f)", with
// each end as long as it must be to tell it from the page on the other side of the cut. When both
// ends share a head, the second leaves it out: "(gcloud_alpha_access-compute_i)"; when they are the
// same, it stands once: "(gcloud_alpha_n)".
std::string range_label(const std::vector<ManInput>& pages, size_t first, size_t last, size_t max_length) {
    const std::string& section = pages[first].page.section;
    const bool whole_start = first == 0 || pages[first - 1].page.section != section;
    const bool whole_end = last == pages.size() || pages[last].page.section != section;
    if (whole_start && whole_end) return "";
    const std::string& a = pages[first].page.name;
    const std::string& z = pages[last - 1].page.name;
    std::string from = whole_start ? a.substr(0, 1) : a.substr(0, differing_prefix(a, pages[first - 1].page.name));
    std::string to = whole_end ? z.substr(0, 1) : z.substr(0, differing_prefix(z, pages[last].page.name));
    // Ends that cannot be told apart are made equally long; ends that are then equal are one.
    if (from.compare(0, to.size(), to) == 0 || to.compare(0, from.size(), from) == 0) {
        const size_t n = std::max(from.size(), to.size());
        from = a.substr(0, n);
        to = z.substr(0, n);
        if (from == to) return "(" + from + ")";
    }
    size_t head = 0;
    while (head < from.size() && head < to.size() && from[head] == to[head]) ++head;
    while (head > 0 && to[head - 1] != '_' && to[head - 1] != '-' && to[head - 1] != '.') --head;
    if (head > 0 && head < to.size()) to = to.substr(head);
    // Within max_length the two ends share what there is room for.
    constexpr size_t kMarks = 3;  // "(", "-" and ")"
    if (from.size() + to.size() + kMarks > max_length && max_length > kMarks + 2) {
        const size_t room = max_length - kMarks;
        const size_t keep_from = std::max(room - std::min(to.size(), room / 2), room / 2);
        from = from.substr(0, keep_from);
        to = to.substr(0, room - from.size());
    }
    return "(" + from + "-" + to + ")";
}

Line link_text_line(size_t column, const std::string& text, const std::string& key, const std::string& after = "") {
    Line l;
    l.text = std::string(column, ' ') + text + after;
    l.links.push_back({column, text.size(), key});
    return l;
}

// One manual from pages[g.first..g.last).
OutputManual build_manual(const std::vector<ManInput>& pages, const Group& g, const std::string& name,
                          const std::string& stem, Tally& tally, size_t& links_made) {
    Draft draft;
    draft.add_topic(name, {});
    draft.add_topic("Index", {});
    draft.add_topic("Main Menu", {});

    // The sections of this manual and their page lists.
    struct SectionRun {
        std::string section, label;
        size_t first, last;
    };
    std::vector<SectionRun> runs;
    for (size_t i = g.first; i < g.last; ++i)
        if (runs.empty() || runs.back().section != pages[i].page.section)
            runs.push_back({pages[i].page.section, "", i, i + 1});
        else
            runs.back().last = i + 1;
    for (SectionRun& r : runs) {
        r.label = range_label(pages, r.first, r.last, ox::kMaxTitle);
        Document list;
        list.key = "\x02section " + r.section;
        list.title = "Section " + r.section + ": " + section_title(r.section) + (r.label.empty() ? "" : " " + r.label);
        for (size_t i = r.first; i < r.last; ++i) {
            const ManInput& in = pages[i];
            const std::string ref = in.page.key().substr(0, ox::kMaxTextLine - kListNameColumn - 1);
            const size_t col = std::max(kListDescriptionColumn, kListNameColumn + ref.size() + 2);
            std::string desc = in.converted.description;
            std::string after;
            if (col < ox::kMaxTextLine && !desc.empty()) {
                after = std::string(col - kListNameColumn - ref.size(), ' ') + desc;
                if (kListNameColumn + ref.size() + after.size() > ox::kMaxTextLine)
                    after = after.substr(0, ox::kMaxTextLine - kListNameColumn - ref.size() - 3) + "...";
            }
            list.lines.push_back(link_text_line(kListNameColumn, ref, in.page.key(), after));
        }
        draft.add_document(list);
    }

    // The pages, then every other name they answer to.
    // Every page's own key first, so that another page's NAME line cannot take it.
    std::vector<IndexEntry> entries;
    std::vector<int> first_topic;
    for (size_t i = g.first; i < g.last; ++i) first_topic.push_back(draft.add_document(pages[i].converted.doc));
    for (size_t i = g.first; i < g.last; ++i) {
        const ManInput& in = pages[i];
        const int topic = first_topic[i - g.first];
        for (const std::string& a : in.page.aliases) {
            draft.add_alias(a, topic);
            entries.push_back({name_cost_key(a), in.page.key(), 1});
        }
        // A page's own name (names[0]) wins over the same name on another page's NAME line.
        for (size_t k = 0; k < in.converted.names.size(); ++k) {
            const std::string& n = in.converted.names[k];
            draft.add_alias(n + "(" + in.page.ext + ")", topic);
            entries.push_back({n, in.page.key(), k == 0 ? 0 : 1});
        }
    }
    for (size_t i = g.first; i < g.last; ++i)
        for (const Line& l : pages[i].converted.doc.lines)
            for (const PendingLink& k : l.links)
                if (draft.has_key(k.key)) ++links_made;

    // Names cut to what a look-up reads: the packing below kept the page within its record.
    IndexPage index =
        build_index_page(entries, [&](const std::string& k) { return draft.has_key(k); }, 1u << 30, kLookupChars);
    tally.index_overflow += index.left_out;
    tally.index_shared += index.shared;
    draft.set_lines(1, std::move(index.lines));

    std::vector<Line> menu;
    menu.push_back({" Manual pages converted from this machine's documentation.", {}, {}});
    menu.push_back({});
    menu.push_back({" Sections in this manual:", {}, {}});
    menu.push_back({});
    std::vector<std::string> about;
    for (const SectionRun& r : runs) {
        const std::string text = "Section " + r.section + ": " + section_title(r.section) + (r.label.empty() ? "" : " " + r.label);
        const size_t n = r.last - r.first;
        menu.push_back(link_text_line(3, text, "\x02section " + r.section,
                                      std::string(text.size() < kMenuCountColumn ? kMenuCountColumn - text.size() : 2, ' ') + std::to_string(n) +
                                          (n == 1 ? " page" : " pages")));
        about.push_back(text + ": " + std::to_string(n) + (n == 1 ? " page" : " pages"));
    }
    menu.push_back({});
    menu.push_back(link_text_line(3, "Index of names", "\x02index"));
    menu.push_back({});
    menu.push_back({" The other manuals of the conversion are in the Manual Selection Menu (F6).", {}, {}});
    draft.add_alias("\x02index", 1);
    draft.set_lines(2, std::move(menu));

    std::vector<std::string> title_lines{"Converted from the man pages on this machine", "by oximport on " + today() + ".", ""};
    title_lines.insert(title_lines.end(), about.begin(), about.end());
    draft.set_lines(0, title_page(name, title_lines, tally));
    OutputManual om;
    om.file_stem = stem;
    om.manual = draft.finish(name, leading_text("manual pages", {name}), tally);
    return om;
}

}  // namespace

std::vector<OutputManual> pack_man_pages(const std::vector<ManInput>& pages, const PackLimits& limits, Tally& tally,
                                         size_t& links_made) {
    // First plan: fill each manual up to the limits by estimate.
    std::vector<Group> groups;
    size_t topics = 0, index = 0, cells = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const size_t parts = split_starts(pages[i].converted.doc).size();
        size_t bytes = 0, page_cells = 0;
        names_cost(pages[i], bytes, page_cells);
        if (groups.empty() || topics + parts + kReservedTopics > limits.max_topics || index + bytes > limits.index_bytes ||
            (cells + page_cells) / kIndexGridColumns > kMaxIndexRows) {
            groups.push_back({i, i});
            topics = index = cells = 0;
        }
        groups.back().last = i + 1;
        topics += parts;
        index += bytes;
        cells += page_cells;
    }

    // Then build and encode every manual; one the writer refuses (its index page compressed less
    // than estimated) is split in two and both halves built again, until all are written.
    struct Built {
        OutputManual manual;
        Tally tally;
        size_t links = 0;
        std::string errors;
    };
    std::map<std::pair<size_t, size_t>, Built> built;
    auto name_of = [&](const Group& g) {
        std::string name = "Manual pages ";
        for (size_t i = g.first; i < g.last;) {
            size_t j = i;
            while (j < g.last && pages[j].page.section == pages[i].page.section) ++j;
            if (i != g.first) name += ", ";
            const size_t used = name.size() + pages[i].page.section.size() + 1;
            const std::string label = range_label(pages, i, j, used < kMenuNameCells ? kMenuNameCells - used : 0);
            name += pages[i].page.section + (label.empty() ? "" : " " + label);
            i = j;
        }
        return name.substr(0, ox::kMaxNameLength);
    };
    while (true) {
        std::vector<std::thread> threads;
        std::vector<std::pair<size_t, size_t>> fresh;
        for (const Group& g : groups)
            if (!built.count({g.first, g.last})) {
                fresh.push_back({g.first, g.last});
                built[{g.first, g.last}];
            }
        for (const auto& key : fresh)
            threads.emplace_back([&, key] {
                Built& b = built.at(key);
                b.manual = build_manual(pages, {key.first, key.second}, name_of({key.first, key.second}), "", b.tally, b.links);
                std::vector<ox::Diagnostic> diagnostics;
                b.manual.bytes = ox::write_database(b.manual.manual, diagnostics);
                for (const ox::Diagnostic& d : diagnostics)
                    if (!d.warning) b.errors += "\n  " + d.message;
            });
        for (std::thread& t : threads) t.join();
        std::vector<Group> next;
        bool split = false;
        for (const Group& g : groups) {
            const Built& b = built.at({g.first, g.last});
            if (b.manual.bytes.empty() && g.last - g.first > 1) {
                const size_t middle = g.first + (g.last - g.first) / 2;
                next.push_back({g.first, middle});
                next.push_back({middle, g.last});
                split = true;
            } else {
                next.push_back(g);
            }
        }
        groups = std::move(next);
        if (!split) break;
    }

    std::vector<OutputManual> out;
    std::map<std::string, int> used_names;
    for (size_t k = 0; k < groups.size(); ++k) {
        Built& b = built.at({groups[k].first, groups[k].last});
        tally.add(b.tally);
        links_made += b.links;
        OutputManual m = std::move(b.manual);
        if (int n = ++used_names[m.manual.name]; n > 1) {
            // The viewer lists one manual of each name: a name cut to fit gets a number, and the
            // manual is built and encoded again under it.
            const std::string name = m.manual.name.substr(0, ox::kMaxNameLength - 4) + " #" + std::to_string(n);
            Tally ignored;
            size_t ignored_links = 0;
            m = build_manual(pages, groups[k], name, "", ignored, ignored_links);
        }
        char stem[32];
        std::snprintf(stem, sizeof stem, "MAN%02zu", k + 1);
        m.file_stem = stem;
        out.push_back(std::move(m));
    }
    return out;
}

int run_man(const std::vector<std::string>& args, const std::string& dir, unsigned jobs, bool quiet) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> sections, names;
    for (const std::string& a : args) (is_section_argument(a) ? sections : names).push_back(a);
    const std::vector<std::string> dirs = man_directories();
    Discovery found = find_pages(dirs, sections, names);
    for (const std::string& n : found.not_found) std::fprintf(stderr, "oximport: no man page %s\n", n.c_str());
    if (found.pages.empty()) {
        std::fprintf(stderr, "oximport: no man pages found (searched");
        for (const std::string& d : dirs) std::fprintf(stderr, " %s", d.c_str());
        std::fprintf(stderr, ")\n");
        return 1;
    }

    // Format and convert on every core.
    std::vector<ManInput> inputs(found.pages.size());
    std::vector<std::string> failures(found.pages.size());
    std::atomic<size_t> next{0};
    Progress progress("formatting man pages", found.pages.size(), quiet);
    const unsigned workers = std::max(1u, std::min<unsigned>(jobs ? jobs : std::thread::hardware_concurrency(),
                                                             unsigned(found.pages.size())));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < found.pages.size();) {
                const ManPage& p = found.pages[i];
                Formatted f = format_page(p.path);
                if (f.ok) {
                    inputs[i].page = p;
                    inputs[i].converted = convert_man_page(p.key(), p.name, f.text);
                    inputs[i].converted.doc.title = to_cp437(p.key(), inputs[i].converted.tally) +
                                                    (inputs[i].converted.description.empty()
                                                         ? ""
                                                         : " - " + inputs[i].converted.description);
                } else {
                    failures[i] = f.error;
                }
                progress.step();
            }
        });
    for (std::thread& t : pool) t.join();
    progress.finish();
    const double format_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::vector<ManInput> converted;
    std::map<std::string, size_t> failure_reasons;
    std::vector<std::string> failed_names;
    Tally tally;
    size_t references = 0, plain_bytes = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!failures[i].empty()) {
            ++failure_reasons[failures[i]];
            failed_names.push_back(found.pages[i].key());
            continue;
        }
        tally.add(inputs[i].converted.tally);
        references += inputs[i].converted.references;
        for (const Line& l : inputs[i].converted.doc.lines) plain_bytes += l.text.size() + 1;
        converted.push_back(std::move(inputs[i]));
    }
    if (converted.empty()) {
        std::fprintf(stderr, "oximport: no page could be formatted\n");
        return 1;
    }
    size_t links = 0;
    std::vector<OutputManual> manuals = pack_man_pages(converted, PackLimits{}, tally, links);
    size_t topics = 0;
    for (const OutputManual& m : manuals) topics += m.manual.topics.size();
    const size_t manual_count = manuals.size();
    const WriteOutcome w = write_manuals(dir, "manual pages", std::move(manuals));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::fprintf(stderr, "oximport: %zu man pages converted (%zu other names by links and .so pages), %zu topics in %zu manual%s\n",
                 converted.size(), found.aliases, topics, manual_count, manual_count == 1 ? "" : "s");
    std::fprintf(stderr, "  %zu references, %zu of them links to pages in the same manual\n", references, links);
    if (found.duplicates) std::fprintf(stderr, "  %zu pages skipped: the same page earlier on the manual path\n", found.duplicates);
    if (found.dangling) std::fprintf(stderr, "  %zu links or .so pages skipped: they name no readable page\n", found.dangling);
    for (const auto& [reason, n] : failure_reasons) std::fprintf(stderr, "  %zu pages skipped: %s\n", n, reason.c_str());
    for (size_t k = 0; k < failed_names.size() && k < kMaxListedFailures; ++k)
        std::fprintf(stderr, "    %s\n", failed_names[k].c_str());
    if (failed_names.size() > kMaxListedFailures) std::fprintf(stderr, "    ...\n");
    print_tally_summary(tally);
    std::fprintf(stderr, "  %.1f s (%.0f pages a second formatting), %zu bytes of plain text in %zu bytes of manuals\n",
                 seconds, double(found.pages.size()) / format_seconds, plain_bytes, w.bytes);
    if (manual_count > kManualListLimit)
        std::fprintf(stderr, "oximport: warning: the viewer lists at most %zu manuals; %zu were written\n",
                     kManualListLimit, manual_count);
    print_write_outcome(w);
    return w.errors.empty() && !w.written.empty() ? 0 : 1;
}

}  // namespace oximport
