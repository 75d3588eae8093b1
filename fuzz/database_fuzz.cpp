// The database reader end to end: the input is a .OX file on drive C:. Inside a DOS program the
// engine searches for it (find_databases probes the header and measures the pages), opens it
// (open_database), loads every page (load_page with the viewer's page parse), decodes every line and
// link of each, looks a word up in the index page, and shows the Main Menu. The page buffer is
// followed by a guard, and the rest of the heap is guarded too.
#include <algorithm>
#include <cstring>

#include "engine/database/discovery.h"
#include "engine/database/loader.h"
#include "engine_pc.h"
#include "harness.h"
#include "page_checks.h"
#include "engine/engine.h"
#include "engine/services/files.h"
#include "engine/viewer/lookup_manuals.h"

namespace {

using orvex::Engine;
namespace database = orvex::database;
namespace viewer = orvex::viewer;

constexpr uint16_t kMaxTopicsLoaded = 64;
constexpr uint16_t kGuardBytes = 256;
constexpr int16_t kMainMenuTopic = 2;

void read_manual(Engine& e) {
    const uint16_t found = database::find_databases(e);
    fuzz_require(found <= 1, "one file gave " + std::to_string(found) + " manuals");
    if (found == 0) return;
    const database::ManualEntry entry = e.g.database.manual_list[0];
    fuzz_require(std::strlen(e.text(entry.name)) < size_t(database::kManualNameSize), "manual name longer than 49");

    const int16_t handle = database::open_database(e, 0);
    fuzz_require(handle > 0 || handle == database::kOpenFileError || handle == database::kOpenNoMemory,
                 "open_database gave " + std::to_string(handle));
    fuzz_require(e.g.database.db.database_handle == handle, "database_handle is not the result");
    if (handle < 0) return;

    const database::DatabaseState& db = e.g.database.db;
    fuzz_require(std::memchr(db.manual_name, 0, sizeof db.manual_name) != nullptr, "manual_name without its NUL");
    fuzz_require(db.header_buffer && db.page_buffer, "open without buffers");
    fuzz_require(uint32_t(db.topic_table) + uint32_t(db.topic_count) * 4 <= uint32_t(db.header_buffer) + entry.header_size,
                 "topic table runs past the header");
    for (uint16_t w = 1; w <= db.dictionary_size; ++w)
        fuzz_require(db.dictionary[w] >= db.header_buffer && db.dictionary[w] < db.header_buffer + entry.header_size,
                     "dictionary word " + std::to_string(w) + " outside the header");

    // Everything after the page buffer's own 10 spare bytes is out of bounds for the reader.
    orvex::services::Arena& heap = e.g.services.arena_b;
    fuzz_require(heap.next == uint16_t(db.page_buffer + entry.page_size + 10), "page buffer is not the last block");
    const uint16_t guard_size = uint16_t(std::min<uint32_t>(heap.left > 1 ? heap.left - 1u : 0u, kGuardBytes));
    {
        fuzz::Guard guard(e.at(heap.next), guard_size, "the page buffer");
        const uint16_t topics = std::min<uint16_t>(db.topic_count, kMaxTopicsLoaded);
        for (int16_t t = -1; t <= int16_t(topics); ++t) {
            const uint16_t loaded = database::load_page(e, t);
            fuzz_require(loaded <= 1, "load_page gave " + std::to_string(loaded));
            if (t < 0 || t >= int16_t(db.topic_count)) fuzz_require(loaded == 0, "a topic outside the table loaded");
            if (!loaded) continue;
            fuzz::check_page_state(e, entry.page_size);
            fuzz::check_page_lines(e);
        }
        char word[] = "A";
        (void)viewer::lookup_topic(e, word);
        guard.check();
    }
    if (database::load_page(e, kMainMenuTopic)) fuzz::check_page_display(e);
    orvex::services::file_close(e, uint16_t(handle));
}

}  // namespace

FUZZ_HARNESS(database) {
    static fuzz::EnginePc pc("database");
    pc.put_file("FUZZ.OX", data, size);
    pc.in_engine(read_manual);
    return 0;
}
