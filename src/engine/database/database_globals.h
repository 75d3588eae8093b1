// The globals of the hypertext database: the current colours and options, the manual list built by
// discovery, the open database with its header and page buffers, and the work areas of the search.
// Pointers of the stored layout are offsets in the data segment (0 for none).
#pragma once

#include <cstdint>

#include "engine/video/video_globals.h"
#include "wire/ox_format.h"

namespace orvex::database {

// The manual list. The original engine kept 16 entries, a bound of its memory; the list here holds
// every manual a library of converted documentation gives (the Manual Selection Menu pages past 16).
constexpr int kMaxManuals = 64;
constexpr int kManualNameSize = wire::ox::kMaxNameLength + 1;  // 49 characters and a NUL
constexpr int kMaxDictionary = wire::ox::kMaxDictionaryWords;
// The stored values of the format (wire/ox_format.h, shared with the tool chain).
using wire::ox::kSetupRecordSize, wire::ox::kEndMark, wire::ox::kFormatNarrow, wire::ox::kFormatWide;
using wire::ox::kFormatNarrowAlt, wire::ox::kPageKindPlain, wire::ox::kPageKindHilites;
constexpr uint16_t kEndMarkLimit = wire::ox::kMaxLeadingText;  // the end mark stands at offset 512 or less
// A link record: column, line, width and a target of one byte (narrow) or two (wide).
using wire::ox::kNarrowLinkSize, wire::ox::kWideLinkSize;
// Topics 0, 1 and 2 are the title page, the index and the Main Menu: a database has at least these.
constexpr uint16_t kMinTopics = 3;
constexpr int16_t kIndexTopic = 1;  // the index page, which the look-up reads

// Display buffers that hold one decoded line: 99 characters and a NUL.
constexpr uint16_t kLineBufferSize = 100;

// The seven attributes the program draws with (video/video_globals.h, where the layers below read them).
using video::ColourSet;

// The 20 stored bytes of colours and options in every database file.
struct SetupRecord {
    uint8_t mono_attrs[8];
    uint8_t colour_attrs[8];
    uint8_t option_flags;
    uint8_t printer_filter;
    uint8_t manual_flags;
    uint8_t spare;
};
static_assert(sizeof(SetupRecord) == kSetupRecordSize);

using wire::ox::kOptionSnow, wire::ox::kOptionComposite, wire::ox::kOptionNoZoom;

struct ManualEntry {
    uint16_t name = 0;  // offset of the NUL-terminated manual name
    uint16_t path = 0;  // offset of the NUL-terminated path as found
    uint16_t header_size = 0;
    uint16_t page_size = 0;
};

struct DatabaseState {
    int16_t database_handle = 0;
    uint16_t current_manual = 0;
    uint8_t wide = 0;
    uint8_t link_size = kNarrowLinkSize;
    uint16_t header_buffer = 0;  // header size + 10 bytes
    uint16_t page_buffer = 0;    // page size + 10 bytes
    char manual_name[kManualNameSize] = {};
    uint16_t setup_offset = 0;
    uint8_t mono_attrs[8] = {};
    uint8_t colour_attrs[8] = {};
    uint8_t option_flags = 0;
    uint8_t printer_filter = 0;
    uint8_t manual_flags = 0;
    uint8_t spare_setup = 0;
    uint16_t dictionary_size = 0;
    uint16_t dictionary[kMaxDictionary + 1] = {};  // word n (1..255) starts at dictionary[n]
    uint16_t topic_count = 0;
    uint16_t topic_table = 0;  // first topic table entry, inside header_buffer
    // What the open file was when it was opened (or its setup record last saved): save_setup writes
    // only into a file whose size and first header_size bytes are still these.
    uint16_t header_size = 0;  // the bytes of the header in header_buffer
    uint32_t file_size = 0;
};

// Work areas of the search for databases.
constexpr int kPathValueMax = 255;        // HELPPATH and PATH are read up to this many characters
constexpr int kFullPathMax = 79;          // directory and found name
constexpr uint16_t kProbeBufferSize = wire::ox::kProbeBytes;
constexpr int kDtaSize = 43;
constexpr int kDtaNameOffset = 0x1E;

struct DiscoveryArea {
    char directory[kPathValueMax + 2] = {};      // an element and its closing backslash
    char path_value[kPathValueMax + 1] = {};     // the value of HELPPATH or PATH
    char pattern[kPathValueMax + 2 + 4 + 1] = {};    // the directory followed by *.OX
    uint8_t dta[kDtaSize] = {};
    char full_path[kFullPathMax + 3 + 1] = {};   // room for ".OX" appended by probe_database
    uint16_t probe_header_size = 0;
    uint16_t probe_page_size = 0;
};

constexpr uint16_t kTitleWidth = 78;  // a page title: the title row inside the viewer's frame

// The page now loaded: a parse of the record in page_buffer, which stays compressed.
struct PageState {
    uint16_t page_buffer = 0;   // start of the page record
    uint16_t page_end = 0;      // the byte after the record: nothing at or past it is read
    uint16_t link_table = 0;    // first link record
    uint16_t link_count = 0;
    uint16_t link_size = 4;     // 4 narrow, 5 wide
    uint16_t last_link = 0;     // meaningless when link_count is 0
    uint8_t has_hilites = 0;
    uint16_t hilite_table = 0;
    uint16_t hilite_count = 0;
    uint16_t line_count = 0;
    uint8_t column_search = 0;
    uint16_t first_text_line = 0;
    char page_title[kTitleWidth + 1] = {};  // centred in 78 columns
    uint8_t more_than_window = 0;
};

struct DatabaseGlobals {
    ColourSet colours;  // the current colours
    ManualEntry manual_list[kMaxManuals];
    uint16_t manual_count = 0;
    DatabaseState db;
    DiscoveryArea discovery;
    uint8_t format_reported = 0;  // the last open_database printed the format message
    uint8_t lookup_all = 0;       // a look-up tries the other manuals too (viewer/lookup_manuals.h)
    // The code offset of the routine that shows the format message of a page that cannot be parsed
    // as a box over the screen and waits for a key (the screens' format_error_box); 0 before the
    // start-up installs it, when the message is printed through DOS instead.
    uint16_t format_box_routine = 0;
    char format_message[56] = "\r\nOrvex Engine: Data file format or other file error.\r\n";
};

}  // namespace orvex::database
