// Shortest-encoding search and checked decoding of encoded lines.
#include "ox/line_codec.h"

#include "ox/manual.h"

namespace ox {

namespace {

// Turns lines into their coded form and back. WordIndex holds the dictionary as a byte trie, and
// encode_line asks it at each position which words start there, working from the end of the line
// to find the cheapest choice and then from the start to write it out. decode_line needs only the
// word list, whose order must be the one the index was built from, since codes refer to words by
// number.
constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kCapitalShift = 32;
constexpr size_t kMaxRun = 255;

}  // namespace

// Node 0 is the root and never anyone's child, so index 0 can mean "no child" in insert and
// matches.
WordIndex::WordIndex(const std::vector<std::string>& words) : nodes_(1) {
    for (size_t k = 0; k < words.size() && k < kMaxDictionaryWords; ++k) {
        const std::string& w = words[k];
        // A skipped word still uses up its number, which keeps the numbers in step with the
        // dictionary that decode_line reads.
        if (w.empty() || w.size() > 255) continue;
        insert(w, {uint8_t(k + 1), false, uint8_t(w.size())});
        std::string capital = w;
        // The shift is plain subtraction with no test for a letter, exactly as decode_line applies
        // it, so both sides agree on any first byte.
        capital[0] = char(uint8_t(capital[0]) - kCapitalShift);
        insert(capital, {uint8_t(k + 1), true, uint8_t(w.size())});
    }
}

void WordIndex::insert(const std::string& form, Candidate c) {
    uint32_t n = 0;
    for (char ch : form) {
        const uint8_t b = uint8_t(ch);
        uint32_t child = 0;
        for (auto& [key, index] : nodes_[n].children)
            if (key == b) child = index;
        if (!child) {
            child = uint32_t(nodes_.size());
            nodes_[n].children.push_back({b, child});
            // This may move the whole vector, which is why nodes are linked by index and not by
            // pointer.
            nodes_.emplace_back();
        }
        n = child;
    }
    nodes_[n].ends.push_back(c);
}

void WordIndex::matches(const std::string& s, size_t i, std::vector<Candidate>& out) const {
    out.clear();
    uint32_t n = 0;
    for (size_t j = i; j < s.size(); ++j) {
        const uint8_t b = uint8_t(s[j]);
        uint32_t child = 0;
        for (const auto& [key, index] : nodes_[n].children)
            if (key == b) {
                child = index;
                break;
            }
        if (!child) break;
        n = child;
        // Words are collected on the way down, so shorter matches come before longer ones.
        out.insert(out.end(), nodes_[n].ends.begin(), nodes_[n].ends.end());
    }
}

// best[i] holds the lowest cost of coding s from i to the end, with the first step that reaches
// it. With "the" as word 1, "the the" costs 3 at position 4 (02h, 01h and the closing 00h) and 5
// at position 0, where 03h also covers the blank; as literals it would take 8.
std::string encode_line(const std::string& s, const WordIndex& index, bool first_not_escape,
                        std::vector<long>* savings) {
    const size_t n = s.size();
    // Choice at each position: kind and how many text bytes it covers.
    enum Kind : uint8_t { kLiteral, kRun, kWord };
    struct Step {
        uint32_t cost;
        Kind kind;
        uint16_t span;
        uint8_t code;
        uint8_t word;
    };
    std::vector<Step> best(n + 1);
    // The empty rest of the line costs one byte, the closing 00h.
    best[n] = {1, kLiteral, 0, 0, 0};
    std::vector<WordIndex::Candidate> cands;
    for (size_t i = n; i-- > 0;) {
        const uint8_t b = uint8_t(s[i]);
        // At the start of a title an escaped byte takes 3 bytes, as a run of one, in place of the
        // 2 of an escape.
        uint32_t literal = needs_escape(b) ? (i == 0 && first_not_escape ? 3 : 2) : 1;
        Step pick{literal + best[i + 1].cost, kLiteral, 1, 0, 0};
        size_t run = 1;
        while (i + run < n && run < kMaxRun && s[i + run] == s[i]) ++run;
        // Shorter runs are tried too, since the last equal byte may begin a dictionary word. A run
        // costs 3 bytes, so for plain bytes it first gains at four.
        for (size_t k = 2; k <= run; ++k) {
            uint32_t c = 3 + best[i + k].cost;
            // Strictly less: on a tie the earlier choice stays, literal before run before word,
            // which keeps the output the same from run to run.
            if (c < pick.cost) pick = {c, kRun, uint16_t(k), kCodeRun, 0};
        }
        index.matches(s, i, cands);
        for (const auto& m : cands) {
            size_t j = i + m.length;
            uint32_t c = 2 + best[j].cost;
            if (c < pick.cost) pick = {c, kWord, m.length, m.capital ? kCodeCapWord : kCodeWord, m.number};
            // The code that includes the blank costs the same 2 bytes and covers one more byte of
            // text.
            if (j < n && uint8_t(s[j]) == kSpace) {
                c = 2 + best[j + 1].cost;
                if (c < pick.cost)
                    pick = {c, kWord, uint16_t(m.length + 1), m.capital ? kCodeCapWordSpace : kCodeWordSpace,
                            m.number};
            }
        }
        best[i] = pick;
    }
    std::string out;
    out.reserve(best[0].cost);
    for (size_t i = 0; i < n;) {
        const Step& st = best[i];
        const uint8_t b = uint8_t(s[i]);
        switch (st.kind) {
        case kLiteral:
            if (!needs_escape(b)) {
                out.push_back(char(b));
            } else if (i == 0 && first_not_escape) {
                out += {char(kCodeRun), char(1), char(b)};
            } else {
                out += {char(kCodeEscape), char(b)};
            }
            break;
        case kRun: out += {char(kCodeRun), char(st.span), char(b)}; break;
        case kWord:
            out += {char(st.code), char(st.word)};
            // The span includes a covered blank, so "the " in one code adds 4 - 2 = 2.
            if (savings) (*savings)[st.word - 1] += long(st.span) - 2;
            break;
        }
        i += st.span;
    }
    out.push_back(char(kCodeEnd));
    return out;
}

bool decode_line(const uint8_t* data, size_t& pos, size_t end, const std::vector<std::string>& dictionary,
                 std::string& out, std::string& error, size_t max_output) {
    out.clear();
    size_t p = pos;
    // Called before each read; pos is set only at the end, so a failed decode leaves the caller's
    // position where it was.
    auto need = [&](size_t count) {
        if (p + count > end) {
            error = "a line runs past the end of its page record";
            return false;
        }
        return true;
    };
    for (;;) {
        if (!need(1)) return false;
        const uint8_t b = data[p++];
        if (b == kCodeEnd) break;
        if (b == kCodeEscape) {
            if (!need(1)) return false;
            out.push_back(char(data[p++]));
        } else if (b > kCodeCapWordSpace) {
            out.push_back(char(b));
        } else if (b == kCodeRun) {
            if (!need(2)) return false;
            out.append(data[p], char(data[p + 1]));
            p += 2;
        } else {
            if (!need(1)) return false;
            const uint8_t k = data[p++];
            // Word numbers start at 1, so 0 is invalid and word k sits at k - 1.
            if (k == 0 || k > dictionary.size()) {
                error = "a line uses word " + std::to_string(k) + " but the dictionary has " +
                        std::to_string(dictionary.size()) + " words";
                return false;
            }
            std::string w = dictionary[k - 1];
            if (b == kCodeCapWord || b == kCodeCapWordSpace) {
                if (w.empty()) {
                    error = "a line capitalises an empty dictionary word";
                    return false;
                }
                w[0] = char(uint8_t(w[0]) - kCapitalShift);
            }
            out += w;
            if (b == kCodeWordSpace || b == kCodeCapWordSpace) out.push_back(char(kSpace));
        }
        // Checked after each code, so out can pass the limit by one code's output before the line
        // is refused.
        if (out.size() > max_output) {
            error = "a line decodes to more than " + std::to_string(max_output) + " characters";
            return false;
        }
    }
    pos = p;
    return true;
}

}  // namespace ox
