// Packing converted man pages into manuals named for what they hold, with references between them.
//
// Pages come in order of section and name. Each section's ordinary pages make one run and each large
// family of pages (one name prefix before "_" or "-" with more than kFamilyPages pages, such as a
// cloud tool's thousands of subcommand pages) a run of its own after them, so that the ordinary
// commands stay together. A run is cut into as few manuals as the format allows (topics within the
// 8,096-byte header probe, the look-up index within one page record) and a manual never holds two
// runs. Names say what a manual holds: "Commands" when one manual has the run, else both ends of its
// range, "Commands a-f", "Commands g-l", "gcloud commands alpha access to alpha compute".
//
// A reference to a page of the same manual is a link to it; one to a page of another manual of the
// conversion is a link to a jump topic ("gzip(1) is in the manual 'Commands g-l'.") that the viewer
// follows into that manual. A reference whose section the page file carries with a suffix
// ("openssl(1)" for openssl(1ssl)) finds that page.
#pragma once

#include <string>
#include <vector>

#include "import/man_page.h"
#include "import/man_pages.h"
#include "import/output.h"

namespace oximport {

// How much one manual may hold. Topics: the header probe holds about 1,900 topic table entries;
// fewer leave the dictionary room to compress.
struct PackLimits {
    size_t max_topics = 1750;
    size_t index_bytes = 30000;  // by an estimate of the compressed index; see names_cost
    size_t family_pages = 500;   // a name prefix with more pages than this is a family of its own
};

struct ManInput {
    ManPage page;
    ConvertedPage converted;
};

struct PackCounts {
    size_t links = 0;        // references made links within their manual
    size_t jump_links = 0;   // references made links into another manual
    size_t jump_topics = 0;  // jump topics written
};

// Builds the manuals from converted pages (in section and name order), each already encoded: a
// manual the writer refuses is split in two until every one is accepted. File stems are MAN01,
// MAN02, ... in the order of the manuals.
std::vector<OutputManual> pack_man_pages(std::vector<ManInput> pages, const PackLimits& limits, Tally& tally,
                                         PackCounts& counts);

// The name of a manual holding the pages from `from` to `to` of a run called `base`, when the run is
// cut into several: "Commands a-f" ("base from-to" for plain ends, "base from to to" when an end has
// "-" or "_" of its own), within the 39 characters the Manual Selection Menu shows.
std::string range_name(const std::string& base, std::string from, std::string to);

}  // namespace oximport
