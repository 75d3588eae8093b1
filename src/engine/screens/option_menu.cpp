// option_menu, option_screen and the editor's values: unpacked when the menu opens, applied when the
// user keeps them.
#include "engine/screens/option_menu.h"

#include "engine/mouse/menu_input.h"
#include "engine/screens/colour_screen.h"
#include "engine/screens/pictures.h"
#include "engine/screens/setup_save.h"
#include "engine/screens/screens_engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/adapter.h"
#include "engine/video/text_output.h"
#include "engine/viewer/draw_line.h"
#include "engine/viewer/window.h"

namespace orvex::screens {

namespace {

using services::KeyCode;

// Lets the user edit colours and options on a working copy and makes them current only on request.
// unpack_editor fills the copy in e.g.screens.editor from the database's state, option_screen
// flips its toggles and returns what was chosen, and apply_editor carries the copy back.
// option_menu ties these together, going round again after the colour screen. Menu lines count
// from 1, so tables are indexed with line - 1.
constexpr uint8_t kMenuAttr = 0x70, kHighlightAttr = 0x0F;
constexpr uint16_t kBoxColumn = 23, kBoxPad = 1, kBoxTop = 3, kInteriorFrom = 7, kInteriorTo = 16, kBoxBottom = 17;
// Measured from the box: column 23 is its pad and 24 its frame, so the highlight covers the 28
// interior cells, 25-52. The state field starts 20 characters into a line's text (26 + 20 = 46),
// where the "[" stands.
constexpr uint16_t kLineColumn = 26, kStateColumn = 46, kHighlightColumn = 25, kHighlightCells = 28;
constexpr int kTopLine = 0, kTitleLine = 1, kSeparatorLine = 2, kInteriorLine = 3, kBottomLine = 4;
constexpr uint16_t kLines = 8, kFirstToggleLine = 2, kLastToggleLine = 5;
constexpr uint16_t kLineColours = 1, kLineLeave = 6, kLineApply = 7, kLineSave = 8;
// These digits share the keypad's keys with Home, End, Down and Up, so the keypad moves the
// highlight with Num Lock on too.
constexpr KeyCode kKeyHomeDigit = '7', kKeyEndDigit = '1', kKeyDownDigit = '2', kKeyUpDigit = '8';

struct MenuLine {
    const char* text;  // 26 characters
    uint8_t row;
};
constexpr MenuLine kMenuLines[kLines] = {
    {"      select colors       ", 6},  {" control video snow [no]  ", 8}, {"  composite monitor [no]  ", 9},
    {"disable paging zoom [no]  ", 10}, {" use printer filter [no]  ", 12}, {"    don't save setup      ", 14},
    {"use setup for this session", 15}, {"       save setup         ", 16},
};

uint8_t& toggle_of(Engine& e, uint16_t line) { return e.g.screens.editor.toggles[line - kFirstToggleLine]; }

void draw_toggle(Engine& e, uint16_t line) {
    // Both strings fill six cells, so either one fully covers the other.
    video::put_string(e, toggle_of(e, line) ? "[yes] " : "[no]  ", kMenuLines[line - 1].row, kStateColumn, kMenuAttr);
}

void draw_option_menu(Engine& e) {
    auto draw = [&](int line, uint16_t row) {
        viewer::draw_line(e, option_menu_picture[line], row, kBoxColumn, kMenuAttr, kBoxPad);
    };
    draw(kTopLine, kBoxTop);
    draw(kTitleLine, kBoxTop + 1);
    draw(kSeparatorLine, kBoxTop + 2);
    draw(kInteriorLine, kBoxTop + 3);
    for (uint16_t row = kInteriorFrom; row <= kInteriorTo; ++row) draw(kInteriorLine, row);
    draw(kBottomLine, kBoxBottom);
    // The texts go over the empty interior rows, so they must follow the box.
    for (const MenuLine& l : kMenuLines) video::put_string(e, l.text, l.row, kLineColumn, kMenuAttr);
    // The texts all say "[no]"; the real states are written over them last.
    for (uint16_t line = kFirstToggleLine; line <= kLastToggleLine; ++line) draw_toggle(e, line);
}

bool is_toggle(uint16_t line) { return line >= kFirstToggleLine && line <= kLastToggleLine; }

void flip(Engine& e, uint16_t line) {
    uint8_t& t = toggle_of(e, line);
    t = t ? 0 : 1;
    draw_toggle(e, line);
}

}  // namespace

// Splits each attribute byte into its parts: bits 4-6 background, bits 0-3 foreground, and the
// blink bit kept in place. A cursor_attr of 9Fh gives background 1, foreground 15 and blink 80h.
// The table's order must match kColourItemInfo, since both are read with the same index.
void unpack_editor(Engine& e) {
    const database::ColourSet& c = e.g.database.colours;
    const database::DatabaseState& db = e.g.database.db;
    EditorValues& ed = e.g.screens.editor;
    const uint8_t values[kColourItems][2] = {
        {uint8_t((c.text_attr >> 4) & 7), 0},
        {uint8_t((c.border_attr >> 4) & 7), 0},
        {uint8_t(c.text_attr & 15), 0},
        {uint8_t(c.link_attr & 15), uint8_t(c.link_attr & video::kBlinkBit)},
        {uint8_t(c.hilite1_attr & 15), uint8_t(c.hilite1_attr & video::kBlinkBit)},
        {uint8_t(c.hilite2_attr & 15), uint8_t(c.hilite2_attr & video::kBlinkBit)},
        {uint8_t((c.cursor_attr >> 4) & 7), 0},
        {uint8_t(c.cursor_attr & 15), uint8_t(c.cursor_attr & video::kBlinkBit)},
    };
    for (int i = 0; i < kColourItems; ++i) {
        const ColourItemInfo& info = kColourItemInfo[i];
        ColourItem& item = ed.items[i];
        item.row = info.row;
        item.column = kItemLabelColumn;
        item.value = values[i][0];
        item.highest = info.highest;
        item.may_blink = info.may_blink;
        item.blink = values[i][1];
    }
    // Reduced to 0 or 1, because apply_editor shifts these values into their bit positions.
    ed.toggles[kToggleSnow] = db.option_flags & database::kOptionSnow ? 1 : 0;
    ed.toggles[kToggleComposite] = db.option_flags & database::kOptionComposite ? 1 : 0;
    ed.toggles[kToggleNoZoom] = db.option_flags & database::kOptionNoZoom ? 1 : 0;
    ed.toggles[kTogglePrinterFilter] = db.printer_filter & 1;
}

void apply_editor(Engine& e) {
    const EditorValues& ed = e.g.screens.editor;
    database::DatabaseState& db = e.g.database.db;
    e.g.database.colours = editor_colours(ed);
    // Snow goes to bit 0, composite to bit 1 and no-zoom to bit 2: the first and third set give 1
    // | 4 = 5. The byte is replaced whole, not merged.
    db.option_flags = uint8_t(ed.toggles[kToggleSnow] | ed.toggles[kToggleComposite] << 1 | ed.toggles[kToggleNoZoom] << 2);
    // Snow control stays off on a monochrome adapter, as when a database is opened.
    if (e.g.video.video_segment != video::kVideoMonoSegment) video::set_snow_control(e, ed.toggles[kToggleSnow]);
    db.printer_filter = ed.toggles[kTogglePrinterFilter];
}

uint16_t option_screen(Engine& e) {
    draw_option_menu(e);
    uint16_t line = 1;
    auto highlight = [&] {
        video::set_attr_run(e, kMenuLines[line - 1].row, kHighlightColumn, kHighlightCells, kHighlightAttr);
    };
    // The redraw callback holds line by reference, so a repaint highlights the line selected at
    // that moment, not the first.
    viewer::WindowLayout layout(e, [&] {
        draw_option_menu(e);
        highlight();
    });
    for (;;) {
        highlight();
        const KeyCode k = mouse::menu_input(e, e.g.mouse.option_menu_zones, line, kHighlightAttr, kMenuAttr, &layout);
        // The highlight comes off before the switch moves line; afterwards the old row would no
        // longer be known and would stay highlighted.
        video::set_attr_run(e, kMenuLines[line - 1].row, kHighlightColumn, kHighlightCells, kMenuAttr);
        switch (k) {
        case services::kKeyDown:
        case kKeyDownDigit:
            // Wraps at the bottom: 8 % 8 + 1 = 1, while 3 gives 4.
            line = uint16_t(line % kLines + 1);
            break;
        case services::kKeyUp:
        case kKeyUpDigit:
            line = uint16_t(line == 1 ? kLines : line - 1);
            break;
        case services::kKeyHome:
        case kKeyHomeDigit:
            line = 1;
            break;
        case services::kKeyEnd:
        case kKeyEndDigit:
            line = kLines;
            break;
        case services::kKeyEnter:
            if (line == kLineColours) return kOptionColours;
            if (line == kLineLeave) return kOptionLeave;
            if (line == kLineApply) return kOptionApply;
            if (line == kLineSave) return kOptionSave;
            flip(e, line);
            break;
        case services::kKeySpace:
            if (is_toggle(line))
                flip(e, line);
            else
                services::beep(e);
            break;
        case services::kKeyEsc:
        case services::kKeyF9:
        case services::kKeyF10:
        case mouse::kClickOutside:
            return kOptionLeave;
        default:
            services::beep(e);
            break;
        }
    }
}

void option_menu(Engine& e) {
    // Done once, outside the loop, so that toggles already flipped survive a visit to the colour
    // screen.
    unpack_editor(e);
    for (;;) {
        const uint16_t r = option_screen(e);
        if (r == kOptionColours) {
            if (colour_screen(e)) continue;
            break;  // the colour screen's cancel drops every edit of the menu, the toggles included
        }
        if (r == kOptionApply || r == kOptionSave) {
            // Must come before save_setup, which builds its record from the current colours,
            // option_flags and printer_filter, not from the editor's copy.
            apply_editor(e);
            if (r == kOptionSave && save_setup(e) != 0) services::beep(e);
        }
        break;
    }
    // Every way out of the loop ends here, since the menu was drawn over the viewer's screen.
    viewer::draw_frame(e);
}

}  // namespace orvex::screens
