// Word scoring for the dictionary: a word is a maximal run of letters and digits. A capitalised
// occurrence of a lower-case word is coded with 04h/05h at no extra cost, so both forms count for one
// entry stored with a lower-case first letter; a word seen only capitalised is stored as it stands.
#include "ox/dictionary.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "ox/manual.h"

namespace ox {

namespace {

bool is_word_byte(uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= 0x80 && b <= 0xA5);
}

struct Score {
    long saving = 0;  // bytes saved in the text, before the header cost
    bool seen_lower = false;
};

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
            const size_t len = j - i;
            if (len >= 2 && len <= 255) {
                std::string key = s.substr(i, len);
                bool capital = key[0] >= 'A' && key[0] <= 'Z';
                if (capital) key[0] = char(key[0] + 32);
                Score& sc = scores[key];
                sc.saving += long(len) - 2 + (j < s.size() && s[j] == ' ' ? 1 : 0);
                if (!capital) sc.seen_lower = true;
            }
            i = j;
        }
    }
    struct Entry {
        std::string word;
        long net;
    };
    std::vector<Entry> entries;
    for (auto& [key, sc] : scores) {
        long net = sc.saving - long(key.size() + 1);
        if (net <= 0) continue;
        std::string word = key;
        if (!sc.seen_lower) word[0] = char(word[0] - 32);
        entries.push_back({std::move(word), net});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.net != b.net ? a.net > b.net : a.word < b.word;
    });
    std::vector<std::string> words;
    size_t used = 0;
    for (const Entry& e : entries) {
        if (words.size() == kMaxDictionaryWords) break;
        if (used + e.word.size() + 1 > header_room) continue;
        used += e.word.size() + 1;
        words.push_back(e.word);
    }
    return words;
}

}  // namespace ox
