// about_box, about_text_line and about_picture. The credit lines are centred between the frame's bars
// when the program is compiled; the manual's lines are fitted to 47 columns when the box is drawn.
#include "engine/screens/about.h"

#include <array>
#include <cstring>
#include <string_view>

#include "engine/mouse/menu_input.h"
#include "engine/screens/screens_engine.h"
#include "engine/services/keyboard.h"
#include "engine/services/strings.h"
#include "engine/video/text_output.h"
#include "engine/viewer/draw_line.h"
#include "engine/viewer/window.h"
#include "wire/ox_format.h"

namespace orvex::screens {

namespace {

constexpr uint16_t kBoxColumn = 13;
constexpr uint16_t kPad = 2;
constexpr uint16_t kFirstRow = 4;
// With pad 2 the left bar stands in column 13 + 2 = 15 and the 48 cells inside it are columns 16
// to 63. Text from column 17 therefore leaves one blank after the bar, and its 47 columns end at
// 63, just before the right bar.
constexpr uint16_t kTextColumn = 17;
constexpr uint16_t kTextWidth = 47;
constexpr uint16_t kMaxLineCharacters = 70;
constexpr uint16_t kMaxLeadingLines = 5;
using wire::ox::kFlagShowLeading;
constexpr uint8_t kLineFeed = 0x0A, kCarriageReturn = 0x0D;

constexpr int kTopMargin = 0, kBoxTop = 1, kInterior = 2, kSeparator = 3, kFirstCredit = 4;
constexpr int kBoxBottom = 8, kBottomMargin = 9;
constexpr int kCreditLines = 4;

constexpr size_t kInside = 48;  // between the two bars
constexpr uint8_t kRun = 0x01;
constexpr uint8_t kBar = 0xBA;

using Line = std::array<uint8_t, 64>;

// A credit line: the text centred between two bars, an odd spare blank on the right, as a picture line.
constexpr Line credit_line(std::string_view text) {
    // The zero fill leaves a 0 byte after the closing bar, as the string literals of about_picture
    // have. The longest result, a text of 46 characters with one blank each side, takes 54 of the
    // 64 bytes.
    Line line{};
    // A text of 33 characters gets (48 - 33) / 2 = 7 blanks before it and 48 - 33 - 7 = 8 after
    // it.
    const size_t before = (kInside - text.size()) / 2, after = kInside - text.size() - before;
    size_t n = 0;
    line[n++] = kBar;
    // An empty run is left out, because its count would put a 0 byte in the middle of the line.
    if (before) {
        line[n++] = kRun;
        line[n++] = uint8_t(before);
        line[n++] = ' ';
    }
    for (char c : text) line[n++] = uint8_t(c);
    if (after) {
        line[n++] = kRun;
        line[n++] = uint8_t(after);
        line[n++] = ' ';
    }
    line[n++] = kBar;
    return line;
}

constexpr std::string_view kCredits[kCreditLines] = {
    "Orvex Display Engine, Version 4.1 (Orvex team)",
    "Written from scratch by the Orvex developers",
    "Free to use, to copy and to share",
    "Manuals are compiled from .oxs sources by oxc",
};
// The sizes are unsigned, so a text longer than 48 characters would make the blank counts in
// credit_line wrap round.
static_assert(kCredits[0].size() <= kInside && kCredits[1].size() <= kInside && kCredits[2].size() <= kInside &&
              kCredits[3].size() <= kInside);

constexpr Line kCreditPictureLines[kCreditLines] = {
    credit_line(kCredits[0]), credit_line(kCredits[1]), credit_line(kCredits[2]), credit_line(kCredits[3]),
};

}  // namespace

// The order must agree with kTopMargin to kBottomMargin, by which about_box picks its lines. Each
// line comes to 50 cells: a run of 0x32 blanks, or two frame characters round 0x30 = 48 cells.
const PictureLine about_picture[kAboutLines] = {
    reinterpret_cast<const uint8_t*>("\x01\x32 "),
    reinterpret_cast<const uint8_t*>("\xC9\x01\x30\xCD\xBB"),
    reinterpret_cast<const uint8_t*>("\xBA\x01\x30 \xBA"),
    reinterpret_cast<const uint8_t*>("\xC7\x01\x30\xC4\xB6"),
    kCreditPictureLines[0].data(),
    kCreditPictureLines[1].data(),
    kCreditPictureLines[2].data(),
    kCreditPictureLines[3].data(),
    reinterpret_cast<const uint8_t*>("\xC8\x01\x30\xCD\xBC"),
    reinterpret_cast<const uint8_t*>("\x01\x32 "),
};

// Each call scans again from the start of the leading text, so calls need no order. The buffer is
// also overwritten by the lines passed on the way, and means nothing after a result of 0.
uint16_t about_text_line(Engine& e, char* buffer, uint16_t n) {
    const database::DatabaseState& db = e.g.database.db;
    if (n == 0) {
        const size_t len = strnlen(db.manual_name, database::kManualNameSize - 1);
        std::memcpy(buffer, db.manual_name, len);
        buffer[len] = 0;
        return 1;
    }
    if (!(db.manual_flags & kFlagShowLeading) || !db.header_buffer) return 0;

    // The leading text ends at the end mark, which the loader has found at offset 512 or less.
    const uint8_t* text = e.at(db.header_buffer);
    // One past the last offset the end mark can have; each read below is checked against it first.
    const uint8_t* end = text + database::kEndMarkLimit + 1;
    for (uint16_t m = 1; m <= kMaxLeadingLines && text < end && *text != database::kEndMark; ++m) {
        uint16_t copied = 0;
        // A line of 100 characters comes out as two, of 70 and 30; both count towards the limit of
        // five.
        while (text < end && *text != database::kEndMark && *text != kLineFeed && copied < kMaxLineCharacters)
            buffer[copied++] = char(*text++);
        if (copied > 0 && uint8_t(buffer[copied - 1]) == kCarriageReturn) --copied;
        buffer[copied] = 0;
        if (m == n) return 1;
        // A line cut at 70 characters has no line feed here, so the next round goes on with its
        // remainder. An empty line counts as a line and is returned as an empty string.
        if (text < end && *text == kLineFeed) ++text;
    }
    return 0;
}

uint16_t about_box(Engine& e) {
    const uint8_t a = uint8_t(e.g.database.colours.cursor_attr & video::kNoBlink);
    auto draw = [&](int line, uint16_t row) { viewer::draw_line(e, about_picture[line], row, kBoxColumn, a, kPad); };
    char buffer[kAboutBufferSize];
    auto write_fitted = [&](uint16_t row) {
        services::text_fit(buffer, kTextWidth);
        video::put_string(e, buffer, row, kTextColumn, a);
    };

    auto draw_box = [&] {
        draw(kTopMargin, kFirstRow);
        draw(kBoxTop, kFirstRow + 1);
        uint16_t r = kFirstRow + 2;
        if (about_text_line(e, buffer, 1)) {
            // The row moves on only when a line was found, so an interior drawn for a missing line
            // is covered by the next one or by the separator. With two leading lines the name is
            // on row 6, the lines on 7 and 8, and the separator on 9.
            for (uint16_t n = 0; n <= kMaxLeadingLines; ++n) {
                draw(kInterior, r);
                if (about_text_line(e, buffer, n)) {
                    write_fitted(r);
                    ++r;
                }
            }
        } else {
            // Without leading text the name stands on row 7, between two blank rows.
            for (uint16_t i = 0; i < 3; ++i) draw(kInterior, uint16_t(r + i));
            about_text_line(e, buffer, 0);
            write_fitted(uint16_t(r + 1));
            r = uint16_t(r + 3);
        }
        for (int line = kSeparator; line <= kBottomMargin; ++line) draw(line, r++);
    };
    static_assert(kFirstCredit == kSeparator + 1 && kBoxBottom == kFirstCredit + kCreditLines);
    draw_box();

    // The box stays over the page when the screen's rows change meanwhile.
    viewer::WindowLayout layout(e, draw_box);
    // draw_box refers to the locals of this function, so the layout has to end with it; the wait
    // gets the layout to redraw the box through it.
    mouse::wait_any_input(e, &layout);
    return 0;
}

}  // namespace orvex::screens
