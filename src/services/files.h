// Thin wrappers over the DOS file functions the engine uses. Each fills the register block, calls
// dos_call and returns its result: bit 0 set means failure, and regs.ax then holds the error code.
#pragma once

#include <cstdint>

namespace orvex {
struct Engine;
}

namespace orvex::services {

constexpr uint8_t kAccessRead = 0;
constexpr uint8_t kAccessReadWrite = 2;
constexpr uint8_t kSeekStart = 0;
constexpr uint8_t kSeekEnd = 2;

// Opens the file named at `path` (an offset of a NUL-terminated text); the handle is in regs.ax.
uint16_t file_open(Engine& e, uint16_t path, uint8_t access);
uint16_t file_close(Engine& e, uint16_t handle);
// Moves to `offset` from the start or the end; the new position is regs.dx:regs.ax.
uint16_t file_seek(Engine& e, uint16_t handle, uint8_t mode, uint32_t offset);
// Reads up to `count` bytes into `buffer` (an offset); the count read is in regs.ax.
uint16_t file_read(Engine& e, uint16_t handle, uint16_t buffer, uint16_t count);

}  // namespace orvex::services
