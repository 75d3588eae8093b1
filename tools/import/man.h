// oximport man: installed man pages as a library of .OX manuals.
//
// Pages are found (man_pages.h), formatted in parallel under limits, converted to documents
// (man_page.h) and packed into manuals (man_pack.h), which the output step writes (output.h). A run
// adds to what earlier runs into the same directory converted: the sections and pages they asked for
// are converted again with the new ones, from the formatted text kept in the directory's cache
// (man_cache.h) for every page whose file is unchanged; with nothing changed at all the run ends at
// once.
#pragma once

#include <string>
#include <vector>

#include "import/man_pages.h"

namespace oximport {

struct ManOptions {
    unsigned jobs = 0;       // formatting processes; 0: one per core
    bool quiet = false;
    bool replace = false;    // convert only what is asked for, not what earlier runs asked for too
    Formatter formatter = Formatter::direct;
    ChildLimits limits;      // what formatting one page may take
};

// The whole command: finds, formats, converts, packs, writes and prints the summary; the exit status.
int run_man(const std::vector<std::string>& args, const std::string& dir, const ManOptions& options);

}  // namespace oximport
