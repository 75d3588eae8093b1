// Converting an info manual (the output of makeinfo) into one .OX manual.
//
// Nodes become topics in the order the file holds them, with the Top node as the Main Menu and each
// node's header (Next, Prev, Up) as its first line of links; menu entries and cross references
// ("*note") become links, to nodes of the same manual or, through jump topics ("ls invocation is in
// the manual 'GNU Coreutils'."), to nodes of another manual found beside it; the entries of its
// index nodes and its directory entries ("* chmod: (coreutils)chmod invocation.") become the look-up
// index, so that a look-up of a command finds the node that documents it. Split info files (an
// "Indirect:" table naming FILE.info-1, FILE.info-2, ...) are read whole.
#pragma once

#include <string>
#include <vector>

#include "import/draft.h"
#include "import/output.h"
#include "import/text.h"

namespace oximport {

struct InfoResult {
    bool ok = false;
    std::string error;
    OutputManual manual;
    std::string document;  // the info document's name, e.g. "coreutils"
    size_t nodes = 0;
    size_t index_entries = 0;       // entries in the look-up index
    size_t references = 0;          // menu entries and cross references made links
    size_t cross_manual_references = 0;  // of those, links into other manuals (jump topics)
    size_t outside_references = 0;  // references to manuals not found beside this one, left as text
    Tally tally;
};

// Reads path (FILE.info or FILE.info.gz, and the parts an indirect table names) and builds the manual.
InfoResult convert_info(const std::string& path);

}  // namespace oximport
