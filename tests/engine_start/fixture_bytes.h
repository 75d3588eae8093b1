// Byte surgery on compiled fixture databases, for the cases the compiler's source form does not state
// directly: another leading text (with the topic table moved along), a changed format byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orvex::test {

// Where the parts of a well-formed compiled database stand.
struct FixtureLayout {
    size_t format = 0;  // offset of the format byte
    size_t name = 0, setup = 0, dictionary_size = 0, topic_count = 0, table = 0, end = 0;
    size_t topics = 0;
};

inline FixtureLayout layout_of(const std::vector<uint8_t>& b) {
    FixtureLayout l;
    size_t at = 0;
    while (b[at] != 0x1A) ++at;
    l.format = at + 1;
    l.name = l.format + 1;
    at = l.name;
    while (b[at]) ++at;
    l.setup = at + 1;
    l.dictionary_size = l.setup + 20;
    at = l.dictionary_size + 1;
    for (int w = 0; w < b[l.dictionary_size]; ++w) {
        while (b[at]) ++at;
        ++at;
    }
    l.topic_count = at;
    const bool wide = b[l.format] == 0xFC;
    l.topics = wide ? b[at] | b[at + 1] << 8 : b[at];
    l.table = at + (wide ? 2 : 1);
    l.end = l.table + 4 * l.topics;
    return l;
}

// The database with everything before its format byte replaced by `prefix`; the topic offsets move
// by the change in length.
inline std::vector<uint8_t> with_prefix(const std::vector<uint8_t>& b, const std::string& prefix) {
    const FixtureLayout l = layout_of(b);
    std::vector<uint8_t> out(prefix.begin(), prefix.end());
    out.insert(out.end(), b.begin() + long(l.format), b.end());
    const int64_t delta = int64_t(prefix.size()) - int64_t(l.format);
    const size_t table = l.table + size_t(int64_t(0) + delta);
    for (size_t t = 0; t < l.topics; ++t) {
        uint8_t* p = out.data() + table + 4 * t;
        uint32_t v = uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
        v = uint32_t(int64_t(v) + delta);
        for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (8 * k));
    }
    return out;
}

}  // namespace orvex::test
