// Word scoring for the dictionary. Candidates are words, maximal runs of letters and digits. A
// capitalised occurrence of a lower-case word is coded with 04h/05h at no extra cost, so both forms
// count for one entry stored with a lower-case first letter; a word seen only capitalised is stored as
// it stands. The first choice goes by estimated savings; one pass then encodes the text for real,
// drops words that do not pay for their header bytes and takes the next candidates in their place.
#include "ox/dictionary.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "ox/line_codec.h"
#include "ox/manual.h"

namespace ox {

namespace {

constexpr int kRefinePasses = 1;

bool is_word_byte(uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= 0x80 && b <= 0xA5);
}

struct Score {
    long saving = 0;  // estimated bytes saved in the text, before the header cost
    bool seen_lower = false;
};

void count(std::unordered_map<std::string, Score>& scores, const std::string& s, size_t i, size_t j) {
    const size_t len = j - i;
    if (len < 2 || len > 255) return;
    std::string key = s.substr(i, len);
    const bool capital = key[0] >= 'A' && key[0] <= 'Z';
    if (capital) key[0] = char(key[0] + 32);
    Score& sc = scores[key];
    sc.saving += long(len) - 2 + (j < s.size() && s[j] == ' ' ? 1 : 0);
    if (!capital) sc.seen_lower = true;
}

}  // namespace

std::vector<std::string> choose_dictionary(const std::vector<const std::string*>& texts, size_t header_room) {
    std::unordered_map<std::string, Score> scores;
    for (const std::string* t : texts) {
        const std::string& s = *t;
        size_t i = 0;
        while (i < s.size()) {
            if (!is_word_byte(uint8_t(s[i]))) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < s.size() && is_word_byte(uint8_t(s[j]))) ++j;
            count(scores, s, i, j);
            i = j;
        }
    }
    struct Entry {
        std::string word;
        long net;
    };
    std::vector<Entry> ranked;
    for (auto& [key, sc] : scores) {
        long net = sc.saving - long(key.size() + 1);
        if (net <= 0) continue;
        std::string word = key;
        if (!sc.seen_lower) word[0] = char(word[0] - 32);
        ranked.push_back({std::move(word), net});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Entry& a, const Entry& b) {
        return a.net != b.net ? a.net > b.net : a.word < b.word;
    });

    std::vector<std::string> words;
    std::unordered_set<std::string> rejected;
    size_t next = 0;  // candidates before this were taken or rejected
    size_t used = 0;
    auto fill = [&] {
        for (; next < ranked.size() && words.size() < kMaxDictionaryWords; ++next) {
            const std::string& w = ranked[next].word;
            if (rejected.count(w) || used + w.size() + 1 > header_room) continue;
            used += w.size() + 1;
            words.push_back(w);
        }
    };
    fill();
    for (int pass = 0; pass < kRefinePasses && !words.empty(); ++pass) {
        const WordIndex index(words);
        std::vector<long> savings(words.size(), 0);
        for (const std::string* t : texts) encode_line(*t, index, false, &savings);
        std::vector<std::string> kept;
        used = 0;
        for (size_t k = 0; k < words.size(); ++k) {
            if (savings[k] > long(words[k].size() + 1)) {
                kept.push_back(words[k]);
                used += words[k].size() + 1;
            } else {
                rejected.insert(words[k]);
            }
        }
        if (kept.size() == words.size()) break;
        words = std::move(kept);
        fill();
    }
    return words;
}

}  // namespace ox
