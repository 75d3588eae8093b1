// Writing converted manuals into a manual directory.
//
// Every manual a converter writes carries a mark in its leading text (the readable lines that TYPE
// shows): "Converted by oximport from SOURCE.", where SOURCE says what the run converted ("manual
// pages", "info manual coreutils"). A later run with the same SOURCE replaces exactly those files:
// new files are written under temporary names of their own (created exclusively in the directory,
// so that a link planted there is never written through) and renamed into place, old ones of the same source that
// the run did not rewrite are removed, and every other file is left alone; a file name that belongs to
// another file is never reused. When a manual of the same name is rewritten, the setup record its user
// saved (colours and options) is carried over into the new file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ox/manual.h"

namespace oximport {

struct OutputManual {
    std::string file_stem;  // the preferred file name without ".OX", e.g. "MAN1A"
    ox::Manual manual;
    std::vector<uint8_t> bytes;  // the manual already encoded, or empty: write_manuals encodes it
};

struct WriteOutcome {
    std::vector<std::string> written;   // paths
    std::vector<std::string> removed;   // paths of this source's earlier manuals no longer made
    std::vector<std::string> errors;    // manuals the writer refused, with its messages
    size_t setups_kept = 0;             // saved setups carried over
    size_t bytes = 0;                   // total size of the files written
    std::vector<std::string> index_problems;  // the search index could not record everything
    double index_seconds = 0;           // spent bringing the search index up to date
};

// The leading text of a converted manual (at most 512 bytes; cut to fit).
std::string leading_text(const std::string& source, const std::vector<std::string>& more_lines);

// Where converted manuals go: the library directory $XDG_DATA_HOME/orvex/library, or
// ~/.local/share/orvex/library, which orvex searches after the user's own manual directory.
std::string default_library_directory();

// Writes the manuals into dir (created when missing) as described above, and records them in the
// directory's search index (index/update.h).
WriteOutcome write_manuals(const std::string& dir, const std::string& source, std::vector<OutputManual> manuals);

// The source named by a file's leading-text mark, or "" when the file is not a converted manual.
// Reads only the header of the file.
std::string converted_source(const std::vector<uint8_t>& head);

}  // namespace oximport
