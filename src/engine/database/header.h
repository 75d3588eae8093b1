// Reading the coded header of a database file from the bytes that were read of it: the end mark, the
// format byte, the manual name, the setup record, the dictionary, the topic table and the page mark
// after it. Shared by open_database and probe_database, so both judge a file the same way.
#pragma once

#include <cstdint>

namespace orvex::database {

struct HeaderLayout {
    enum class Status : uint8_t {
        ok,
        bad_format,     // the byte after the end mark is not 251-253
        bad_page_mark,  // the byte after the topic table is neither FFh nor FEh
        truncated,      // the header runs past the bytes that were read
        name_too_long,  // no NUL within the 50 bytes of a manual name
        too_few_topics, // fewer than the title page, the index and the Main Menu
    };
    Status status = Status::truncated;
    uint8_t format = 0;
    uint8_t wide = 0;
    uint16_t name = 0;   // offsets from the start of the file
    uint16_t setup = 0;
    uint16_t dictionary_size = 0;
    uint16_t words[256] = {};  // words[1..D]
    uint16_t topic_count = 0;
    uint16_t topic_table = 0;
    uint16_t end = 0;  // the byte after the topic table: the header size
};

// Reads the header from the first `count` bytes of a file at `bytes`; never looks past them.
HeaderLayout read_header(const uint8_t* bytes, uint16_t count);

// The first topic of the header `h` (read from `bytes`, status ok) whose page record cannot lie in a
// file of `file_size` bytes: its offset goes back from the topic before it or past the end of the
// file. topic_count when every one lies in the file.
uint16_t first_topic_outside(const uint8_t* bytes, const HeaderLayout& h, uint32_t file_size);

// The byte offset of topic t's page record in the table of `h`.
uint32_t topic_offset(const uint8_t* bytes, const HeaderLayout& h, uint16_t t);

}  // namespace orvex::database
