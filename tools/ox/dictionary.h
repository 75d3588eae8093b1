// Choosing a manual's word dictionary.
//
// The writer calls choose_dictionary when the source states no dictionary. It scores every word of
// the text by the bytes that coding it as a word number would save, less what storing it in the
// header costs, and keeps the best up to 255 words within a byte budget for the header.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ox {

// texts: every title and text line of the manual, as code page 437 bytes. header_room: bytes the
// dictionary may take in the header (each word costs its length plus its NUL). The words come back in
// the order in which the header will store them.
std::vector<std::string> choose_dictionary(const std::vector<const std::string*>& texts, size_t header_room);

}  // namespace ox
