// save_setup: the setup record built in setup_work and written into the database file.
#include "screens/setup_save.h"

#include <cstring>

#include "services/dos.h"
#include "services/engine.h"
#include "services/files.h"

namespace orvex::screens {

namespace {

// Gathers the current settings into a fixed-layout record and stores it in the current manual's
// file at setup_offset, checking it by reading it back. The order is build, open, read the old
// record, write the new one, compare, and put the old one back if the write or check fails.
// setup_work holds the new record and setup_check the one last read; DOS results come back through
// the shared services.regs.
constexpr uint16_t kMonoSet = 0, kColourSet = 8, kOptionFlags = 16, kPrinterFilter = 17, kManualFlags = 18,
                   kSpare = 19;
static_assert(kSetupBytes == database::kSetupRecordSize);

bool failed(uint16_t result) { return result & 1; }

// Writes `count` bytes from `buffer` through `handle`; true when DOS took all of them.
bool write_all(Engine& e, uint16_t handle, uint16_t buffer, uint16_t count) {
    services::Regs& r = e.g.services.regs;
    r.bx = handle;
    r.cx = count;
    r.dx = buffer;
    // DOS can write fewer bytes without reporting an error, as on a full disk, so AX must also
    // equal the count.
    return !failed(services::dos_call(e, services::kDosWrite)) && r.ax == count;
}

bool read_all(Engine& e, uint16_t handle, uint16_t buffer, uint16_t count) {
    return !failed(services::file_read(e, handle, buffer, count)) && e.g.services.regs.ax == count;
}

// The record the file holds now at setup_offset into setup_check.
bool read_record(Engine& e, uint16_t handle) {
    const database::DatabaseState& db = e.g.database.db;
    return !failed(services::file_seek(e, handle, services::kSeekStart, db.setup_offset)) &&
           read_all(e, handle, e.offset_of(e.g.screens.setup_check), kSetupBytes);
}

bool write_record(Engine& e, uint16_t handle, uint16_t record) {
    const database::DatabaseState& db = e.g.database.db;
    return !failed(services::file_seek(e, handle, services::kSeekStart, db.setup_offset)) &&
           write_all(e, handle, record, kSetupBytes);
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
    // Both sets are first copied as stored; then the one for the active video segment, at offset 8
    // for colour and 0 otherwise, is overwritten with the colours in use.
    uint8_t* set = w + (e.g.video.video_segment == video::kVideoColourSegment ? kColourSet : kMonoSet);
    std::memcpy(set, &d.colours, sizeof(database::ColourSet));
    set[sizeof(database::ColourSet)] = 0;
}

}  // namespace

int16_t save_setup(Engine& e) {
    build_record(e);
    const database::DatabaseGlobals& d = e.g.database;
    const uint16_t path = d.manual_list[d.db.current_manual].path;
    if (failed(services::file_open(e, path, services::kAccessReadWrite))) return -1;
    // Taken at once, since later DOS calls put their own results in AX.
    const uint16_t handle = e.g.services.regs.ax;

    const uint16_t work = e.offset_of(e.g.screens.setup_work);
    bool ok = read_record(e, handle);
    if (ok) {
        // A copy is needed because the read-back below overwrites setup_check.
        uint8_t before[kSetupBytes];
        std::memcpy(before, e.g.screens.setup_check, kSetupBytes);
        ok = write_record(e, handle, work) && read_record(e, handle) &&
             std::memcmp(e.g.screens.setup_check, e.g.screens.setup_work, kSetupBytes) == 0;
        if (!ok) {
            // Put back what the file held, so that a failed save leaves no partly written record.
            std::memcpy(e.g.screens.setup_check, before, kSetupBytes);
            // Goes through setup_check because the write takes an offset in the data segment,
            // which the local array lacks. The save returns -1 whether or not this write succeeds.
            write_record(e, handle, e.offset_of(e.g.screens.setup_check));
        }
    }
    services::file_close(e, handle);
    return ok ? 0 : -1;
}

}  // namespace orvex::screens
