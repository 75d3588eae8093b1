// The man command: what to convert, formatting on every core with the cache, and the summary.
#include "import/man.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "import/man_cache.h"
#include "import/man_pack.h"
#include "import/progress.h"
#include "import/summary.h"

namespace oximport {

namespace {

namespace fs = std::filesystem;

// Caps the failure lines printed both when no page could be formatted and in the closing summary;
// the counts by reason are not capped.
constexpr size_t kMaxListedFailures = 10;
// Changes with anything that changes what a run writes from the same pages.
constexpr const char* kConversionVersion = "oximport man 5";

// What this run converts: what it asks for, and what earlier runs asked for unless told to replace.
void merge_arguments(const std::vector<std::string>& args, const ManCache& cache, bool replace, bool& all,
                     std::vector<std::string>& merged) {
    // No arguments means every section. Otherwise the earlier run's arguments are added to this
    // run's: "ls" now after "3" earlier gives "ls" and "3". Once either run asked for everything
    // the list is cleared, so single names or sections no longer narrow the run.
    all = args.empty();
    merged = args;
    if (replace || (cache.arguments.empty() && !cache.all_sections)) return;
    if (cache.all_sections) all = true;
    for (const std::string& a : cache.arguments)
        if (std::find(merged.begin(), merged.end(), a) == merged.end()) merged.push_back(a);
    if (all) merged.clear();
}

// Whether the manuals the cache lists are in dir as they were written.
bool outputs_unchanged(const std::string& dir, const ManCache& cache) {
    // A missing or unreadable cache comes back with no outputs, so it can never pass as up to
    // date.
    if (cache.outputs.empty()) return false;
    for (const auto& [file, size] : cache.outputs) {
        std::error_code ec;
        const fs::path p = fs::path(dir) / file;
        // symlink_status does not follow links, so a manual replaced by a link counts as changed.
        // Only the kind of file and its size are compared; the contents are not read.
        if (!fs::is_regular_file(fs::symlink_status(p, ec)) || fs::file_size(p, ec) != size || ec) return false;
    }
    return true;
}

}  // namespace

// Returns 1 when no page is found, none can be formatted or writing goes wrong, and 0 when manuals
// were written or nothing had changed. Formatting and conversion are two separate rounds of
// threads; everything before and after them runs on the calling thread.
int run_man(const std::vector<std::string>& args, const std::string& dir, const ManOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    // Only the header is read here: the up-to-date test needs the arguments, signature and
    // outputs, not the text of every page.
    ManCache cache = read_man_cache(dir, false);
    bool all = false;
    std::vector<std::string> wanted;
    merge_arguments(args, cache, options.replace, all, wanted);
    // The same sections and pages in any order are the same run.
    std::sort(wanted.begin(), wanted.end());
    // unique drops only neighbours that are equal, so it relies on the sort: "3 ls 3" becomes "3
    // ls".
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::vector<std::string> sections, names;
    for (const std::string& a : wanted) (is_section_argument(a) ? sections : names).push_back(a);
    if (!all && sections.empty() && names.empty()) all = true;

    const std::vector<std::string> dirs = man_directories();
    Discovery found = find_pages(dirs, sections, names);
    // A name that is not found is reported but does not stop the run as long as some other page
    // was found.
    for (const std::string& n : found.not_found) std::fprintf(stderr, "oximport: no man page %s\n", n.c_str());
    if (found.pages.empty()) {
        std::fprintf(stderr, "oximport: no man pages found (searched");
        for (const std::string& d : dirs) std::fprintf(stderr, " %s", d.c_str());
        std::fprintf(stderr, ")\n");
        return 1;
    }

    // The signature of everything the manuals are made from.
    uint64_t signature = 14695981039346656037ull;
    // Hashed first, so that raising the version makes the signature differ even when no page has
    // changed.
    hash_text(signature, kConversionVersion);
    hash_text(signature, options.formatter == Formatter::direct ? "direct" : "man");
    for (const std::string& a : wanted) hash_text(signature, a);
    std::vector<std::pair<uint64_t, int64_t>> stamps(found.pages.size());
    for (size_t i = 0; i < found.pages.size(); ++i) {
        const ManPage& p = found.pages[i];
        // The stamps start at zero and file_stamp leaves them alone when it fails, so a page that
        // cannot be examined is hashed with size 0 and time 0.
        file_stamp(p.path, stamps[i].first, stamps[i].second);
        hash_text(signature, p.key() + "\t" + p.path + "\t" + std::to_string(stamps[i].first) + "\t" +
                                 std::to_string(stamps[i].second));
        // Another name for a page can come or go without the page's own file changing, so the
        // names are hashed as well.
        for (const std::string& a : p.aliases) hash_text(signature, a);
    }
    if (signature == cache.signature && outputs_unchanged(dir, cache)) {
        std::fprintf(stderr, "oximport: nothing changed since the last run: %zu man pages in %zu manuals in %s\n",
                     found.pages.size(), cache.outputs.size(), dir.c_str());
        return 0;
    }

    // Format what changed, on every core; take the rest from the cache.
    cache = read_man_cache(dir);
    std::vector<ManInput> inputs(found.pages.size());
    std::vector<std::string> failures(found.pages.size());
    std::vector<CachedPage> fresh(found.pages.size());
    std::vector<size_t> to_format;
    for (size_t i = 0; i < found.pages.size(); ++i) {
        auto it = cache.pages.find(found.pages[i].path);
        // Size and time must both match for the stored text to be reused. A stored failure is
        // reused in the same way, so a page that failed is not tried again until its file changes.
        if (it != cache.pages.end() && it->second.size == stamps[i].first && it->second.mtime_ns == stamps[i].second)
            fresh[i] = std::move(it->second);
        else
            to_format.push_back(i);
    }
    // Each next++ hands out a different index, and a thread writes only to the slots of the page
    // it drew. The vectors got their full size beforehand, so no lock is needed.
    std::atomic<size_t> next{0};
    Progress progress("formatting man pages", to_format.size(), options.quiet);
    // Never more threads than pages to format, and never none: 3 pages on 8 cores give 3 threads,
    // and 0 pages give one that ends at once. The outer max also covers hardware_concurrency
    // returning 0 when it cannot tell.
    const unsigned workers = std::max(1u, std::min<unsigned>(options.jobs ? options.jobs : std::thread::hardware_concurrency(),
                                                             unsigned(std::max<size_t>(to_format.size(), 1))));
    auto convert = [&](size_t i) {
        const ManPage& p = found.pages[i];
        // For a page that failed, text holds the reason instead of the page. The gathering loop
        // below knows failed pages only by a non-empty entry in failures.
        if (!fresh[i].ok) {
            failures[i] = fresh[i].text;
            return;
        }
        inputs[i].page = p;
        // The text is passed without being moved from, because fresh[i] still has to go into the
        // next cache.
        inputs[i].converted = convert_man_page(p.key(), p.name, fresh[i].text);
        // Characters are counted into the page's own tally, so threads share no counter; the
        // tallies are added up after the join.
        inputs[i].converted.doc.title =
            to_cp437(p.key(), inputs[i].converted.tally) +
            (inputs[i].converted.description.empty() ? "" : " - " + inputs[i].converted.description);
    };
    std::atomic<size_t> next_convert{0};
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (size_t k; (k = next++) < to_format.size();) {
                // k counts through to_format, while i is the page's index in found.pages, stamps
                // and fresh.
                const size_t i = to_format[k];
                Formatted f = format_page(found.pages[i].path, options.formatter, options.limits);
                // The stamp taken before formatting is stored with the result. If the file changes
                // meanwhile, its new stamp will not match on the next run and it is formatted
                // again.
                fresh[i] = {stamps[i].first, stamps[i].second, f.ok, f.ok ? std::move(f.text) : f.error};
                progress.step();
            }
        });
    // All formatting must be finished before conversion starts, since convert reads fresh for
    // every page.
    for (std::thread& t : pool) t.join();
    progress.finish();
    // Joined threads must leave the pool, as joining them a second time below would throw.
    pool.clear();
    // options.jobs limits only the formatting; conversion takes one thread per core.
    for (unsigned w = 0; w < std::max(1u, std::thread::hardware_concurrency()); ++w)
        pool.emplace_back([&] {
            for (size_t i; (i = next_convert++) < found.pages.size();) convert(i);
        });
    for (std::thread& t : pool) t.join();
    const double format_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::vector<ManInput> converted;
    std::map<std::string, size_t> failure_reasons;
    std::vector<std::string> failed_names;
    Tally tally;
    size_t references = 0, plain_bytes = 0;
    // Results are gathered in page order, so the order in which threads finished does not affect
    // what is packed.
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!failures[i].empty()) {
            ++failure_reasons[failures[i]];
            failed_names.push_back(found.pages[i].key() + ": " + failures[i]);
            continue;
        }
        tally.add(inputs[i].converted.tally);
        references += inputs[i].converted.references;
        // The extra byte stands for the line end.
        for (const Line& l : inputs[i].converted.doc.lines) plain_bytes += l.text.size() + 1;
        // inputs[i] is emptied here, so its tally, references and lines have to be counted first.
        converted.push_back(std::move(inputs[i]));
    }
    // These names are kept apart from found.pages and never reached the formatter, so they are
    // added to the failures here.
    for (const std::string& n : found.not_regular) {
        ++failure_reasons["not a regular file (a FIFO, a device or a directory)"];
        failed_names.push_back(n + ": not a regular file");
    }
    // Leaves before anything is written, so the manuals and cache of an earlier run stay as they
    // were.
    if (converted.empty()) {
        std::fprintf(stderr, "oximport: no page could be formatted\n");
        for (size_t k = 0; k < failed_names.size() && k < kMaxListedFailures; ++k)
            std::fprintf(stderr, "    %s\n", failed_names[k].c_str());
        return 1;
    }
    const size_t converted_count = converted.size();
    PackCounts counts;
    std::vector<OutputManual> manuals = pack_man_pages(std::move(converted), PackLimits{}, tally, counts);
    size_t topics = 0;
    // Topics, manual count and names are taken now because write_manuals is given the manuals by
    // move.
    for (const OutputManual& m : manuals) topics += m.manual.topics.size();
    const size_t manual_count = manuals.size();
    std::vector<std::string> manual_names;
    for (const OutputManual& m : manuals) manual_names.push_back(m.manual.name);
    const WriteOutcome w = write_manuals(dir, "manual pages", std::move(manuals));

    // What the next run starts from.
    if (w.errors.empty()) {
        // Saved only after a write without errors. Otherwise the old cache stays and its signature
        // still describes the earlier run.
        ManCache next_cache;
        next_cache.all_sections = all;
        next_cache.arguments = wanted;
        next_cache.signature = signature;
        for (const std::string& path : w.written) {
            std::error_code ec;
            // Only the file name is kept, since outputs_unchanged joins it to the directory again.
            // If the size cannot be read, file_size gives the largest value, which no real manual
            // matches, so the next run does the work again.
            next_cache.outputs.push_back({fs::path(path).filename().string(), uint64_t(fs::file_size(path, ec))});
        }
        // Failed pages are stored too, with their reason; pages that this run did not find drop
        // out of the cache.
        for (size_t i = 0; i < found.pages.size(); ++i) next_cache.pages.emplace(found.pages[i].path, std::move(fresh[i]));
        // Only a warning, because the manuals themselves are already written.
        if (!write_man_cache(dir, next_cache)) std::fprintf(stderr, "oximport: warning: the cache could not be written in %s\n", dir.c_str());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::fprintf(stderr, "oximport: %zu man pages converted (%zu other names by links and .so pages), %zu topics in %zu manual%s\n",
                 converted_count, found.aliases, topics, manual_count,
                 manual_count == 1 ? "" : "s");
    std::fprintf(stderr, "  %zu pages formatted, %zu taken unchanged from the last run\n", to_format.size(),
                 found.pages.size() - to_format.size());
    std::fprintf(stderr, "  %zu references, %zu of them links within their manual, %zu links into another (%zu jump topics)\n",
                 references, counts.links, counts.jump_links, counts.jump_topics);
    if (found.duplicates) std::fprintf(stderr, "  %zu pages skipped: the same page earlier on the manual path\n", found.duplicates);
    if (found.dangling) std::fprintf(stderr, "  %zu links or .so pages skipped: they name no readable page\n", found.dangling);
    for (const auto& [reason, n] : failure_reasons) std::fprintf(stderr, "  %zu pages skipped: %s\n", n, reason.c_str());
    for (size_t k = 0; k < failed_names.size() && k < kMaxListedFailures; ++k)
        std::fprintf(stderr, "    %s\n", failed_names[k].c_str());
    if (failed_names.size() > kMaxListedFailures) std::fprintf(stderr, "    ...\n");
    print_tally_summary(tally);
    // The lower bound of a millisecond keeps the division from blowing up on a very short run.
    std::fprintf(stderr, "  %.1f s (%.0f pages a second formatting), %zu bytes of plain text in %zu bytes of manuals\n",
                 seconds, double(to_format.size()) / std::max(format_seconds, 1e-3), plain_bytes, w.bytes);
    for (const std::string& n : manual_names) std::fprintf(stderr, "  manual \"%s\"\n", n.c_str());
    if (manual_count > kManualListLimit)
        std::fprintf(stderr, "oximport: warning: the viewer lists at most %zu manuals; %zu were written\n",
                     kManualListLimit, manual_count);
    print_write_outcome(w);
    // Skipped pages do not make the run fail; a write error or an empty list of written files
    // does.
    return w.errors.empty() && !w.written.empty() ? 0 : 1;
}

}  // namespace oximport
