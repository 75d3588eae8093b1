// show_results, set_search_words, open_search_hit and release_search_results: the results page built
// in its block from the hits of the search service, and the way from a hit to its page.
//
// The block: the hit table (kHitEntrySize bytes a hit: manual, flags, topic, line), then the page
// record, wide (16-bit counts and targets; a link's target is its hit's number), and at its end, while
// it is being built, the request to the service with the manuals' far pointers and one hit record.
#include "engine/viewer/search_results.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/database/discovery.h"
#include "engine/database/loader.h"
#include "engine/database/page_record.h"
#include "engine/services/arena.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/services/files.h"
#include "engine/services/keyboard.h"
#include "engine/services/search_calls.h"
#include "engine/viewer/history.h"
#include "engine/viewer/line_mark.h"
#include "engine/viewer/manual_jump.h"
#include "engine/viewer/manual_menu.h"
#include "engine/viewer/view_loop.h"
#include "wire/ox_format.h"
#include "wire/search.h"

namespace orvex::viewer {

namespace {

using wire::search::HitRecord;
using wire::search::SearchRequest;

constexpr uint16_t kHitEntrySize = 6;
constexpr uint16_t kBufferSlack = 20;     // the two database buffers are 10 bytes larger each
constexpr uint16_t kKeptFree = 2048;      // for the boxes a page may open (the disk error box's copy)
constexpr uint16_t kResultsBlockMin = 1024;
constexpr uint16_t kHeaderLines = 2;      // what was found, and a blank line
constexpr uint16_t kLinesPerHit = 2;      // the title with its manual, the matching line
constexpr uint16_t kIndent = 4;           // of the matching line
constexpr uint16_t kRecordHead = 1 + 2 + 1 + 2;  // kind, link count, hilite count, line count
constexpr uint16_t kLinkBytes = 5, kHiliteBytes = 4;
constexpr uint8_t kHiliteColour1 = 0x00;

// The bytes of `text` as an encoded line: itself, with the bytes that are codes escaped.
uint16_t encoded_length(const char* text) {
    uint16_t n = 1;
    for (const char* p = text; *p; ++p) n = uint16_t(n + (uint8_t(*p) <= wire::ox::kCodeCapWordSpace || uint8_t(*p) == wire::ox::kCodeEscape ? 2 : 1));
    return n;
}

uint8_t* encode(uint8_t* out, const char* text) {
    for (const char* p = text; *p; ++p) {
        const uint8_t b = uint8_t(*p);
        if (b <= wire::ox::kCodeCapWordSpace || b == wire::ox::kCodeEscape) *out++ = wire::ox::kCodeEscape;
        *out++ = b;
    }
    *out++ = 0;
    return out;
}

void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Appends `text` to the NUL-terminated `out` of `size` bytes, cut where it would not fit.
void append(char* out, size_t size, const char* text) {
    size_t n = std::strlen(out);
    while (*text && n + 1 < size) out[n++] = *text++;
    out[n] = 0;
}

// The two lines of a hit, the width of its link (on text positions 1 to link) and where the matching
// word stands on the second line.
struct HitLines {
    char title[kTextWidth + 1];
    char text[kTextWidth + 1];
    uint16_t link = 0;
    uint16_t mark_column = 0, mark_length = 0;
};

void hit_lines(Engine& e, const HitRecord& h, HitLines& out) {
    const database::DatabaseGlobals& d = e.g.database;
    const char* manual = h.manual < d.manual_count ? e.text(d.manual_list[h.manual].name) : "";
    char title[wire::search::kHitText] = {};
    append(title, sizeof title, h.title);
    // " Title  (Manual)": the title cut with "..." to leave room for the manual's name.
    const size_t room = size_t(std::max(8, int(kTextWidth) - 1 - 4 - int(std::strlen(manual))));
    if (std::strlen(title) > room) std::memcpy(title + room - 3, "...", 4);
    out.title[0] = 0;
    for (const char* part : {" ", static_cast<const char*>(title), "  (", manual, ")"}) append(out.title, sizeof out.title, part);
    out.link = uint16_t(std::strlen(title));
    out.text[0] = 0;
    out.mark_length = 0;
    if (!(h.flags & wire::search::kHitHasLine)) return;
    const char* line = h.text;
    uint16_t skipped = 0;
    while (line[skipped] == ' ') ++skipped;
    append(out.text, sizeof out.text, "    ");
    append(out.text, sizeof out.text, line + skipped);
    if (h.length && h.column >= skipped) {
        out.mark_column = uint16_t(kIndent + h.column - skipped);
        const uint16_t end = std::min<uint16_t>(uint16_t(out.mark_column + h.length), uint16_t(std::strlen(out.text)));
        out.mark_length = end > out.mark_column ? uint16_t(end - out.mark_column) : 0;
    }
}

uint16_t hit_bytes(const HitLines& l) {
    return uint16_t(kHitEntrySize + kLinkBytes + (l.mark_length ? kHiliteBytes : 0) + encoded_length(l.title) + encoded_length(l.text));
}

// Gives back the database buffers and the results block, in that order; none is referred to after.
void release_blocks(Engine& e) {
    database::DatabaseState& db = e.g.database.db;
    SearchState& s = e.g.viewer.search;
    for (uint16_t* block : {&db.page_buffer, &db.header_buffer, &s.results}) {
        if (*block) services::mem_release(e, *block);
        *block = 0;
    }
}

// The header line of the page.
void summary_line(char (&out)[kTextWidth + 1], int found, uint16_t shown) {
    if (found < 0)
        std::snprintf(out, sizeof out, " Searching is not available: the PC offers no search service.");
    else if (found == 0)
        std::snprintf(out, sizeof out, " No page holds all of these words.");
    else if (uint16_t(found) > shown)
        std::snprintf(out, sizeof out, " The best %u of %d pages found (memory holds no more).", unsigned(shown), found);
    else if (found >= kMaxShownHits)
        std::snprintf(out, sizeof out, " The best %d pages found, the best first.", found);
    else
        std::snprintf(out, sizeof out, " %d page%s found, the best first.", found, found == 1 ? "" : "s");
}

// Builds the page of the words in search.words in a new block and opens the manual again after it.
ResultsShown build_results(Engine& e) {
    database::DatabaseGlobals& d = e.g.database;
    SearchState& s = e.g.viewer.search;
    const int16_t old_handle = d.db.database_handle;
    release_blocks(e);
    const uint32_t keep = uint32_t(database::largest_manual_need(e)) + kBufferSlack + kKeptFree;
    const uint16_t free = services::mem_free(e);
    const uint16_t manuals = std::min<uint16_t>(d.manual_count, uint16_t(wire::search::kMaxManuals));
    const uint16_t scratch = uint16_t(sizeof(SearchRequest) + 4 * manuals + sizeof(HitRecord));
    const uint32_t size = free > keep ? std::min<uint32_t>(kResultsBlockMax, free - keep) : 0;
    if (size >= kResultsBlockMin) s.results = services::mem_alloc(e, uint16_t(size));
    auto reopen = [&] {
        if (database::open_database(e, d.db.current_manual) < 0) return false;
        if (old_handle > 0 && old_handle != d.db.database_handle) services::file_close(e, uint16_t(old_handle));
        return true;
    };
    if (!s.results) return reopen() ? ResultsShown::no_room : ResultsShown::load_failed;

    // The request and the hit record at the block's end.
    const uint16_t request = uint16_t(s.results + size - scratch);
    const uint16_t paths = uint16_t(request + sizeof(SearchRequest));
    const uint16_t record = uint16_t(paths + 4 * manuals);
    const SearchRequest r{e.offset_of(s.words), e.ds, manuals, paths, e.ds, kMaxShownHits};
    std::memcpy(e.at(request), &r, sizeof r);
    for (uint16_t k = 0; k < manuals; ++k) {
        put16(e.at(uint16_t(paths + 4 * k)), d.manual_list[k].path);
        put16(e.at(uint16_t(paths + 4 * k + 2)), e.ds);
    }
    const int found = services::search_start(e, request);
    const uint16_t offered = found > 0 ? uint16_t(std::min<int>(found, kMaxShownHits)) : 0;

    // How many hits fit: their table entries, records and lines before the scratch area.
    char summary[kTextWidth + 1];
    summary_line(summary, found, offered);
    char title[kTextWidth + 1];
    std::snprintf(title, sizeof title, "Search: %s", s.words);
    uint32_t used = kRecordHead + encoded_length(title) + encoded_length(summary) + encoded_length("");
    HitRecord h;
    HitLines lines;
    uint16_t shown = 0;
    for (; shown < offered && services::search_hit(e, shown, record); ++shown) {
        std::memcpy(&h, e.at(record), sizeof h);
        hit_lines(e, h, lines);
        if (used + hit_bytes(lines) + kHitEntrySize > size - scratch) break;
        used += hit_bytes(lines);
    }
    if (shown < offered) summary_line(summary, found, shown);

    // The hit table, then the record: links, hilites, lines.
    uint8_t* table = e.at(s.results);
    uint8_t* p = table + kHitEntrySize * shown;
    s.page_record = uint16_t(s.results + kHitEntrySize * shown);
    s.hit_count = shown;
    uint16_t hilites = 0;
    for (uint16_t i = 0; i < shown; ++i) {
        services::search_hit(e, i, record);
        std::memcpy(&h, e.at(record), sizeof h);
        hit_lines(e, h, lines);
        if (lines.mark_length && hilites < 255) ++hilites;
    }
    *p++ = wire::ox::kPageKindHilites;
    put16(p, shown);
    uint8_t* link = p + 2;
    uint8_t* hilite_count = link + kLinkBytes * shown;
    *hilite_count = uint8_t(hilites);
    uint8_t* hilite = hilite_count + 1;
    uint8_t* line_count = hilite + kHiliteBytes * hilites;
    put16(line_count, uint16_t(kHeaderLines + kLinesPerHit * shown));
    p = encode(line_count + 2, title);
    p = encode(p, summary);
    p = encode(p, "");
    uint16_t written_hilites = 0;
    for (uint16_t i = 0; i < shown; ++i) {
        services::search_hit(e, i, record);
        std::memcpy(&h, e.at(record), sizeof h);
        hit_lines(e, h, lines);
        uint8_t* entry = table + kHitEntrySize * i;
        entry[0] = h.manual;
        entry[1] = h.flags;
        put16(entry + 2, h.topic);
        put16(entry + 4, h.line);
        const uint16_t row = uint16_t(kHeaderLines + kLinesPerHit * i);
        // The link on the title from text position 1: column, line (bits 9-8 above the width), target.
        link[0] = 1;
        link[1] = uint8_t(row);
        link[2] = uint8_t((row >> 8) << 6 | std::min<uint16_t>(uint16_t(lines.link ? lines.link - 1 : 0), 0x3F));
        put16(link + 3, i);
        link += kLinkBytes;
        if (lines.mark_length && written_hilites < hilites) {
            hilite[0] = uint8_t(lines.mark_column);
            put16(hilite + 1, uint16_t(row + 1));
            hilite[3] = uint8_t(kHiliteColour1 | std::min<uint16_t>(lines.mark_length, 0x7F));
            hilite += kHiliteBytes;
            ++written_hilites;
        }
        p = encode(p, lines.title);
        p = encode(p, lines.text);
    }
    s.page_length = uint16_t(p - e.at(s.page_record));
    if (!reopen()) return ResultsShown::load_failed;
    return database::parse_page_at(e, s.page_record, s.page_length, true) ? ResultsShown::shown : ResultsShown::load_failed;
}

}  // namespace

ResultsShown show_results(Engine& e) {
    SearchState& s = e.g.viewer.search;
    if (!s.results || s.stale) {
        s.stale = 0;
        return build_results(e);
    }
    return database::parse_page_at(e, s.page_record, s.page_length, true) ? ResultsShown::shown : ResultsShown::load_failed;
}

void set_search_words(Engine& e, const char* words) {
    SearchState& s = e.g.viewer.search;
    std::snprintf(s.words, sizeof s.words, "%s", words);
    // The block of the last search goes when the next page is built, with the buffers after it.
    s.stale = 1;
}

int16_t open_search_hit(Engine& e, uint16_t n) {
    ViewerGlobals& v = e.g.viewer;
    const SearchState& s = v.search;
    if (!s.results || n >= s.hit_count) return 0;
    const uint8_t* entry = e.at(uint16_t(s.results + kHitEntrySize * n));
    const uint16_t manual = entry[0];
    const int16_t topic = int16_t(entry[2] | entry[3] << 8);
    const uint16_t line = uint16_t(entry[4] | entry[5] << 8);
    const database::DatabaseState& db = e.g.database.db;
    if (manual != db.current_manual) {
        const uint16_t left = db.current_manual;
        const HistoryEntry below = v.history_depth ? v.history[v.history_depth - 1] : HistoryEntry{};
        if (manual >= e.g.database.manual_count || !switch_manual(e, manual)) {
            services::beep(e);
            return 0;
        }
        Transition transition;
        std::memcpy(transition.bytes, below.transition, sizeof transition.bytes);
        history_push(e, kCommandReturnManual, 0, 0, transition);
        v.history[v.history_depth - 1].cursor = left;
        v.menu_selection = uint16_t(manual + 1);
    }
    if (entry[1] & wire::search::kHitHasLine) mark_line(e, topic, line);
    return topic;
}

void release_search_results(Engine& e) {
    if (e.g.viewer.search.results) release_blocks(e);
}

}  // namespace orvex::viewer
