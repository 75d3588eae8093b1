// open_database and the file side of load_page. The header read at open is kept in header_buffer for
// as long as the manual is open: the dictionary words and the topic table point into it.
#include "engine/database/loader.h"

#include <cstring>

#include "engine/database/header.h"
#include "engine/database/page_record.h"
#include "engine/services/arena.h"
#include "engine/services/dos.h"
#include "engine/database/database_engine.h"
#include "engine/services/files.h"
#include "engine/video/adapter.h"
#include "engine/video/screen_save.h"

namespace orvex::database {

namespace {

constexpr uint16_t kBufferSlack = 10;   // each buffer is 10 bytes larger than its contents
constexpr uint16_t kHeaderReadExtra = 9;  // the first bytes of the page record after the header
constexpr uint8_t kCompositeMode = 2;

void report_format_error(Engine& e) {
    video::clear_screen(e, e.g.database.colours.text_attr);
    services::dos_print(e, e.offset_of(e.g.database.format_message));
}

int16_t fail(Engine& e, int16_t result, uint16_t handle) {
    if (handle) services::file_close(e, handle);
    e.g.database.db.database_handle = result;
    return result;
}

}  // namespace

int16_t open_database(Engine& e, uint16_t k) {
    DatabaseGlobals& d = e.g.database;
    DatabaseState& db = d.db;
    d.format_reported = 0;
    if (k >= d.manual_count) return fail(e, kOpenFileError, 0);
    const ManualEntry entry = d.manual_list[k];

    const services::DosResult opened = services::file_open(e, entry.path, services::kAccessRead);
    if (opened.failed) return fail(e, kOpenFileError, 0);
    const uint16_t handle = opened.value;

    if (db.header_buffer) services::mem_release(e, db.header_buffer);
    if (db.page_buffer) services::mem_release(e, db.page_buffer);
    db.header_buffer = 0;
    db.page_buffer = 0;
    // A size that would pass 64 KiB with its slack cannot be held in the data segment.
    const uint32_t header_bytes = uint32_t(entry.header_size) + kBufferSlack;
    const uint32_t page_bytes = uint32_t(entry.page_size) + kBufferSlack;
    if (header_bytes > 0xFFFF || page_bytes > 0xFFFF) return fail(e, kOpenNoMemory, handle);
    db.header_buffer = services::mem_alloc(e, uint16_t(header_bytes));
    if (!db.header_buffer) return fail(e, kOpenNoMemory, handle);
    db.page_buffer = services::mem_alloc(e, uint16_t(page_bytes));
    if (!db.page_buffer) {
        services::mem_release(e, db.header_buffer);
        db.header_buffer = 0;
        return fail(e, kOpenNoMemory, handle);
    }

    if (services::file_seek(e, handle, services::kSeekStart, 0).failed) return fail(e, kOpenFileError, handle);
    const services::DosResult header = services::file_read(e, handle, db.header_buffer, uint16_t(entry.header_size + kHeaderReadExtra));
    if (header.failed)
        return fail(e, kOpenFileError, handle);
    const uint16_t count = header.value;

    const uint8_t* h = e.at(db.header_buffer);
    // The header is judged only by the bytes that arrived. A file whose header no longer ends where
    // the search measured it (changed since) is refused like a bad header.
    const HeaderLayout layout = read_header(h, count);
    if (layout.status != HeaderLayout::Status::ok || layout.end > entry.header_size) {
        report_format_error(e);
        d.format_reported = 1;
        return fail(e, kOpenFileError, handle);
    }

    db.wide = layout.wide;
    db.link_size = layout.wide ? kWideLinkSize : kNarrowLinkSize;
    std::memcpy(db.manual_name, h + layout.name, std::strlen(reinterpret_cast<const char*>(h + layout.name)) + 1);
    db.setup_offset = layout.setup;
    const uint8_t* setup = h + layout.setup;
    std::memcpy(db.mono_attrs, setup, 8);
    std::memcpy(db.colour_attrs, setup + 8, 8);
    db.option_flags = setup[16];
    db.printer_filter = setup[17];
    db.manual_flags = setup[18];
    db.spare_setup = setup[19];
    db.dictionary_size = layout.dictionary_size;
    for (uint16_t w = 0; w <= kMaxDictionary; ++w)
        db.dictionary[w] = w >= 1 && w <= layout.dictionary_size ? uint16_t(db.header_buffer + layout.words[w]) : 0;
    db.topic_count = layout.topic_count;
    db.topic_table = uint16_t(db.header_buffer + layout.topic_table);
    db.header_size = layout.end;
    const services::DosResult end = services::file_seek(e, handle, services::kSeekEnd, 0);
    if (end.failed) return fail(e, kOpenFileError, handle);
    db.file_size = end.position();

    video::video_detect(e);
    const uint8_t* chosen = db.colour_attrs;
    if (e.g.video.video_segment == video::kVideoMonoSegment) {
        chosen = db.mono_attrs;
    } else {
        if (db.option_flags & kOptionComposite) video::set_video_mode(e, kCompositeMode);
        video::set_snow_control(e, db.option_flags & kOptionSnow);
    }
    std::memcpy(&d.colours, chosen, sizeof(ColourSet));

    if ((d.colours.border_attr & video::kBackgroundBits) == 0 && e.g.video.current_save)
        video::screen_save(e, e.g.video.current_save).border_attr = video::kBlackBorder;

    mouse::HotZone& zone = e.g.mouse.viewer_zones[mouse::kManualNameZone];
    zone.right = uint8_t(zone.left + std::strlen(db.manual_name) + 1);

    db.current_manual = k;
    db.database_handle = int16_t(handle);
    return int16_t(handle);
}

uint32_t topic_offset(Engine& e, uint16_t t) {
    const uint8_t* p = e.at(uint16_t(e.g.database.db.topic_table + t * 4u));
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t load_page(Engine& e, int16_t t) {
    DatabaseGlobals& d = e.g.database;
    DatabaseState& db = d.db;
    if (t < 0 || uint16_t(t) >= db.topic_count) return 0;
    const uint16_t handle = uint16_t(db.database_handle);
    if (services::file_seek(e, handle, services::kSeekStart, topic_offset(e, uint16_t(t))).failed) return 0;
    const uint16_t page_size = d.manual_list[db.current_manual].page_size;
    const services::DosResult read = services::file_read(e, handle, db.page_buffer, page_size);
    if (read.failed) return 0;

    // The page record is parsed in place by the page decoder (page_record.cpp), which
    // reads nothing past the bytes that arrived and the start of the next topic's record.
    uint16_t length = read.value;
    if (uint16_t(t + 1) < db.topic_count) {
        const uint32_t here = topic_offset(e, uint16_t(t)), next = topic_offset(e, uint16_t(t + 1));
        if (next > here && next - here < length) length = uint16_t(next - here);
    }
    return database::parse_page(e, length);
}

}  // namespace orvex::database
