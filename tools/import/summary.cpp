// Printing the summary counts.
#include "import/summary.h"

#include <cstdio>

namespace oximport {

void print_tally_summary(const Tally& t) {
    // A count of zero prints nothing, so a conversion with nothing to report adds no lines here.
    auto line = [](size_t n, const char* what) {
        if (n) std::fprintf(stderr, "  %zu %s\n", n, what);
    };
    line(t.stand_ins, "characters shown by a code page 437 stand-in");
    line(t.unknown_chars, "characters without a stand-in, shown as '?'");
    line(t.dropped_chars, "invisible characters left out (zero-width, soft hyphens)");
    line(t.wrapped_lines, "lines over 78 columns wrapped");
    line(t.long_links, "link texts over 64 characters linked on their first 64");
    line(t.index_overflow, "index entries left out of a full look-up index (their topics are kept)");
    line(t.index_shared, "index entries alike in the characters a look-up reads, listed once");
    line(t.hilites_dropped, "hilites beyond the 255 a page holds, shown plain");
}

// The order is fixed: files written and removed, then errors, then index warnings, and the totals
// last, where they stay in sight after a long list.
void print_write_outcome(const WriteOutcome& w) {
    for (const std::string& p : w.written) std::fprintf(stderr, "  wrote %s\n", p.c_str());
    for (const std::string& p : w.removed) std::fprintf(stderr, "  removed %s (no longer made)\n", p.c_str());
    for (const std::string& e : w.errors) std::fprintf(stderr, "oximport: %s\n", e.c_str());
    for (const std::string& p : w.index_problems) std::fprintf(stderr, "oximport: warning: %s\n", p.c_str());
    // The index time is shown only when at least one manual was written.
    if (!w.written.empty()) std::fprintf(stderr, "  search index brought up to date in %.1f s\n", w.index_seconds);
    // Printed even when nothing was written. Only a count of exactly 1 drops the plural s: "1
    // manual written", but "0 manuals written" and "2 manuals written".
    std::fprintf(stderr, "  %zu manual%s written, %zu bytes; %zu saved setup%s carried over\n", w.written.size(),
                 w.written.size() == 1 ? "" : "s", w.bytes, w.setups_kept, w.setups_kept == 1 ? "" : "s");
}

}  // namespace oximport
