// The window's layout, frame and marks. The frame lines are the frame picture (viewer/viewer_pictures.h).
#include "engine/viewer/window.h"

#include <cstring>

#include "engine/database/page_record.h"
#include "engine/mouse/driver_calls.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/video/adapter.h"
#include "engine/video/screen_save.h"
#include "engine/video/text_output.h"
#include "engine/viewer/page_display.h"
#include "engine/viewer/viewer_pictures.h"

namespace orvex::viewer {

namespace {

constexpr uint16_t kLastColumn = 79;
constexpr uint16_t kNameColumn = 2;
constexpr uint16_t kLabelColumn = 50;
constexpr uint16_t kUpperMarkColumn = 70;
constexpr uint16_t kLowerMarkColumn = 2;
// Code page 437's single vertical line, the same character that closes both ends of the frame
// picture's title row.
constexpr uint8_t kVerticalBar = 0xB3;

// F1 Help, F10 Exit and Esc GoBack between half blocks; the key parts are shown inverse.
constexpr char kStatusLabels[] = "\xDD" "F1" "\xDE" "Help" "\xDD" "F10" "\xDE" "Exit" "\xDD" "Esc" "\xDE" "GoBack";
// 8 + 9 + 11 characters. Drawn from column 50 the labels end at column 77, inside the frame;
// kKeyParts depends on these widths.
static_assert(sizeof kStatusLabels - 1 == 28);
struct KeyPart {
    uint16_t column, count;
};
// Screen columns of each key with its two half blocks: F1 at 50-53, F10 at 58-62, Esc at 67-71. A
// change to kStatusLabels or kLabelColumn must be carried over here.
constexpr KeyPart kKeyParts[] = {{50, 4}, {58, 5}, {67, 5}};

constexpr char kMoreUp[] = " More \x18 ";
constexpr char kMoreDown[] = " More \x19 ";
// Eight double-line characters, as many as a More mark has, so that erasing one restores the
// separator or bottom line beneath it.
constexpr char kMoreErased[] = "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";
constexpr char kPrinting[] = " Printing ";
constexpr char kPrintingErased[] = "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";

void draw_frame_line(Engine& e, int line, uint16_t row, uint8_t attr) {
    draw_line(e, frame_picture[line], row, 0, attr, 0);
}

// The saved screen in force (start-up or pop-up), or 0.
uint16_t saved_screen(Engine& e) { return e.g.video.current_save; }

// Puts back the saved screen beside a half window.
void uncover_saved_rows(Engine& e) {
    // The covered rows come from the window's geometry, so set_window_mode must have run first.
    // With 25 rows the upper window restores rows 13-24 and the lower one rows 0-12; a full window
    // restores nothing.
    const WindowGeometry& w = e.g.viewer.window;
    const uint16_t save = saved_screen(e);
    if (!save) return;
    const uint16_t rows = video::screen_rows(e);
    if (w.window_mode == kWindowUpper && w.frame_bottom + 1u < rows)
        video::restore_rows(e, save, uint16_t(w.frame_bottom + 1), uint16_t(rows - 1));
    else if (w.window_mode == kWindowLower && w.frame_top > 0)
        video::restore_rows(e, save, 0, uint16_t(w.frame_top - 1));
}

}  // namespace

// Computes geometry only and draws nothing; callers redraw afterwards. With 25 rows, half is 12:
// full has frame rows 0-24 and 21 text rows, upper 0-12 and 9, lower 13-24 and 8.
void set_window_mode(Engine& e, uint16_t m) {
    WindowGeometry& w = e.g.viewer.window;
    const uint16_t rows = video::screen_rows(e);
    const uint16_t half = rows / 2;
    // Also makes toggle_window wrap round: lower plus one is 3, which becomes full.
    if (m > kWindowLower) m = kWindowFull;
    w.window_mode = m;
    w.frame_top = m == kWindowLower ? uint16_t(rows - half) : 0;
    w.frame_bottom = m == kWindowUpper ? half : uint16_t(rows - 1);
    // The top line, title row and separator take three rows, and the bottom line is left out by
    // the subtraction.
    w.text_rows = uint16_t(w.frame_bottom - w.frame_top - 3);
    w.text_top = uint16_t(w.frame_top + 3);
    e.g.video.text_window = {1, uint8_t(w.text_top), uint8_t(kTextWidth), uint8_t(w.frame_bottom - 1)};
    w.layout_rows = rows;
    // The mouse keeps the whole screen even when the window is a half.
    mouse::mouse_set_range(e, 0, kLastColumn, 0, uint16_t(rows - 1));
}

bool window_out_of_date(Engine& e) { return video::screen_rows(e) != e.g.viewer.window.layout_rows; }

// Keeps the reader's place as far as the new height allows, then redraws everything.
void relayout_window(Engine& e) {
    ViewerGlobals& v = e.g.viewer;
    set_window_mode(e, v.window.window_mode);
    database::update_more_than_window(e);
    int first = v.view.first_line;
    const int rows = v.window.text_rows;
    // Signed arithmetic lets a page shorter than the window go below zero, which the next line
    // turns into 0. For 100 lines and 21 rows, a first line of 90 becomes 79.
    if (int(v.page.line_count) - first < rows) first = int(v.page.line_count) - rows;
    if (first < 0) first = 0;
    if (v.view.cursor) {
        const int line = database::link_line(e, v.view.cursor);
        if (line >= first + rows) first = line - rows + 1;
        if (line < first) first = line;
    }
    v.view.first_line = uint16_t(first);
    draw_frame(e);
    draw_page(e);
    draw_more_marks(e);
}

// Steps through full, upper and lower. The new geometry must be set before the saved rows are
// restored, since it decides which rows those are.
void toggle_window(Engine& e) {
    WindowGeometry& w = e.g.viewer.window;
    set_window_mode(e, uint16_t(w.window_mode + 1));
    if (w.window_mode == kWindowFull) e.g.viewer.view.first_line = 0;
    uncover_saved_rows(e);
    database::update_more_than_window(e);
    draw_frame(e);
    draw_page(e);
}

// Leaves the text area empty, so a draw_page has to follow.
void draw_frame(Engine& e) {
    const WindowGeometry& w = e.g.viewer.window;
    const database::ColourSet& c = e.g.database.colours;
    uncover_saved_rows(e);
    const uint16_t save = saved_screen(e);
    // Beside a half window the saved screen is still visible, so its own border colour stays in
    // force.
    if (w.window_mode == kWindowFull || !save)
        video::set_border(e, c.border_attr);
    else
        video::set_border(e, uint8_t(video::screen_save(e, save).border_attr));
    video::clear_text_window(e);

    draw_frame_line(e, kFrameTop, w.frame_top, c.text_attr);
    draw_frame_line(e, kFrameTitle, uint16_t(w.frame_top + 1), c.text_attr);
    draw_frame_line(e, kFrameSeparator, uint16_t(w.frame_top + 2), c.text_attr);
    for (uint16_t row = w.text_top; row < w.frame_bottom; ++row) {
        video::put_cell(e, kVerticalBar, row, 0, c.text_attr);
        video::put_cell(e, kVerticalBar, row, kLastColumn, c.text_attr);
    }
    draw_frame_line(e, kFrameBottom, w.frame_bottom, c.text_attr);

    // Written over the top line, so it has to come after the frame lines.
    video::put_string(e, kStatusLabels, w.frame_top, kLabelColumn, c.text_attr);
    for (const KeyPart& k : kKeyParts) video::set_attr_run(e, w.frame_top, k.column, k.count, c.inverse_attr);

    // Room for at most kManualNameSize - 1 characters of name, a space on each side and the NUL;
    // strnlen keeps to that even if the stored name has no NUL.
    char name[database::kManualNameSize + 2];
    name[0] = ' ';
    const size_t n = strnlen(e.g.database.db.manual_name, database::kManualNameSize - 1);
    std::memcpy(name + 1, e.g.database.db.manual_name, n);
    name[n + 1] = ' ';
    name[n + 2] = 0;
    video::put_string(e, name, w.frame_top, kNameColumn, c.inverse_attr);
}

void draw_more_marks(Engine& e) {
    const WindowGeometry& w = e.g.viewer.window;
    const database::ColourSet& c = e.g.database.colours;
    const int first = e.g.viewer.view.first_line;
    if (first > 0)
        video::put_string(e, kMoreUp, uint16_t(w.frame_top + 2), kUpperMarkColumn, c.inverse_attr);
    else
        video::put_string(e, kMoreErased, uint16_t(w.frame_top + 2), kUpperMarkColumn, c.text_attr);
    if (first + w.text_rows < e.g.viewer.page.line_count)
        video::put_string(e, kMoreDown, w.frame_bottom, kLowerMarkColumn, c.inverse_attr);
    else
        video::put_string(e, kMoreErased, w.frame_bottom, kLowerMarkColumn, c.text_attr);
}

// Uses the same place as the lower More mark and overwrites it. Switching off leaves plain bottom
// line there, so the mark returns only with the next draw_more_marks.
void show_printing(Engine& e, bool on) {
    const WindowGeometry& w = e.g.viewer.window;
    if (on)
        video::put_string(e, kPrinting, w.frame_bottom, kLowerMarkColumn, kPrintingAttr);
    else
        video::put_string(e, kPrintingErased, w.frame_bottom, kLowerMarkColumn, e.g.database.colours.text_attr);
}

}  // namespace orvex::viewer
