// Opening a manual of manual_list (reading and checking its header, making its stored colours and
// options current) and reading a topic's page record into the page buffer.
#pragma once

#include <cstdint>

namespace orvex::database {
struct Engine;
}

namespace orvex::database {

constexpr int16_t kOpenFileError = -1;
constexpr int16_t kOpenNoMemory = -2;

// Opens manual k. Returns the DOS handle (positive), -1 for a file or format error (a format error is
// reported on the screen), -2 when the buffers cannot be allocated. The result is also stored in
// database_handle; a failure leaves current_manual and any file open before untouched and closes the
// file it opened.
int16_t open_database(Engine& e, uint16_t k);

// Reads the page record of topic t into page_buffer and checks its kind byte. Returns 1, or 0 when t
// is outside the topic table (nothing is read), the seek or read fails, or the record is not a page
// (then the format message is printed and a key awaited).
uint16_t load_page(Engine& e, int16_t t);

// The offset of topic t's page record, from the topic table in header_buffer.
uint32_t topic_offset(Engine& e, uint16_t t);

}  // namespace orvex::database
