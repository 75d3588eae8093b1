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

uint32_t file_end(Engine& e, uint16_t handle) {
    const services::DosResult end = services::file_seek(e, handle, services::kSeekEnd, 0);
    return end.failed ? 0 : end.position();
}

// True when the file behind `handle` holds what the open manual's file held when it was opened: the
// same size, and its header byte for byte the one in header_buffer, except that the setup record is
// `record` (an offset in the data segment). A file replaced, cut short or compiled anew since is not
// written to: its record, if it has one, may lie elsewhere. The header is read through setup_check, a
// record's length at a time.
bool holds_header(Engine& e, uint16_t handle, uint16_t record) {
    const database::DatabaseState& db = e.g.database.db;
    if (file_end(e, handle) != db.file_size) return false;
    if (services::file_seek(e, handle, services::kSeekStart, 0).failed) return false;
    const uint8_t* header = e.at(db.header_buffer);
    const uint8_t* wanted = e.at(record);
    const uint8_t* got = e.g.screens.setup_check;
    for (uint16_t at = 0; at < db.header_size; at = uint16_t(at + kSetupBytes)) {
        const uint16_t n = uint16_t(std::min<int>(kSetupBytes, db.header_size - at));
        if (!read_all(e, handle, e.offset_of(got), n)) return false;
        for (uint16_t i = 0; i < n; ++i) {
            const uint16_t k = uint16_t(at + i);
            const bool in_record = k >= db.setup_offset && k < db.setup_offset + kSetupBytes;
            if (got[i] != (in_record ? wanted[k - db.setup_offset] : header[k])) return false;
        }
    }
    return true;
}

// The same, for the file that the manual's path names at this moment (opened anew, then closed): the
// file the save writes through may have been replaced under that name, and then it is no longer the
// user's manual.
bool path_holds_header(Engine& e, uint16_t record) {
    const database::DatabaseGlobals& d = e.g.database;
    const services::DosResult opened = services::file_open(e, d.manual_list[d.db.current_manual].path, services::kAccessRead);
    if (opened.failed) return false;
    const bool same = holds_header(e, opened.value, record);
    services::file_close(e, opened.value);
    return same;
}

// Writes the old record back until it reads back, as long as the device answers. Returns 0 when the
// new record turns out to be there after all (the save holds), -1 otherwise.
int16_t restore_record(Engine& e, uint16_t handle) {
    const database::DatabaseState& db = e.g.database.db;
    const uint16_t old_record = uint16_t(db.header_buffer + db.setup_offset);
    for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
        write_record(e, handle, old_record);
        if (!read_record(e, handle)) continue;
        if (std::memcmp(e.g.screens.setup_check, e.at(old_record), kSetupBytes) == 0) return -1;
        // The write back went nowhere, but the new record is there after all: the save holds.
        if (std::memcmp(e.g.screens.setup_check, e.g.screens.setup_work, kSetupBytes) == 0) return 0;
    }
    return -1;
}

// Puts setup_work in place of the record the file holds (the one in header_buffer, as holds_header
// found). Returns 0 when the new record is there, -1 when it is not and nothing of the save is left.
//
// The file at the manual's path is compared with the open one right before the write and again after
// it, for another program may replace or cut the file at any moment. A file replaced in between has
// taken the new record into the file the handle still holds, which may live on under another name:
// it gets the old record back. A file cut short in between has been written beyond its new end: it
// is cut again where the record began, so that no byte of the record stays in it (what the other
// program cut off is its to write; the record's place may read as zeros). A new record that did not
// arrive whole is replaced by the old one.
int16_t replace_record(Engine& e, uint16_t handle) {
    const database::DatabaseState& db = e.g.database.db;
    const uint16_t old_record = uint16_t(db.header_buffer + db.setup_offset);
    const uint16_t new_record = e.offset_of(e.g.screens.setup_work);
    if (!path_holds_header(e, old_record)) return -1;
    write_record(e, handle, new_record);
    if (read_record(e, handle) && std::memcmp(e.g.screens.setup_check, e.g.screens.setup_work, kSetupBytes) == 0 &&
        file_end(e, handle) == db.file_size && path_holds_header(e, new_record))
        return 0;
    const uint32_t end = file_end(e, handle);
    if (end != db.file_size && end <= uint32_t(db.setup_offset) + kSetupBytes) {
        // Cut short before the record's end: writing 0 bytes at the record's place cuts the file there.
        if (!services::file_seek(e, handle, services::kSeekStart, db.setup_offset).failed)
            services::file_write(e, handle, new_record, 0);
        return -1;
    }
    return restore_record(e, handle) == 0 && path_holds_header(e, new_record) ? 0 : -1;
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
    const uint16_t old_record = uint16_t(d.db.header_buffer + d.db.setup_offset);
    const int16_t result = holds_header(e, handle, old_record) ? replace_record(e, handle) : -1;
    services::file_close(e, handle);
    // The header kept for the open manual holds the record the file now holds, so that the next save
    // finds the file as it left it.
    if (result == 0) std::memcpy(e.at(uint16_t(d.db.header_buffer + d.db.setup_offset)), e.g.screens.setup_work, kSetupBytes);
    return result;
}

}  // namespace orvex::screens
