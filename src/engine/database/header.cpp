// The header walk of a database file over the bytes that were read of it.
#include "engine/database/header.h"

#include "engine/database/database_globals.h"

namespace orvex::database {

HeaderLayout read_header(const uint8_t* bytes, uint16_t count) {
    using Status = HeaderLayout::Status;
    HeaderLayout h;
    // The end mark is the first 1Ah at offset 0 to 512; without one the mark counts as at 512.
    uint32_t at = kEndMarkLimit;
    for (uint32_t i = 0; i <= kEndMarkLimit && i < count; ++i) {
        if (bytes[i] == kEndMark) {
            at = i;
            break;
        }
    }
    ++at;
    if (at >= count) return h;
    h.format = bytes[at++];
    if (h.format != kFormatNarrow && h.format != kFormatWide && h.format != kFormatNarrowAlt) {
        h.status = Status::bad_format;
        return h;
    }
    h.wide = h.format == kFormatWide;

    h.name = uint16_t(at);
    uint32_t n = 0;
    while (true) {
        if (at + n >= count) return h;
        if (bytes[at + n] == 0) break;
        if (++n >= uint32_t(kManualNameSize)) {
            h.status = Status::name_too_long;
            return h;
        }
    }
    at += n + 1;

    h.setup = uint16_t(at);
    at += kSetupRecordSize;
    if (at >= count) return h;
    h.dictionary_size = bytes[at++];
    for (uint16_t w = 1; w <= h.dictionary_size; ++w) {
        h.words[w] = uint16_t(at);
        while (at < count && bytes[at] != 0) ++at;
        if (at >= count) return h;
        ++at;
    }

    if (at + (h.wide ? 2u : 1u) > count) return h;
    h.topic_count = bytes[at++];
    if (h.wide) h.topic_count = uint16_t(h.topic_count | (bytes[at++] << 8));
    h.topic_table = uint16_t(at);
    at += uint32_t(h.topic_count) * 4;
    if (at >= count) return h;
    h.end = uint16_t(at);
    h.status = (bytes[at] == kPageKindPlain || bytes[at] == kPageKindHilites) ? Status::ok : Status::bad_page_mark;
    // Every database has its title page, index and Main Menu: a file with fewer topics is none.
    if (h.status == Status::ok && h.topic_count < kMinTopics) h.status = Status::too_few_topics;
    return h;
}

uint32_t topic_offset(const uint8_t* bytes, const HeaderLayout& h, uint16_t t) {
    const uint8_t* p = bytes + h.topic_table + t * 4u;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t first_topic_outside(const uint8_t* bytes, const HeaderLayout& h, uint32_t file_size) {
    uint32_t previous = 0;
    for (uint16_t t = 0; t < h.topic_count; ++t) {
        const uint32_t offset = topic_offset(bytes, h, t);
        if (offset < previous || offset > file_size) return t;
        previous = offset;
    }
    return h.topic_count;
}

}  // namespace orvex::database
