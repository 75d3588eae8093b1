// Typed wrappers over the DOS file, directory and device functions the engine uses. Each works on a
// register record of its own and returns what DOS answered, so that nothing waits in the shared
// register block for its caller while an interrupt routine (the critical-error box, a pop-up's
// platform accesses) makes calls of its own in between. Failure is folded as dos_call folds it:
// carry set, or a critical error recorded during the call, whose code then is the error.
#pragma once

#include <cstdint>

#include "engine/services/dos.h"

namespace orvex::services {
struct Engine;
}

namespace orvex::services {

constexpr uint8_t kAccessRead = 0;
constexpr uint8_t kAccessReadWrite = 2;
constexpr uint8_t kSeekStart = 0;
constexpr uint8_t kSeekEnd = 2;

// Each returns the DosResult of services/dos.h.
// Opens the file named at `path` (an offset of a NUL-terminated text); value is the handle.
DosResult file_open(Engine& e, uint16_t path, uint8_t access);
DosResult file_close(Engine& e, uint16_t handle);
// Creates (or truncates) the file named at `path` with `attributes`; value is the handle.
DosResult file_create(Engine& e, uint16_t path, uint16_t attributes);
// Moves to `offset` from the start or the end; position() is the new position.
DosResult file_seek(Engine& e, uint16_t handle, uint8_t mode, uint32_t offset);
// Reads up to `count` bytes into `buffer` (an offset); value is the count read.
DosResult file_read(Engine& e, uint16_t handle, uint16_t buffer, uint16_t count);
// Writes `count` bytes from `buffer`; value is the count written.
DosResult file_write(Engine& e, uint16_t handle, uint16_t buffer, uint16_t count);
// IOCTL 07h: whether the device or file on `handle` is ready for output (not failed).
DosResult output_status(Engine& e, uint16_t handle);

// DOS 19h: the current drive, 0 for A.
uint8_t current_drive(Engine& e);
// DOS 47h: the current directory of `drive` (1 for A) into the 64-byte buffer at `buffer`.
DosResult current_directory(Engine& e, uint8_t drive, uint16_t buffer);
// DOS 1Ah with the data segment: the disk transfer area at `dta`.
void set_data_dta(Engine& e, uint16_t dta);
// DOS 4Eh and 4Fh: the first and next file matching `pattern` (an offset) with `attributes`; the
// name is in the disk transfer area; failed when none is left.
DosResult find_first(Engine& e, uint16_t pattern, uint16_t attributes);
DosResult find_next(Engine& e);

}  // namespace orvex::services
