// Helpers shared by the .OX tool tests: compiling fixtures and cutting page records out of a database.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ox/compiler.h"

namespace ox_test {

using Bytes = std::vector<uint8_t>;

// Compiles source and fails the test (showing the messages) when no database comes out.
inline Bytes compile_ok(const std::string& source) {
    ox::CompileResult r = ox::compile_source(source);
    EXPECT_TRUE(r.ok()) << r.messages();
    return r.bytes;
}

// A manual with the three required topics around the given extra source (appended after them).
inline std::string with_required(const std::string& main_menu_body, const std::string& more = "") {
    return "@name Test\n"
           "@topic title Title\n"
           "@topic index Index\n {MAIN|main}\n"
           "@topic main Main Menu\n" +
           main_menu_body + more;
}

struct Layout {
    bool wide = false;
    size_t header_size = 0;
    std::vector<uint32_t> offsets;
};

// Walks the header the way the format lays it out (no checks: the input is a compiler output).
inline Layout layout_of(const Bytes& b) {
    Layout l;
    size_t p = 0;
    while (b[p] != 0x1A) ++p;
    l.wide = b[++p] == 0xFC;
    ++p;
    while (b[p] != 0) ++p;
    p += 1 + 20;
    size_t words = b[p++];
    while (words--) {
        while (b[p] != 0) ++p;
        ++p;
    }
    size_t topics = b[p++];
    if (l.wide) topics |= size_t(b[p++]) << 8;
    for (size_t t = 0; t < topics; ++t, p += 4)
        l.offsets.push_back(uint32_t(b[p]) | uint32_t(b[p + 1]) << 8 | uint32_t(b[p + 2]) << 16 | uint32_t(b[p + 3]) << 24);
    l.header_size = p;
    return l;
}

inline Bytes record(const Bytes& b, size_t topic) {
    Layout l = layout_of(b);
    size_t end = topic + 1 < l.offsets.size() ? l.offsets[topic + 1] : b.size();
    return Bytes(b.begin() + l.offsets[topic], b.begin() + end);
}

}  // namespace ox_test
