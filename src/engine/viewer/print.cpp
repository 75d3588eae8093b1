// print_topic, printer_write and the printer filter.
//
// Each byte goes to DOS on its own (function 40h, CX = 1) from print_byte in the data segment, so that
// a printer that fails in the middle raises the device error box for the byte it failed on and a
// cancelled write stops at once. Lines are decoded one at a time into print_line.
#include "engine/viewer/print.h"

#include <cstring>
#include <iterator>

#include "engine/database/decode_line.h"
#include "engine/database/page_record.h"
#include "engine/services/dos.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/services/files.h"
#include "wire/ox_format.h"

namespace orvex::viewer {

namespace {

constexpr uint8_t kFilterAscii = wire::ox::kPrinterFilterOn;
constexpr uint8_t kFilterControls = 0;
constexpr uint8_t kFirstPrintable = 0x20, kLastAscii = 0x7F;
constexpr uint8_t kUnprintable = '*';

struct FilterPair {
    uint8_t from, to;
};

// Arrows, bullets and frames to their nearest plain ASCII look-alikes; looked up from the first.
constexpr FilterPair kFilterTable[] = {
    {0x07, 'o'},  {0x10, '>'},  {0x11, '<'}, {0x18, '^'}, {0x19, 'v'}, {0x1A, '>'}, {0x1B, '<'},
    {0x1E, '^'},  {0x1F, 'v'},  {0xB3, '|'}, {0xBA, '|'}, {0xC9, '/'}, {0xBC, '/'}, {0xDA, '/'},
    {0xD9, '/'},  {0xBB, '\\'}, {0xC8, '\\'}, {0xBF, '\\'}, {0xC0, '\\'}, {0xAE, '<'}, {0xAF, '>'},
    {0xC4, '-'},  {0xCD, '='},  {0xFE, 'o'}, {0xF9, '.'}, {0xFA, '.'},
};
static_assert(std::size(kFilterTable) == 26);

// What printers take as control codes; blanked when the filter is off.
constexpr uint8_t kControlCodes[] = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x1A, 0x1B};
static_assert(std::size(kControlCodes) == 12);

constexpr char kOpening[] = " \r\n \r\n \r\n";
constexpr char kAfterTitle[] = "\r\n \r\n";
constexpr char kLineEnd[] = "\r\n";
constexpr char kNewPage[] = "\f \r\n \r\n \r\n";
constexpr char kContinued[] = "  ...continued";
constexpr char kClosing[] = "\f";

static_assert(kContinuedTitleLength + sizeof kContinued <= kPrintLineSize);
static_assert(kPrintLineSize >= kLineBufferSize);

}  // namespace

uint8_t printer_filter_byte(uint8_t c, uint8_t filter) {
    if (filter == kFilterAscii) {
        for (const FilterPair& p : kFilterTable) {
            if (p.from == c) {
                c = p.to;
                break;
            }
        }
        if (c < kFirstPrintable || c > kLastAscii) c = kUnprintable;
    } else if (filter == kFilterControls) {
        for (uint8_t control : kControlCodes)
            if (control == c) return ' ';
    }
    return c;
}

int16_t printer_write(Engine& e, const char* text, bool filtered) {
    const uint8_t filter = e.g.database.db.printer_filter;
    uint8_t& byte = e.print_byte;
    for (const char* p = text; *p; ++p) {
        byte = filtered ? printer_filter_byte(uint8_t(*p), filter) : uint8_t(*p);
        const services::DosResult w = services::file_write(e, kStandardPrinter, e.offset_of(&byte), 1);
        if (w.failed) return int16_t(w.error);
        if (w.value != 1) return -1;
    }
    return 0;
}

uint16_t print_topic(Engine& e, uint16_t lines_per_page) {
    if (services::output_status(e, kStandardPrinter).failed) return 0;

    const PageState& page = e.g.viewer.page;
    char* line = e.print_line;
    if (printer_write(e, kOpening, false)) return 0;
    printer_write(e, page.page_title, true);
    printer_write(e, kAfterTitle, false);

    uint16_t at = database::line_at(e, 0);
    for (uint16_t i = 0; i < page.line_count; ++i) {
        if (i > 0 && lines_per_page && i % lines_per_page == 0) {
            printer_write(e, kNewPage, false);
            const size_t kept = strnlen(page.page_title, kContinuedTitleLength);
            std::memcpy(line, page.page_title, kept);
            std::memcpy(line + kept, kContinued, sizeof kContinued);
            printer_write(e, line, true);
            printer_write(e, kAfterTitle, false);
        }
        at = uint16_t(at + database::decode_page_line(e, at, line));
        if (printer_write(e, line, true)) return 0;
        printer_write(e, kLineEnd, false);
    }
    printer_write(e, kClosing, false);
    return 1;
}

}  // namespace orvex::viewer
