// What a word is to the search: the one rule that the index, the search by reading a manual and the
// engine's marks of matches in a page all follow, so that they agree on what matches.
//
// A word is a run of letters, digits and underscores of code page 437; every other byte separates
// words. Words are compared folded: ASCII letters in lower case, the accented letters of code page
// 437 as their plain letter. A query word matches every word that begins with it ("compress" finds
// "compressed").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wire::search {

// The folded form of a code page 437 byte that belongs to words, or 0 for a byte that separates them.
constexpr char fold(uint8_t b) {
    if (b >= 'a' && b <= 'z') return char(b);
    if (b >= 'A' && b <= 'Z') return char(b - 'A' + 'a');
    if ((b >= '0' && b <= '9') || b == '_') return char(b);
    // 80h-A5h and E1h: the accented letters and sharp s, in code page 437's order.
    // 9Bh-9Fh are currency signs and the florin, not letters ('-').
    constexpr const char kAccented[] = "cueaaaaceeeiiiaaeaaooouuyou-----aiounn";
    static_assert(sizeof kAccented - 1 == 0xA5 - 0x80 + 1);
    if (b >= 0x80 && b <= 0xA5) return kAccented[b - 0x80] == '-' ? char(0) : kAccented[b - 0x80];
    if (b == 0xE1) return 's';
    return 0;
}

// The folded words of a code page 437 text, in order.
inline std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> out;
    std::string w;
    for (char c : text) {
        const char f = fold(uint8_t(c));
        if (f) {
            w += f;
        } else if (!w.empty()) {
            out.push_back(std::move(w));
            w.clear();
        }
    }
    if (!w.empty()) out.push_back(std::move(w));
    return out;
}

}  // namespace wire::search
