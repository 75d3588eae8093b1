// oximport man: installed man pages as one or more .OX manuals.
//
// Pages are formatted in parallel (one man(1) process per core), converted to documents, and packed
// in order of section and name into as few manuals as the format allows: each manual stays within the
// topics the 8,096-byte header probe leaves room for, and its look-up index within one page record.
// A section that does not fit one manual is split by name into several, named so that they sort and
// read well ("Manual pages 1 (a-f)"). Each manual's Main Menu lists its sections, each section page
// its pages with their NAME lines; the index holds every name a page documents.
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
};

struct ManInput {
    ManPage page;
    ConvertedPage converted;
};

// Builds the manuals from converted pages (in section and name order), each already encoded: a
// manual the writer refuses is split in two until every one is accepted.
std::vector<OutputManual> pack_man_pages(const std::vector<ManInput>& pages, const PackLimits& limits,
                                         Tally& tally, size_t& links_made);

// The whole command: finds, formats, converts, packs, writes and prints the summary; the exit status.
int run_man(const std::vector<std::string>& args, const std::string& dir, unsigned jobs, bool quiet);

}  // namespace oximport
