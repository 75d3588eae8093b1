// Encoded lines: the compression of page titles and text lines, both ways.
//
// encode_line finds the shortest encoding of a line under a given word dictionary (literal bytes,
// FFh escapes, 01h runs and the four word codes), deterministically, so that the same text and
// dictionary always give the same bytes. decode_line is the reader's decoder: every read is checked
// against the end of the record and the dictionary, unlike the engine's, which trusts its data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ox {

// Lookup structure over a dictionary for encode_line; build it once per manual.
class WordIndex {
public:
    explicit WordIndex(const std::vector<std::string>& words);

    struct Candidate {
        uint8_t number;  // 1..255
        bool capital;    // matches with 32 subtracted from the first character (codes 04h/05h)
        uint8_t length;
    };
    // Every dictionary word that the text at s[i..] starts with, in a fixed order.
    void matches(const std::string& s, size_t i, std::vector<Candidate>& out) const;

private:
    // A byte trie over the words and their capitalised forms; a node lists the words that end there.
    struct Node {
        std::vector<std::pair<uint8_t, uint32_t>> children;
        std::vector<Candidate> ends;
    };
    void insert(const std::string& form, Candidate c);
    std::vector<Node> nodes_;
};

// True for the bytes that must be escaped to stand for themselves.
constexpr bool needs_escape(uint8_t b) { return b <= 0x05 || b == 0xFF; }

// The shortest encoding of text, closing 00h included. A title (first_not_escape) never begins with
// the escape byte FFh, since that byte in its place would be read as the column-search marker.
// When savings is given (sized to the dictionary), the bytes each word's codes save over writing its
// text literally are added to savings[number - 1].
std::string encode_line(const std::string& text, const WordIndex& index, bool first_not_escape,
                        std::vector<long>* savings = nullptr);

// Decodes the line that starts at data[pos] and must end before data[end]. On success returns true,
// sets out to the decoded bytes and pos to just past the closing 00h. On failure returns false and sets
// error. Output beyond max_output bytes is a failure too.
bool decode_line(const uint8_t* data, size_t& pos, size_t end, const std::vector<std::string>& dictionary,
                 std::string& out, std::string& error, size_t max_output = 255);

}  // namespace ox
