// Keeping the index of a manual directory up to date: the one call the tools make after they write
// manual files (oxc a manual, oximport a run's manuals).
#pragma once

#include <string>
#include <vector>

namespace oxindex {

// Records the manuals at `written` in the index of their directory (SEARCH.IDX, made when missing),
// drops those at `removed` and any whose file is gone. Returns the problems, one line each (empty
// when all went well). A manual that cannot be recorded is still found by the search, which reads
// it; so the tools report these as warnings and go on.
std::vector<std::string> update_index(const std::vector<std::string>& written, const std::vector<std::string>& removed = {});

}  // namespace oxindex
