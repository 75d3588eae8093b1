// The in-memory form of one manual, shared by every part of the .OX tool chain.
//
// The source parser fills a Manual, the writer turns it into database bytes, the reader turns database
// bytes back into a Manual and the printer writes a Manual as source text. Text is held as code page
// 437 byte strings exactly as a line decodes (one byte per screen cell); link and hilite records are
// held with their stored numbers, so that a database that was not made by the compiler can be
// described as it is. Source line numbers ride along so that the writer's errors can point at them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/ox_format.h"

namespace ox {

// The stored values of the format are wire/ox_format.h, shared with the engine's reader; the tool
// chain names some of them in its own terms and sizes.
using wire::ox::kFormatNarrow, wire::ox::kFormatWide, wire::ox::kFormatNarrowAlt, wire::ox::kEndMark;
constexpr size_t kMaxLeadingText = wire::ox::kMaxLeadingText;
constexpr size_t kMaxNameLength = wire::ox::kMaxNameLength;
constexpr size_t kSetupSize = wire::ox::kSetupRecordSize;
constexpr size_t kMaxDictionaryWords = wire::ox::kMaxDictionaryWords;

// Page record kind bytes and the column-search marker.
constexpr uint8_t kKindPlain = wire::ox::kPageKindPlain;
constexpr uint8_t kKindHilites = wire::ox::kPageKindHilites;
constexpr uint8_t kColumnSearchMark = 0xFF;

// Line codes.
using wire::ox::kCodeEnd, wire::ox::kCodeRun, wire::ox::kCodeWord, wire::ox::kCodeWordSpace;
using wire::ox::kCodeCapWord, wire::ox::kCodeCapWordSpace, wire::ox::kCodeEscape;

// Limits the engine's display and records put on the text.
constexpr size_t kMaxTextLine = 78;
constexpr size_t kMaxTitle = 87;
constexpr size_t kMaxLinkWidthField = wire::ox::kLinkWidthMask;  // W: a link covers W + 1 text positions
using wire::ox::kMaxLinkLine;
constexpr size_t kMaxHiliteLength = 127;
constexpr size_t kMaxHilites = 255;

// Narrow databases: 8-bit counts and targets; 252..255 are the commands -4..-1.
constexpr size_t kNarrowMaxTopics = wire::ox::kNarrowCommandBase;
constexpr size_t kNarrowMaxCount = 255;
constexpr size_t kWideMaxCount = 65535;

// Viewer command codes a link can carry (-5..-8 only in a wide database).
constexpr int kCmdExit = wire::ox::kCommandExit;
constexpr int kCmdBack = wire::ox::kCommandBack;
constexpr int kCmdPrevious = wire::ox::kCommandPrevious;
constexpr int kCmdNext = wire::ox::kCommandNext;
constexpr int kCmdFunctions = wire::ox::kCommandFunctions;
constexpr int kCmdLeave = wire::ox::kCommandLeave;
constexpr int kCmdManuals = wire::ox::kCommandManuals;
constexpr int kCmdOptions = wire::ox::kCommandOptions;

// The engine reads this many bytes of a file to probe it; the whole header and the byte after the
// topic table must lie within them.
constexpr size_t kProbeBytes = wire::ox::kProbeBytes;

// A link record. target is what the engine's link_target gives: a topic number (0 and above) or a
// command code (negative).
struct Link {
    uint16_t line = 0;
    uint8_t column = 0;
    uint8_t width = 0;  // the W field; the link covers W + 1 text positions from column
    int32_t target = 0;
    int source_line = 0;
    friend bool operator==(const Link& a, const Link& b) {
        return a.line == b.line && a.column == b.column && a.width == b.width && a.target == b.target;
    }
};

// A hilite record: length cells from text position column of the line, in hilite colour 1 or 2.
struct Hilite {
    uint16_t line = 0;
    uint8_t column = 0;
    uint8_t length = 1;
    uint8_t colour = 1;
    int source_line = 0;
    friend bool operator==(const Hilite& a, const Hilite& b) {
        return a.line == b.line && a.column == b.column && a.length == b.length && a.colour == b.colour;
    }
};

struct Page {
    std::string label;  // source label; empty in a Manual read from a database
    std::string title;  // code page 437 bytes
    std::vector<std::string> lines;
    std::vector<int> line_source;  // source line of each text line (may be empty)
    std::vector<Link> links;
    std::vector<Hilite> hilites;
    bool column_search = false;
    uint8_t column_search_byte = 0;  // the marker's second byte, which the engine skips
    bool force_hilite_table = false;  // kind FEh even with no hilite records
    int source_line = 0;
};

// The seven ColourSet attributes in stored order, then the spare eighth byte.
using ColourSet = std::array<uint8_t, 8>;

struct Setup {
    ColourSet mono{0x07, 0x70, 0x0F, 0x70, 0x07, 0x0F, 0x01, 0x00};
    ColourSet colour{0x1F, 0x70, 0x1E, 0x70, 0x17, 0x1B, 0x1A, 0x00};
    uint8_t option_flags = 0;
    uint8_t printer_filter = 0;
    uint8_t manual_flags = 0;
    uint8_t spare = 0;

    std::array<uint8_t, kSetupSize> bytes() const;
    static Setup from_bytes(const uint8_t* p);
    friend bool operator==(const Setup&, const Setup&) = default;
};

// option_flags, printer_filter and manual_flags bits.
using wire::ox::kOptionSnow, wire::ox::kOptionComposite, wire::ox::kOptionNoZoom, wire::ox::kPrinterFilterOn;
using wire::ox::kFlagPlainWait, wire::ox::kFlagNoEngineLines, wire::ox::kFlagShowLeading;

struct Manual {
    std::string leading;  // bytes before the end mark
    std::string name;
    Setup setup;
    std::optional<std::vector<std::string>> dictionary;  // none: the writer chooses one
    std::optional<uint8_t> format;                       // none: the writer chooses narrow or wide
    std::vector<Page> topics;

    int name_line = 0, dictionary_line = 0, format_line = 0, leading_line = 0;
};

// A message about a place in the source (line 0 when it concerns the whole file).
struct Diagnostic {
    int line = 0;
    bool warning = false;
    std::string message;
};

}  // namespace ox
