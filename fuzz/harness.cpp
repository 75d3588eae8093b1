// The contracts a campaign lets pass (see harness.h).
#include "harness.h"

#include <set>
#include <vector>

namespace fuzz {

// The texts are parsed on the first call and kept, so later changes to the environment have no
// effect. A text matches anywhere in the message.
bool known(const std::string& what) {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> v;
        const char* env = std::getenv("ORVEX_FUZZ_KNOWN");
        std::string s = env ? env : "";
        for (size_t at = 0; at <= s.size();) {
            const size_t bar = s.find('|', at);
            const std::string t = s.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
            // Empty pieces, as in "a||b" or an unset variable, are dropped: an empty text is found
            // in every message and would let all contracts pass.
            if (!t.empty()) v.push_back(t);
            if (bar == std::string::npos) break;
            at = bar + 1;
        }
        return v;
    }();
    static std::set<std::string> reported;
    for (const std::string& t : texts) {
        if (what.find(t) == std::string::npos) continue;
        if (reported.insert(t).second) std::fprintf(stderr, "known fuzz contract broken (let pass): %s\n", what.c_str());
        return true;
    }
    return false;
}

}  // namespace fuzz
