// The search service of the PC: full-text search over manual files, which a DOS program reaches
// through the multiplex interrupt the way it reaches any resident service (wire/search.h), and which
// the host provides (the index beside the manuals is a host file; docs/search.md).
//
// int 2Fh, AH = EDh:
//   AL = 00h  presence: AL = FFh when a service is installed (AL stays 00h otherwise, as for any
//             multiplex function nobody answers).
//   AL = 01h  search: DS:SI points at a SearchRequest. The hits replace those of the previous search.
//             Carry clear and AX = the number of hits (0 for none); carry set and AX = kErrorBadRequest
//             when the block names no words or more manuals than kMaxManuals.
//   AL = 02h  hit: BX = a hit number from 0, ES:DI = a HitRecord to fill. Carry clear; carry set and
//             AX = kErrorNoSuchHit when the last search gave fewer hits.
// Hits come best first: hits on a page's name or title before the others, each group by relevance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wire/search.h"

namespace pc {
class Machine;
}

namespace pc::search {

// A hit as the host's service gives it.
struct Hit {
    size_t manual = 0;
    uint16_t topic = 0;
    bool on_name = false;
    bool has_line = false;
    uint16_t line = 0;
    uint8_t column = 0, length = 0;
    std::string title;  // code page 437
    std::string text;
};

// What the host plugs in. `manuals` are host paths in the order of the request (an empty string for a
// path DOS cannot find); `words` is the request's text as the caller gave it.
class Service {
public:
    virtual ~Service() = default;
    virtual std::vector<Hit> search(const std::vector<std::string>& manuals, const std::string& words, size_t max_hits) = 0;
};

// Hooks int 2Fh in front of what it holds now and answers function EDh with `service`; other
// functions go on down the chain. Called once the PC is booted, before programs run.
void install(Machine& m, std::unique_ptr<Service> service);

}  // namespace pc::search
