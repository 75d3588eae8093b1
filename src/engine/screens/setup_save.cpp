// save_setup: the setup record built in setup_work and written into the database file.
#include "engine/screens/setup_save.h"

#include <algorithm>
#include <cstring>

#include "engine/services/dos.h"
#include "engine/screens/screens_engine.h"
#include "engine/services/files.h"

namespace orvex::screens {

namespace {

constexpr uint16_t kMonoSet = 0, kColourSet = 8, kOptionFlags = 16, kPrinterFilter = 17, kManualFlags = 18,
                   kSpare = 19;
static_assert(kSetupBytes == database::kSetupRecordSize);

constexpr int kRestoreAttempts = 3;  // writes of the old record after a save that did not arrive whole

// Writes `count` bytes from `buffer` through `handle`; true when DOS took all of them. DOS may take
// fewer than asked without an error (a full disk, a device that stops short): the rest is written on
// until it is all there, an error, or a write that takes nothing. A write of 0 bytes is never made,
// since to DOS that means "cut the file here".
bool write_all(Engine& e, uint16_t handle, uint16_t buffer, uint16_t count) {
    while (count) {
        const services::DosResult w = services::file_write(e, handle, buffer, count);
        if (w.failed || w.value == 0 || w.value > count) return false;
        buffer = uint16_t(buffer + w.value);
        count = uint16_t(count - w.value);
    }
    return true;
}

bool read_all(Engine& e, uint16_t handle, uint16_t buffer, uint16_t count) {
    const services::DosResult r = services::file_read(e, handle, buffer, count);
    return !r.failed && r.value == count;
}

// The record the file holds now at setup_offset into setup_check.
bool read_record(Engine& e, uint16_t handle) {
    const database::DatabaseState& db = e.g.database.db;
    return !services::file_seek(e, handle, services::kSeekStart, db.setup_offset).failed &&
           read_all(e, handle, e.offset_of(e.g.screens.setup_check), kSetupBytes);
}

bool write_record(Engine& e, uint16_t handle, uint16_t record) {
    const database::DatabaseState& db = e.g.database.db;
    return !services::file_seek(e, handle, services::kSeekStart, db.setup_offset).failed &&
           write_all(e, handle, record, kSetupBytes);
}

// True when the file behind `handle` is still the one that was opened: the same size, and its header
// (the setup record included) byte for byte the one in header_buffer. A file replaced, cut short or
// compiled anew since is not written to: its record, if it has one, may lie elsewhere. The header is
// compared through setup_check, a record's length at a time.
bool same_file(Engine& e, uint16_t handle) {
    const database::DatabaseState& db = e.g.database.db;
    const services::DosResult end = services::file_seek(e, handle, services::kSeekEnd, 0);
    if (end.failed || end.position() != db.file_size) return false;
    if (services::file_seek(e, handle, services::kSeekStart, 0).failed) return false;
    const uint8_t* header = e.at(db.header_buffer);
    for (uint16_t at = 0; at < db.header_size; at = uint16_t(at + kSetupBytes)) {
        const uint16_t n = uint16_t(std::min<int>(kSetupBytes, db.header_size - at));
        if (!read_all(e, handle, e.offset_of(e.g.screens.setup_check), n)) return false;
        if (std::memcmp(e.g.screens.setup_check, header + at, n) != 0) return false;
    }
    return true;
}

// Puts setup_work in place of the record the file holds (the one in header_buffer, as same_file
// found). Returns 0 when the new record is there, -1 when the old one is. When the new record did not
// arrive whole, the old one is written back, again after each attempt that did not arrive, as long as
// the device answers, so that the file is left with one record or the other, never a mixture.
int16_t replace_record(Engine& e, uint16_t handle) {
    const database::DatabaseState& db = e.g.database.db;
    const uint8_t* work = e.g.screens.setup_work;
    const uint16_t old_record = uint16_t(db.header_buffer + db.setup_offset);
    const uint8_t* old_bytes = e.at(old_record);
    write_record(e, handle, e.offset_of(e.g.screens.setup_work));
    if (read_record(e, handle) && std::memcmp(e.g.screens.setup_check, work, kSetupBytes) == 0) return 0;
    for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
        write_record(e, handle, old_record);
        if (!read_record(e, handle)) continue;
        if (std::memcmp(e.g.screens.setup_check, old_bytes, kSetupBytes) == 0) return -1;
        // The write back went nowhere, but the new record is there after all: the save holds.
        if (std::memcmp(e.g.screens.setup_check, work, kSetupBytes) == 0) return 0;
    }
    return -1;
}

void build_record(Engine& e) {
    const database::DatabaseGlobals& d = e.g.database;
    uint8_t* w = e.g.screens.setup_work;
    std::memcpy(w + kMonoSet, d.db.mono_attrs, 8);
    std::memcpy(w + kColourSet, d.db.colour_attrs, 8);
    w[kOptionFlags] = d.db.option_flags;
    w[kPrinterFilter] = d.db.printer_filter;
    w[kManualFlags] = d.db.manual_flags;
    w[kSpare] = d.db.spare_setup;
    uint8_t* set = w + (e.g.video.video_segment == video::kVideoColourSegment ? kColourSet : kMonoSet);
    std::memcpy(set, &d.colours, sizeof(database::ColourSet));
    set[sizeof(database::ColourSet)] = 0;
}

}  // namespace

int16_t save_setup(Engine& e) {
    build_record(e);
    database::DatabaseGlobals& d = e.g.database;
    const uint16_t path = d.manual_list[d.db.current_manual].path;
    const services::DosResult opened = services::file_open(e, path, services::kAccessReadWrite);
    if (opened.failed) return -1;
    const uint16_t handle = opened.value;
    const int16_t result = same_file(e, handle) ? replace_record(e, handle) : -1;
    services::file_close(e, handle);
    // The header kept for the open manual holds the record the file now holds, so that the next save
    // finds the file as it left it.
    if (result == 0) std::memcpy(e.at(uint16_t(d.db.header_buffer + d.db.setup_offset)), e.g.screens.setup_work, kSetupBytes);
    return result;
}

}  // namespace orvex::screens
