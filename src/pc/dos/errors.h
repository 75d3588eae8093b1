// DOS error codes, and the C++ exception that carries one from deep inside a service to the int 21h
// dispatcher, which turns it into carry set and the code in AX as DOS returns it.
#pragma once

#include <cstdint>

namespace pc::dos {

namespace error {
constexpr uint16_t invalid_function = 0x01;
constexpr uint16_t file_not_found = 0x02;
constexpr uint16_t path_not_found = 0x03;
constexpr uint16_t too_many_open_files = 0x04;
constexpr uint16_t access_denied = 0x05;
constexpr uint16_t invalid_handle = 0x06;
constexpr uint16_t arena_destroyed = 0x07;
constexpr uint16_t insufficient_memory = 0x08;
constexpr uint16_t invalid_block = 0x09;
constexpr uint16_t bad_environment = 0x0A;
constexpr uint16_t invalid_access = 0x0C;
constexpr uint16_t invalid_data = 0x0D;
constexpr uint16_t invalid_drive = 0x0F;
constexpr uint16_t current_directory = 0x10;
constexpr uint16_t not_same_device = 0x11;
constexpr uint16_t no_more_files = 0x12;
constexpr uint16_t write_protected = 0x13;
constexpr uint16_t not_ready = 0x15;
constexpr uint16_t file_exists = 0x50;
constexpr uint16_t fail_on_int24 = 0x53;
}  // namespace error

struct DosError {
    uint16_t code;
};

}  // namespace pc::dos
