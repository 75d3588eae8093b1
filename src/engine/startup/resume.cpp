// save_place and resume_place: one small record through DOS's file functions.
#include "engine/startup/resume.h"

#include <cstring>

#include "engine/services/arena.h"
#include "engine/services/dos.h"
#include "engine/services/files.h"
#include "engine/services/strings.h"
#include "engine/startup/program_environment.h"
#include "engine/startup/startup_engine.h"
#include "engine/viewer/history.h"
#include "engine/viewer/manual_menu.h"
#include "engine/viewer/view_loop.h"

namespace orvex::startup {

namespace {

constexpr const char* kStateFile = "\\RESUME.DAT";
constexpr uint16_t kPathMax = 127;
constexpr char kMagic[4] = {'O', 'X', 'P', 'L'};
constexpr uint16_t kVersion = 1;
constexpr uint16_t kManualPathSize = 80;

// The record as it lies in the file, little-endian.
struct PlaceRecord {
    char magic[4];
    uint16_t version;
    uint16_t history_depth;
    uint32_t manual_size;  // the manual's file as it was: another file of the same name is not resumed
    char manual_path[kManualPathSize];
    viewer::HistoryEntry history[viewer::kHistorySize];
};
static_assert(sizeof(PlaceRecord) == 92 + 10 * viewer::kHistorySize);

// The state file's DOS path into a block of the arena (kPathMax + 1 bytes), or 0 when the
// environment names no state directory (or the arena has no room).
uint16_t state_path(Engine& e) {
    const uint16_t buffer = services::mem_alloc(e, uint16_t(kPathMax + 1));
    if (!buffer) return 0;
    const size_t room = kPathMax - std::strlen(kStateFile);
    if (!services::env_lookup(e, kStateVariable, buffer, uint16_t(room))) {
        services::mem_release(e, buffer);
        return 0;
    }
    char* path = reinterpret_cast<char*>(e.at(buffer));
    size_t n = std::strlen(path);
    while (n > 0 && (path[n - 1] == '\\' || path[n - 1] == '/')) path[--n] = 0;
    services::text_copy(path + n, kStateFile, kPathMax - n);
    return buffer;
}

bool resume_asked(Engine& e) {
    constexpr uint16_t kValueMax = 7;
    const uint16_t buffer = services::mem_alloc(e, kValueMax + 1);
    if (!buffer) return false;
    const bool asked = services::env_lookup(e, kResumeVariable, buffer, kValueMax) &&
                       std::strcmp(reinterpret_cast<char*>(e.at(buffer)), "1") == 0;
    services::mem_release(e, buffer);
    return asked;
}

// A history entry that can be shown in the manual open now: a topic of it, or the exit entry.
bool entry_fits(const Engine& e, const viewer::HistoryEntry& h) {
    return h.topic == viewer::kCommandExit || (h.topic > 0 && h.topic < int16_t(e.g.database.db.topic_count));
}

}  // namespace

void save_place(Engine& e) {
    const uint16_t path = state_path(e);
    if (!path) return;
    const uint16_t block = services::mem_alloc(e, sizeof(PlaceRecord));
    if (block) {
        const database::DatabaseGlobals& d = e.g.database;
        const viewer::ViewerGlobals& v = e.g.viewer;
        PlaceRecord record{};
        std::memcpy(record.magic, kMagic, sizeof kMagic);
        record.version = kVersion;
        record.history_depth = v.history_depth;
        record.manual_size = d.db.file_size;
        const database::ManualEntry& m = d.manual_list[d.db.current_manual];
        services::text_copy(record.manual_path, reinterpret_cast<const char*>(e.at(m.path)), kManualPathSize - 1);
        std::memcpy(record.history, v.history, sizeof record.history);
        std::memcpy(e.at(block), &record, sizeof record);
        const services::DosResult file = services::file_create(e, path, 0);
        if (!file.failed) {
            services::file_write(e, file.value, block, sizeof record);
            services::file_close(e, file.value);
        }
        services::mem_release(e, block);
    }
    services::mem_release(e, path);
}

int16_t resume_place(Engine& e) {
    if (!resume_asked(e)) return 0;
    // The record is read and its blocks given back before a manual is opened, whose buffers come
    // from the same arena after them.
    PlaceRecord record{};
    bool whole = false;
    if (const uint16_t path = state_path(e)) {
        if (const uint16_t block = services::mem_alloc(e, sizeof(PlaceRecord))) {
            const services::DosResult file = services::file_open(e, path, services::kAccessRead);
            if (!file.failed) {
                const services::DosResult read = services::file_read(e, file.value, block, sizeof record);
                services::file_close(e, file.value);
                std::memcpy(&record, e.at(block), sizeof record);
                whole = !read.failed && read.value == sizeof record;
            }
            services::mem_release(e, block);
        }
        services::mem_release(e, path);
    }
    if (!whole || std::memcmp(record.magic, kMagic, sizeof kMagic) != 0 || record.version != kVersion ||
        record.history_depth < 2 || record.history_depth > viewer::kHistorySize)
        return 0;
    record.manual_path[kManualPathSize - 1] = 0;
    services::text_upper(record.manual_path);

    database::DatabaseGlobals& d = e.g.database;
    for (uint16_t i = 0; i < d.manual_count; ++i) {
        char listed[kManualPathSize];
        services::text_copy(listed, reinterpret_cast<const char*>(e.at(d.manual_list[i].path)), kManualPathSize - 1);
        services::text_upper(listed);
        if (std::strcmp(listed, record.manual_path) != 0) continue;
        const uint16_t active = d.db.current_manual;
        if (i != active && !viewer::open_manual(e, i)) return 0;
        bool fits = d.db.file_size == record.manual_size;
        for (uint16_t k = 0; fits && k < record.history_depth; ++k) fits = entry_fits(e, record.history[k]);
        if (!fits) {
            if (i != active) viewer::open_manual(e, active);
            return 0;
        }
        viewer::ViewerGlobals& v = e.g.viewer;
        std::memcpy(v.history, record.history, sizeof v.history);
        v.history_depth = record.history_depth;
        viewer::history_pop(e);
        v.restoring = 1;
        v.menu_selection = uint16_t(i + 1);
        return v.history[v.history_depth].topic;
    }
    return 0;
}

}  // namespace orvex::startup
