// Reading a .OX database into a Manual, refusing damaged files with a message.
//
// This reader is written from the file format alone and trusts nothing: every count, offset and word
// number is checked against the file before it is used, so a truncated or corrupted file gives an
// error and never a read outside the data. Where the engine is lenient (no end mark within 513 bytes,
// a format byte of 253) the reader accepts what the engine accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ox/manual.h"

namespace ox {

struct ReadResult {
    bool ok = false;
    Manual manual;       // dictionary and format are always set
    std::string error;   // why the file was refused
    std::vector<std::string> notes;  // things the source form cannot carry (bytes ignored)
};

ReadResult read_database(const uint8_t* data, size_t size);
// As above, but only the pages of `topics` are read into the Manual (every other topic is left
// empty, and its damage goes unnoticed); for reading a few pages of a large file.
ReadResult read_database(const uint8_t* data, size_t size, const std::vector<size_t>* topics);
inline ReadResult read_database(const std::vector<uint8_t>& bytes) { return read_database(bytes.data(), bytes.size()); }

}  // namespace ox
