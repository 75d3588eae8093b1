// Parsing a page record in place, walking its text lines and reading its link records.
#include "engine/database/page_record.h"

#include <cstring>

#include "engine/database/decode_line.h"
#include "engine/services/dos.h"
#include "engine/database/database_engine.h"
#include "engine/services/keyboard.h"
#include "engine/services/strings.h"
#include "pc/machine.h"

namespace orvex::database {

namespace {

// The third byte of a link record: the line's two high bits above the width.
using wire::ox::kLinkLineHighShift, wire::ox::kLinkWidthMask, wire::ox::kNarrowCommandBase;

// The viewer, the title screen or a pop-up is on the screen by now: the message is shown as a box
// over it, so that it neither lands on the frame wherever DOS's cursor stands nor scrolls the screen.
uint16_t report_format_error(Engine& e) {
    if (const uint16_t routine = e.g.database.format_box_routine) {
        pc::Cpu cpu;
        cpu.ds = cpu.es = e.ds;
        e.m.far_call(pc::FarAddress{e.cs, routine}, cpu);
        return 0;
    }
    services::dos_print(e, e.offset_of(e.g.database.format_message));
    services::read_key(e);
    return 0;
}

// The bytes of the encoded line at `at`, its closing 00h included, or 0 when the line (a code's
// argument bytes included) does not end within the record's `size` bytes.
uint32_t line_length(const uint8_t* r, uint32_t at, uint32_t size) {
    for (uint32_t i = at; i < size;) {
        const uint8_t b = r[i++];
        if (b == 0) return i - at;
        if (b == kCodeRun)
            i += 2;
        else if (b == kCodeEscape || b <= kCodeCapWordSpace)
            i += 1;
    }
    return 0;
}

}  // namespace

uint16_t parse_page(Engine& e, uint16_t record_length) {
    const DatabaseState& db = e.g.database.db;
    return parse_page_at(e, db.page_buffer, record_length, db.wide);
}

uint16_t parse_page_at(Engine& e, uint16_t start, uint16_t record_length, bool wide) {
    PageState& p = e.page;
    const uint8_t* r = e.at(start);
    // The record is read only within the bytes that arrived: a record whose tables or lines claim
    // more than that is refused like a bad kind byte rather than read past its end.
    uint32_t at = 0;
    const uint32_t size = record_length;
    auto count = [&](bool two_bytes, uint16_t& value) {
        if (at + (two_bytes ? 2u : 1u) > size) return false;
        value = r[at++];
        if (two_bytes) value = uint16_t(value | r[at++] << 8);
        return true;
    };

    if (size < 1 || (r[0] != kPageKindPlain && r[0] != kPageKindHilites)) return report_format_error(e);
    ++at;
    p.page_buffer = start;
    p.page_end = uint16_t(start + size);
    p.has_hilites = r[0] == kPageKindHilites;
    p.link_size = wide ? kWideLinkSize : kNarrowLinkSize;

    if (!count(wide, p.link_count)) return report_format_error(e);
    p.link_table = uint16_t(start + at);
    at += uint32_t(p.link_count) * p.link_size;
    p.last_link = p.link_count ? uint16_t(p.link_table + (p.link_count - 1) * p.link_size) : p.link_table;

    p.hilite_table = 0;
    p.hilite_count = 0;
    if (p.has_hilites) {
        if (!count(false, p.hilite_count)) return report_format_error(e);
        p.hilite_table = uint16_t(start + at);
        at += uint32_t(p.hilite_count) * kHiliteSize;
    }

    if (!count(wide, p.line_count)) return report_format_error(e);
    update_more_than_window(e);

    p.column_search = at < size && r[at] == kColumnSearchMarker;
    if (p.column_search) at += 2;
    if (at > size) return report_format_error(e);
    // The title and every text line end within the record, as its counts and tables must: a record
    // cut short is refused, not shown with lines missing.
    for (uint32_t line = 0, walk = at; line <= p.line_count; ++line) {
        const uint32_t length = line_length(r, walk, size);
        if (!length) return report_format_error(e);
        walk += length;
    }

    char title[kLineBufferSize];
    at += decode_line(e, r + at, r + size, title);
    services::text_fit(title, kTitleWidth);
    std::memcpy(p.page_title, title, kTitleWidth + 1);
    p.first_text_line = uint16_t(start + at);
    return 1;
}

uint16_t line_at(Engine& e, uint16_t n) {
    const PageState& p = e.page;
    if (n > p.line_count) return 0;
    uint32_t at = p.first_text_line;
    const uint8_t* s = e.at(0);
    while (n > 0 && at < p.page_end) {
        const uint8_t b = s[at++];
        if (b == 0)
            --n;
        else if (b == kCodeRun)
            at += 2;
        else if (b == kCodeEscape || b <= kCodeCapWordSpace)
            at += 1;
    }
    return uint16_t(at < p.page_end ? at : p.page_end);
}

uint16_t link_column(const Engine& e, uint16_t link) { return link ? *e.at(link) : 0; }

uint16_t link_line(const Engine& e, uint16_t link) {
    if (!link) return 0;
    const uint8_t* r = e.at(link);
    return uint16_t(r[1] | (r[2] >> kLinkLineHighShift) << 8);
}

uint16_t link_width(const Engine& e, uint16_t link) { return link ? uint16_t(e.at(link)[2] & kLinkWidthMask) : 0; }

int16_t link_target(const Engine& e, uint16_t link) {
    if (!link) return 0;
    const uint8_t* r = e.at(link);
    if (e.page.link_size == kWideLinkSize) return int16_t(uint16_t(r[3] | r[4] << 8));
    return r[3] >= kNarrowCommandBase ? int16_t(r[3] - 256) : int16_t(r[3]);
}

void update_more_than_window(Engine& e) {
    PageState& p = e.page;
    p.more_than_window = p.line_count > e.window_text_rows;
}

}  // namespace orvex::database
