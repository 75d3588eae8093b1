// title_screen: the title page written from the top-left corner, its links and hilites painted as on
// a page, the engine lines, the bottom line, and the marching frame. The frame is three pictures of a
// top and a bottom line (row 17 and row 20, columns 13-68) and four side cells; drawn one after the
// other, the dashes of the top line move right and those of the bottom line left.
#include "engine/screens/title_screen.h"

#include <array>
#include <string_view>

#include "engine/database/decode_line.h"
#include "engine/database/loader.h"
#include "engine/database/page_record.h"
#include "engine/mouse/driver_calls.h"
#include "engine/mouse/menu_input.h"
#include "engine/services/delay.h"
#include "engine/services/dos.h"
#include "engine/screens/screens_engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/adapter.h"
#include "engine/video/text_output.h"
#include "engine/viewer/draw_line.h"
#include "engine/viewer/page_display.h"
#include "wire/ox_format.h"

namespace orvex::screens {

namespace {

constexpr int16_t kTitleTopic = 0;
using wire::ox::kFlagPlainWait, wire::ox::kFlagNoEngineLines;

constexpr uint16_t kEngineLineRow = 21;
constexpr uint16_t kEngineLineColumn = 14;
constexpr uint16_t kBottomColumn = 24;
constexpr uint16_t kFrameTopRow = 17;
constexpr uint16_t kFrameBottomRow = 20;
constexpr uint16_t kFrameLeft = 13;
constexpr uint16_t kFrameRight = 68;
constexpr uint16_t kPauseSnow = 20;
constexpr uint16_t kPausePlain = 90;

// The two engine lines, 55 characters each, as picture lines.
const uint8_t kEngineLines[2][64] = {
    "\x01\x0C Orvex Display Engine Version 4.1\x01\x0B ",
    "\x01\x05 Written from scratch by the Orvex developers\x01\x06 ",
};

constexpr char kReading[] = "Reading data file. Please wait ...";
constexpr char kPressKey[] = "  Press any key to continue ...   ";

// Code page 437 frame characters.
constexpr char kDouble = '\xCD', kSide = '\xBA';
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';

constexpr size_t kFrameWidth = kFrameRight - kFrameLeft + 1;  // 56
using FrameLine = std::array<char, kFrameWidth + 1>;

// `before`, the dash run (two blanks, then eight times four dashes and two blanks), `after`.
constexpr FrameLine frame_line(std::string_view before, std::string_view after) {
    FrameLine line{};
    size_t n = 0;
    for (char c : before) line[n++] = c;
    line[n++] = ' ';
    line[n++] = ' ';
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 4; ++k) line[n++] = kDouble;
        line[n++] = ' ';
        line[n++] = ' ';
    }
    for (char c : after) line[n++] = c;
    line[n] = 0;
    return line;
}

constexpr char kTL1[] = {kTopLeft, kDouble, 0}, kTL3[] = {kTopLeft, kDouble, kDouble, kDouble, 0};
constexpr char kBL1[] = {kBottomLeft, kDouble, 0}, kBL3[] = {kBottomLeft, kDouble, kDouble, kDouble, 0};
constexpr char kTR1[] = {kDouble, kTopRight, 0}, kTR3[] = {kDouble, kDouble, kDouble, kTopRight, 0};
constexpr char kBR1[] = {kDouble, kBottomRight, 0}, kBR3[] = {kDouble, kDouble, kDouble, kBottomRight, 0};
constexpr char kDashesAndBlanks[] = {kDouble, kDouble, kDouble, kDouble, ' ', ' ', 0};

struct Frame {
    FrameLine top;
    char sides[4];  // row 18 left, row 18 right, row 19 left, row 19 right
    FrameLine bottom;
};

constexpr Frame kFrames[3] = {
    {frame_line("", kDashesAndBlanks), {kSide, kSide, kSide, kSide}, frame_line("", kDashesAndBlanks)},
    {frame_line(kTL1, kTR3), {kSide, kSide, ' ', ' '}, frame_line(kBL3, kBR1)},
    {frame_line(kTL3, kTR1), {' ', kSide, kSide, ' '}, frame_line(kBL1, kBR3)},
};
static_assert(kFrames[0].top[kFrameWidth - 1] == ' ' && kFrames[0].top[kFrameWidth] == 0);
static_assert(kFrames[1].top[kFrameWidth - 1] == kTopRight && kFrames[2].bottom[kFrameWidth - 1] == kBottomRight);

void draw_frame_piece(Engine& e, const Frame& f, uint8_t attr) {
    video::put_string(e, f.top.data(), kFrameTopRow, kFrameLeft, attr);
    video::put_cell(e, uint8_t(f.sides[0]), kFrameTopRow + 1, kFrameLeft, attr);
    video::put_cell(e, uint8_t(f.sides[1]), kFrameTopRow + 1, kFrameRight, attr);
    video::put_cell(e, uint8_t(f.sides[2]), kFrameTopRow + 2, kFrameLeft, attr);
    video::put_cell(e, uint8_t(f.sides[3]), kFrameTopRow + 2, kFrameRight, attr);
    video::put_string(e, f.bottom.data(), kFrameBottomRow, kFrameLeft, attr);
}

// The row of the reading and press-a-key lines: the screen's last (row 24 of 25; row 23 of a
// 24-row screen, which the two engine lines on rows 21 and 22 still leave free).
uint16_t bottom_row(Engine& e) { return uint16_t(video::screen_rows(e) - 1); }

// The page's lines from row 0, each cut at the screen's width, and none below the screen's last row.
void draw_title_page(Engine& e) {
    const viewer::PageState& p = e.g.viewer.page;
    const uint16_t rows = video::screen_rows(e);
    char line[viewer::kLineBufferSize];
    uint16_t at = database::line_at(e, 0);
    for (uint16_t i = 0; i < p.line_count && i < rows && at; ++i) {
        at = uint16_t(at + database::decode_page_line(e, at, line));
        line[video::kScreenColumns] = 0;
        video::put_string(e, line, i, 0, e.g.database.colours.text_attr);
    }
}

// paint_marks with the window's text starting on row 0 and the page unscrolled.
void paint_title_marks(Engine& e) {
    viewer::ViewerGlobals& v = e.g.viewer;
    const uint16_t text_top = v.window.text_top;
    const uint16_t first_line = v.view.first_line;
    v.window.text_top = 0;
    v.view.first_line = 0;
    viewer::paint_marks(e);
    v.window.text_top = text_top;
    v.view.first_line = first_line;
}

}  // namespace

uint16_t title_screen(Engine& e, uint16_t reading) {
    const database::DatabaseState& db = e.g.database.db;
    const database::ColourSet& c = e.g.database.colours;

    // A title page that cannot be loaded leaves the page in force untouched; it is not drawn in its
    // place, and the rest of the screen still comes up.
    const bool loaded = database::load_page(e, kTitleTopic);
    if (loaded) draw_title_page(e);
    if (!(db.manual_flags & kFlagNoEngineLines)) {
        viewer::draw_line(e, kEngineLines[0], kEngineLineRow, kEngineLineColumn, c.text_attr, 0);
        viewer::draw_line(e, kEngineLines[1], kEngineLineRow + 1, kEngineLineColumn, c.text_attr, 0);
    }
    if (loaded) paint_title_marks(e);

    if (reading) {
        video::put_string(e, kReading, bottom_row(e), kBottomColumn, c.link_attr);
        return 0;
    }
    video::put_string(e, kPressKey, bottom_row(e), kBottomColumn, c.link_attr);
    if (db.manual_flags & kFlagPlainWait) {
        mouse::wait_any_input(e);
        return 0;
    }

    const uint16_t pause = (db.option_flags & database::kOptionSnow) ? kPauseSnow : kPausePlain;
    // The buttons are looked at once a cycle, which a click of the usual length falls between; the
    // driver's press counts tell of such a click, and it ends the screen as a held button does.
    mouse::mouse_take_presses(e);
    for (;;) {
        for (const Frame& f : kFrames) {
            draw_frame_piece(e, f, c.link_attr);
            services::delay_ms(e, pause);
        }
        // The console status call lets DOS act on Ctrl-C and Ctrl-Break while the frame runs.
        services::dos_call(e, services::kDosInputStatus);
        if (services::key_waiting(e) || mouse::mouse_button_down(e)) break;
        if (mouse::mouse_take_presses(e)) {
            mouse::mouse_wait_release(e);
            return 0;
        }
    }
    mouse::wait_any_input(e);
    return 0;
}

}  // namespace orvex::screens
