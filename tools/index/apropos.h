// --apropos (-k): the pages whose names or descriptions match, as man -k lists them. Each pattern is
// an extended regular expression matched without regard to case against any part of each of a page's
// names and of its description (a converted man page) or its title (any other page); a page matching
// any pattern is listed once:
//   name, other-name(section) - description     a converted man page
//   Title (Manual name)                         any other page
// sorted without regard to case.
#pragma once

#include <string>
#include <vector>

#include "index/search.h"

namespace oxindex {

struct AproposResult {
    std::vector<std::string> lines;  // UTF-8
    std::string error;               // a pattern that is not a regular expression
};

AproposResult apropos(Searcher& searcher, const std::vector<std::string>& manual_paths,
                      const std::vector<std::string>& patterns);

}  // namespace oxindex
