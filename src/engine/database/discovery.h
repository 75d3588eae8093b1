// The search for hypertext databases: the current directory, then HELPPATH, then PATH when neither
// gave a manual. Each valid file becomes an entry of manual_list with the sizes the loader needs.
#pragma once

#include <cstdint>

namespace orvex::database {
struct Engine;
}

namespace orvex::database {

// Searches and returns manual_count. Called once at start-up, after option parsing.
uint16_t find_databases(Engine& e);

// Appends the new manuals of the directory named at `directory` (an offset in the data segment; the
// name ends with a backslash). Quietly stops when the list is full or memory runs out.
void scan_directory(Engine& e, uint16_t directory);

// Tests the file at `path` (an offset of a buffer with room for ".OX" more), trying the path as it
// stands and then with ".OX" appended, which the buffer keeps. Returns 1 for a database: manual_name
// then holds its name and discovery.probe_header_size / probe_page_size its sizes. Returns 0 otherwise.
uint16_t probe_database(Engine& e, uint16_t path);

// The longest page record: the largest distance between consecutive entries of the topic table at
// `table` (an offset, topic_count 32-bit entries), the last one measured to the end of the file.
uint16_t largest_page(Engine& e, uint16_t topic_count, uint16_t table, uint32_t file_size);

// Appends an entry with copies of `name` and `path` (offsets of NUL-terminated texts). Returns 1, or 0
// when the list is full or memory ran out.
uint16_t add_manual(Engine& e, uint16_t name, uint16_t path, uint16_t page_size, uint16_t header_size);

// The largest header size + page size over manual_list (16-bit, wrapping); 0 for an empty list.
uint16_t largest_manual_need(Engine& e);

}  // namespace orvex::database
