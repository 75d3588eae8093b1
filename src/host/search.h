// The host's side of search: the PC's search service answered from the index beside the manuals
// (tools/index), and --apropos (-k), which needs no PC at all.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/options.h"
#include "pc/search/service.h"

namespace oxindex {
class Searcher;
}

namespace host {

// pc::search::Service over oxindex::Searcher: the indexes it opens and the manuals it reads stay open
// for the life of the machine, so a second search in a run costs only its query.
class IndexSearch : public pc::search::Service {
public:
    IndexSearch();
    ~IndexSearch() override;
    std::vector<pc::search::Hit> search(const std::vector<std::string>& manuals, const std::string& words,
                                        size_t max_hits) override;

private:
    std::unique_ptr<oxindex::Searcher> searcher_;
};

// The manual files a host-side command searches: the current directory, then each directory of
// `helppath` (host directories separated by ':'), every *.OX in each, each file once.
std::vector<std::string> manual_files(const std::string& cwd, const std::string& helppath);

// orvex --apropos WORD...: the matching pages, one a line on `out`. Returns 0 when something matched,
// 1 when nothing did, 2 for a pattern that is not a regular expression (said on `err`).
int run_apropos(const std::vector<std::string>& patterns, const std::vector<std::string>& manuals, std::ostream& out,
                std::ostream& err);

}  // namespace host
