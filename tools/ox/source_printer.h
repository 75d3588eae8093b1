// Writing a Manual in the source form that source_parser reads.
//
// Compiling the printed text gives back the same database: with the layout stated (the default), a
// database written by this compiler comes back byte for byte, and any other valid database comes back
// with the same pages, links and hilites. Links and hilites are written as inline markup where their
// records cover text the way the compiler would place them, and as @link/@hilite lines otherwise.
#pragma once

#include <string>

#include "ox/manual.h"

namespace ox {

struct PrintOptions {
    // State the dictionary and format byte (needed for a byte-for-byte round trip). Off, the compiler
    // chooses them afresh when the text is compiled again.
    bool layout = true;
};

std::string print_source(const Manual& manual, const PrintOptions& options = {});

}  // namespace ox
