// The search for database files: the current directory, the HELPPATH directories in order, and the PATH
// directories when neither gave a manual. Every candidate costs one open, two seeks and one read of at
// most 8,096 bytes, and its work buffer is released at once.
#include "engine/database/discovery.h"

#include <cstring>

#include "engine/database/header.h"
#include "engine/services/arena.h"
#include "engine/services/dos.h"
#include "engine/database/database_engine.h"
#include "engine/services/files.h"

namespace orvex::database {

namespace {

constexpr uint8_t kFindOrdinaryFiles = 1;  // ordinary and read-only files
constexpr char kPatternTail[] = "*.OX";
constexpr char kExtension[] = ".OX";

bool is_blank_or_control(char c) { return c >= 0x01 && c <= 0x20; }

// Scans each element of the ';'-separated list in path_value. An empty element, or one of blanks
// only, names no directory and is passed over.
void scan_path_list(Engine& e) {
    DiscoveryArea& d = e.g.database.discovery;
    const char* p = d.path_value;
    while (*p) {
        const char* end = std::strchr(p, ';');
        size_t n = end ? size_t(end - p) : std::strlen(p);
        size_t first = 0;
        while (first < n && is_blank_or_control(p[first])) ++first;
        if (first < n) {
            std::memcpy(d.directory, p, n);
            d.directory[n] = 0;
            if (d.directory[n - 1] != '\\') {
                d.directory[n] = '\\';
                d.directory[n + 1] = 0;
            }
            scan_directory(e, e.offset_of(d.directory));
        }
        p += n;
        if (*p == ';') ++p;
    }
}

bool listed(Engine& e, const char* name) {
    DatabaseGlobals& g = e.g.database;
    for (uint16_t i = 0; i < g.manual_count; ++i)
        if (std::strcmp(e.text(g.manual_list[i].name), name) == 0) return true;
    return false;
}

}  // namespace

uint16_t find_databases(Engine& e) {
    DiscoveryArea& d = e.g.database.discovery;
    const uint8_t drive = services::current_drive(e);
    d.directory[0] = char('A' + drive);
    d.directory[1] = ':';
    d.directory[2] = '\\';
    d.directory[3] = 0;
    if (services::current_directory(e, uint8_t(drive + 1), e.offset_of(d.directory + 3)).failed) d.directory[3] = 0;
    size_t n = std::strlen(d.directory);
    if (d.directory[n - 1] != '\\') {
        d.directory[n] = '\\';
        d.directory[n + 1] = 0;
    }
    scan_directory(e, e.offset_of(d.directory));

    if (services::env_lookup(e, "HELPPATH", e.offset_of(d.path_value), kPathValueMax)) scan_path_list(e);
    if (e.g.database.manual_count == 0 &&
        services::env_lookup(e, "PATH", e.offset_of(d.path_value), kPathValueMax))
        scan_path_list(e);
    return e.g.database.manual_count;
}

void scan_directory(Engine& e, uint16_t directory) {
    DatabaseGlobals& g = e.g.database;
    DiscoveryArea& d = g.discovery;
    if (g.manual_count == kMaxManuals) return;

    const char* dir = e.text(directory);
    while (is_blank_or_control(*dir)) ++dir;
    const size_t dir_len = std::strlen(dir);
    if (dir_len + sizeof kPatternTail > sizeof d.pattern) return;
    std::memcpy(d.pattern, dir, dir_len);
    std::memcpy(d.pattern + dir_len, kPatternTail, sizeof kPatternTail);

    services::set_data_dta(e, e.offset_of(d.dta));
    if (services::find_first(e, e.offset_of(d.pattern), kFindOrdinaryFiles).failed) return;

    while (true) {
        const char* found = reinterpret_cast<const char*>(d.dta + kDtaNameOffset);
        const size_t found_len = strnlen(found, kDtaSize - kDtaNameOffset - 1);
        // A directory and name longer than the 79-character path buffer cannot be named to DOS
        // here; that file is passed over.
        if (dir_len + found_len <= size_t(kFullPathMax)) {
            std::memcpy(d.full_path, dir, dir_len);
            std::memcpy(d.full_path + dir_len, found, found_len);
            d.full_path[dir_len + found_len] = 0;
            const uint16_t path = e.offset_of(d.full_path);
            if (probe_database(e, path) && !listed(e, g.db.manual_name)) {
                if (!add_manual(e, e.offset_of(g.db.manual_name), path, d.probe_page_size, d.probe_header_size))
                    return;
            }
        }
        if (services::find_next(e).failed) return;
    }
}

namespace {

uint32_t topic_entry(Engine& e, uint16_t table, uint16_t i) {
    const uint8_t* p = e.at(uint16_t(table + i * 4u));
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint16_t probe_database(Engine& e, uint16_t path) {
    DatabaseGlobals& g = e.g.database;

    const uint16_t buffer = services::mem_alloc(e, kProbeBufferSize);
    if (!buffer) return 0;
    services::DosResult opened = services::file_open(e, path, services::kAccessRead);
    if (opened.failed) {
        std::strcat(e.text(path), kExtension);
        opened = services::file_open(e, path, services::kAccessRead);
        if (opened.failed) {
            services::mem_release(e, buffer);
            return 0;
        }
    }
    const uint16_t handle = opened.value;
    auto refuse = [&] {
        services::file_close(e, handle);
        services::mem_release(e, buffer);
        return uint16_t(0);
    };

    const services::DosResult end = services::file_seek(e, handle, services::kSeekEnd, 0);
    if (end.failed) return refuse();
    const uint32_t file_size = end.position();
    if (services::file_seek(e, handle, services::kSeekStart, 0).failed) return refuse();
    const services::DosResult read = services::file_read(e, handle, buffer, kProbeBufferSize);
    if (read.failed) return refuse();
    const uint16_t count = read.value <= kProbeBufferSize ? read.value : kProbeBufferSize;

    // A header that does not end within the bytes read (at most 8,096) cannot be a database here.
    const HeaderLayout h = read_header(e.at(buffer), count);
    if (h.status != HeaderLayout::Status::ok) return refuse();
    // A topic table whose offsets go backwards or past the end of the file belongs to a damaged or
    // truncated file. Measured as it stands it would give a page size near 64 KiB, and the start-up
    // would then stop with "Not enough memory." for every manual; it is passed over like any other
    // file that is not a valid database.
    if (first_topic_outside(e.at(buffer), h, file_size) != h.topic_count) return refuse();
    std::memcpy(g.db.manual_name, e.at(uint16_t(buffer + h.name)), std::strlen(e.text(uint16_t(buffer + h.name))) + 1);
    g.discovery.probe_page_size = largest_page(e, h.topic_count, uint16_t(buffer + h.topic_table), file_size);
    g.discovery.probe_header_size = h.end;

    services::file_close(e, handle);
    services::mem_release(e, buffer);
    return 1;
}

uint16_t largest_page(Engine& e, uint16_t topic_count, uint16_t table, uint32_t file_size) {
    // Without topics there is no page to measure.
    if (topic_count == 0) return 0;
    auto entry = [&](uint16_t i) { return topic_entry(e, table, i); };
    uint16_t best = 0;
    uint32_t previous = entry(0);
    for (uint16_t i = 0; i < topic_count; ++i) {
        const uint32_t offset = entry(i);
        const uint32_t d = offset - previous;
        if (d > best) best = uint16_t(d);
        previous = offset;
    }
    const uint32_t last = file_size - previous;
    if (last > best) best = uint16_t(last);
    return best;
}

uint16_t add_manual(Engine& e, uint16_t name, uint16_t path, uint16_t page_size, uint16_t header_size) {
    DatabaseGlobals& g = e.g.database;
    if (g.manual_count == kMaxManuals) return 0;
    const uint16_t name_len = uint16_t(std::strlen(e.text(name)));
    const uint16_t path_len = uint16_t(std::strlen(e.text(path)));
    const uint16_t name_copy = services::mem_alloc(e, uint16_t(name_len + 1));
    if (!name_copy) return 0;
    const uint16_t path_copy = services::mem_alloc(e, uint16_t(path_len + 1));
    if (!path_copy) {
        services::mem_release(e, name_copy);
        return 0;
    }
    std::memcpy(e.text(name_copy), e.text(name), name_len + 1);
    std::memcpy(e.text(path_copy), e.text(path), path_len + 1);
    g.manual_list[g.manual_count++] = {name_copy, path_copy, header_size, page_size};
    return 1;
}

uint16_t largest_manual_need(Engine& e) {
    const DatabaseGlobals& g = e.g.database;
    uint16_t best = 0;
    for (uint16_t i = 0; i < g.manual_count; ++i) {
        const uint16_t need = uint16_t(g.manual_list[i].header_size + g.manual_list[i].page_size);
        if (need > best) best = need;
    }
    return best;
}

}  // namespace orvex::database
