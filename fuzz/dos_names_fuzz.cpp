// The 8.3 names DOS shows host files under: the input is one host directory, its names separated by
// newlines (any bytes but NUL and '/', as a Linux file name may hold). The generator must give every
// name a valid DOS name of its own, keep exact names with the host name that holds them, and give the
// same names as the plain generator that tries ~1, ~2, ... against every name taken so far (kept here
// as the reference; it is quadratic, so only directories of up to kReferenceNames are compared).
#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "harness.h"
#include "pc/dos/names.h"

namespace {

using pc::dos::DirEntry;

constexpr size_t kMostNames = 4000;
constexpr size_t kReferenceNames = 400;

int rank(const std::string& host, const std::string& exact) {
    if (host == exact) return 0;
    if (host == pc::dos::lower_ascii(exact)) return 1;
    return 2;
}

// The generator the linear one must agree with, written as directly as the naming rule reads.
std::vector<std::string> reference_names(const std::vector<std::string>& hosts) {
    std::vector<std::string> out(hosts.size());
    std::set<std::string> taken;
    for (int want = 0; want <= 2; ++want)
        for (size_t i = 0; i < hosts.size(); ++i) {
            auto exact = pc::dos::exact_name(hosts[i]);
            if (exact && rank(hosts[i], *exact) == want && taken.insert(*exact).second) out[i] = *exact;
        }
    for (size_t i = 0; i < hosts.size(); ++i) {
        if (!out[i].empty()) continue;
        std::string s = hosts[i];
        s.erase(0, s.find_first_not_of('.'));
        size_t dot = s.rfind('.');
        std::string base_in = s.substr(0, dot), ext_in = dot == std::string::npos ? "" : s.substr(dot + 1);
        auto clean = [](const std::string& in, size_t max) {
            std::string r;
            for (unsigned char c : in) {
                if (r.size() == max) break;
                if (c == ' ' || c == '.') continue;
                std::string one(1, char(c));
                bool ok = c < 0x80 && pc::dos::canonical_name(one, false).has_value();
                r.push_back(ok ? pc::dos::upper_ascii(one)[0] : '_');
            }
            return r;
        };
        std::string base = clean(base_in, 8), ext = clean(ext_in, 3);
        if (base.empty()) base = "_";
        for (int n = 1; n < 1'000'000; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string name = base.substr(0, 8 - tail.size()) + tail + (ext.empty() ? "" : "." + ext);
            if (taken.insert(name).second) {
                out[i] = name;
                break;
            }
        }
    }
    return out;
}

}  // namespace

FUZZ_HARNESS(dos_names) {
    std::set<std::string> unique;
    std::string name;
    for (size_t i = 0; i <= size && unique.size() < kMostNames; ++i) {
        const char c = i < size ? char(data[i]) : '\n';
        if (c == '\n') {
            if (!name.empty() && name != "." && name != "..") unique.insert(name);
            name.clear();
        } else if (c != '\0' && c != '/') {
            name.push_back(c);
        }
    }
    std::vector<DirEntry> entries;
    for (const auto& h : unique) entries.push_back(DirEntry{h, {}, false});  // sorted, as DOS lists them
    pc::dos::assign_dos_names(entries);

    std::unordered_map<std::string, size_t> holder_of;
    std::set<std::string> seen;
    for (size_t i = 0; i < entries.size(); ++i) {
        const DirEntry& e = entries[i];
        fuzz_require(!e.dos_name.empty(), "no DOS name for host name " + e.host_name);
        fuzz_require(pc::dos::canonical_name(e.dos_name, false) == e.dos_name,
                     "DOS name " + e.dos_name + " is not a valid 8.3 name");
        fuzz_require(seen.insert(e.dos_name).second, "DOS name " + e.dos_name + " given twice");
        auto exact = pc::dos::exact_name(e.host_name);
        if (exact) {
            auto [it, fresh] = holder_of.try_emplace(*exact, i);
            if (!fresh && rank(e.host_name, *exact) < rank(entries[it->second].host_name, *exact)) it->second = i;
        }
        if (!exact || e.dos_name != *exact)
            fuzz_require(pc::dos::alias_shaped(e.dos_name), "DOS name " + e.dos_name + " of " + e.host_name +
                                                                 " is neither its exact name nor an alias");
    }
    for (const auto& [exact, i] : holder_of)
        fuzz_require(entries[i].dos_name == exact, "exact name " + exact + " not kept by " + entries[i].host_name);

    if (entries.size() <= kReferenceNames) {
        std::vector<std::string> hosts;
        for (const auto& e : entries) hosts.push_back(e.host_name);
        const std::vector<std::string> expected = reference_names(hosts);
        for (size_t i = 0; i < entries.size(); ++i)
            fuzz_require(entries[i].dos_name == expected[i], "alias of " + entries[i].host_name + " is " +
                                                                 entries[i].dos_name + ", the plain generator gives " +
                                                                 expected[i]);
    }
    return 0;
}
