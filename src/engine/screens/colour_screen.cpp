// The colour screen of the Option Menu: the editor of the eight colour items with its colour bar,
// the live example of the viewer, and the mouse zones of colour_zones.
#include "engine/screens/colour_screen.h"

#include <utility>

#include "engine/mouse/menu_input.h"
#include "engine/mouse/zones.h"
#include "engine/screens/picture_text.h"
#include "engine/screens/screens_engine.h"
#include "engine/services/keyboard.h"
#include "engine/video/adapter.h"
#include "engine/video/text_output.h"
#include "engine/viewer/draw_line.h"
#include "engine/viewer/window.h"

namespace orvex::screens {

namespace {

using services::KeyCode;
using Row = PictureRow<kColourPictureWidth>;
constexpr Row R(std::string_view text) { return picture_row<kColourPictureWidth>(text); }

// Drawn from row 3, column 2 with pad 1: line i on row i + 3, its character j in column j + 3.
constexpr Row kColourRows[kColourPictureLines] = {
    R("┌────────────────────────────────────────────────────────────────────────┐"),
    R("│                                                                        │"),
    R("│                                                                        │"),
    R("│                                                                        │"),
    R("│                                                                        │"),
    R("│   Use [←] and [→] to select a color for:                               │"),
    R("│   Use [↓] and [↑] to select a part of the example screen, below.       │"),
    R("│      ┌───────────────────┐                                             │"),
    R("│      │                   │       ╒═ Manual ID ═══════════▌F10▐Exit ═╕  │"),
    R("│      │                   │       │               Title              │  │"),
    R("│      │                   │       ╞══════════════════════════════════╡  │"),
    R("│      │                   │       │   text Hilite 1  Hilite 2  text  │  │"),
    R("│      │                   │       │text text text text hyperlink text│  │"),
    R("│      │                   │       │   text text text text text text  │  │"),
    R("│      │                   │       │                                  │  │"),
    R("│      │                   │       │              hyperlink           │  │"),
    R("│      │                   │       │               cursor             │  │"),
    R("│      │                   │       │              hyperlink           │  │"),
    R("│      └───────────────────┘       ╘═ More ↓ ═════════════════════════╛  │"),
    R("│                                                                        │"),
    R("│ [Enter=continue] [Esc=cancel] [F1=black & white] [F2=toggle blink]     │"),
    R("└────────────────────────────────────────────────────────────────────────┘"),
};

// Expands to one pointer per row of kColourRows. The pointers stay good because the rows have
// static storage.
template <size_t... I>
constexpr std::array<PictureLine, kColourPictureLines> lines_of(std::index_sequence<I...>) {
    return {kColourRows[I].bytes...};
}


constexpr uint16_t kFirstRow = 3, kColumn = 2, kPad = 1;
constexpr uint8_t kPictureAttr = 0x07;
constexpr uint8_t kBright = 0x0F, kSelected = 0x70, kInvisible = 0x00;
// The marker of colour k starts in column 8 + 4k: colour 0 in column 8, colour 15 in column 68.
// Block and marker are both three cells wide, so each marker sits exactly under its colour.
constexpr uint16_t kBarRow = 5, kMarkerRow = 6, kBarColumn = 8, kBarStep = 4, kColours = 16;
constexpr uint16_t kChosenLabelRow = 8, kChosenLabelColumn = 46;
constexpr uint16_t kLabelRowColumn = 11, kLabelRowCells = 19;
constexpr uint16_t kBlinkButtonColumn = 54, kBlinkButtonCells = 17;
constexpr int kFirstButtonZone = 9, kLastButtonZone = 16;
constexpr int kFirstButtonLineZone = 13;  // Enter, Esc, F1 and F2 on the button line
constexpr int kLastItemZone = 8;
constexpr int kLastMarkerZone = mouse::kFirstColourMarkerZone + kColours - 1;
constexpr uint8_t kFirstBrightColour = 8;
constexpr char kColourBlock[] = "\xDE\xDB\xDD";
constexpr char kMarkerEmpty[] = "[ ]";
constexpr char kMarkerChosen[] = "[\x07]";

constexpr KeyCode kKeyMarkerClick = 2, kKeyLabelClick = 1, kKeyF2 = services::kKeyF2;

uint16_t marker_column(uint16_t colour) { return uint16_t(kBarColumn + kBarStep * colour); }

// Sets the attribute of every cell of a zone's rectangle.
void paint_zone(Engine& e, const mouse::HotZone& z, uint8_t attr) {
    // The edges of a zone belong to it, hence <= and the + 1. Only attributes change; the
    // characters stay.
    for (uint16_t row = z.top; row <= z.bottom; ++row)
        video::set_attr_run(e, row, z.left, uint16_t(z.right - z.left + 1), attr);
}

// Touches the disabled bit alone. The zones live in the engine's mouse state, so the setting lasts
// until it is set again.
void set_zone_enabled(mouse::HotZone& z, bool enabled) {
    z.flags = uint16_t(enabled ? z.flags & ~mouse::kZoneDisabled : z.flags | mouse::kZoneDisabled);
}

// Items are numbered from 1, like the label zones 1 to 8, while the array starts at 0. Item 0 must
// not be passed, as it would index before the array.
ColourItem& item_of(Engine& e, uint16_t item) { return e.g.screens.editor.items[item - 1]; }

// With a highest value of 7, going up from 7 gives 0 and going down from 0 gives 7. A value
// already above the highest also goes up to 0.
uint8_t wrap_up(uint8_t value, uint8_t highest) { return value >= highest ? 0 : uint8_t(value + 1); }
uint8_t wrap_down(uint8_t value, uint8_t highest) { return value == 0 ? highest : uint8_t(value - 1); }

// The button line: row 23 of a screen of 25 rows or more. A 24-row screen leaves out the blank
// picture line above it, so that the button line comes on row 22 and the box closes on row 23.
constexpr int kBlankLineAboveButtons = kColourPictureLines - 3;
constexpr uint16_t kButtonRow = 23;
// The box needs row 23 for the buttons and row 24 for its bottom line, so fewer than 25 rows calls
// for the compact form.
bool compact_screen(Engine& e) { return video::screen_rows(e) < kButtonRow + 2; }
uint16_t button_row(Engine& e) { return compact_screen(e) ? uint16_t(kButtonRow - 1) : kButtonRow; }

void draw_colour_screen(Engine& e) {
    const bool compact = compact_screen(e);
    for (int i = 0; i < kColourPictureLines; ++i) {
        if (compact && i == kBlankLineAboveButtons) continue;
        // Lines below the omitted one move up by one: the button line, i = 20, goes to 3 + 20 - 1
        // = 22 instead of 23.
        const int row = kFirstRow + i - (compact && i > kBlankLineAboveButtons ? 1 : 0);
        viewer::draw_line(e, colour_picture[size_t(i)], uint16_t(row), kColumn, kPictureAttr, kPad);
    }
    mouse::HotZone* button_zones = e.g.mouse.colour_zones;
    // The click zones of the button line are moved along with its text. This is done at every
    // drawing because the number of rows can change while the screen is open.
    for (int z = kFirstButtonLineZone; z <= kLastButtonZone; ++z)
        button_zones[z].top = button_zones[z].bottom = button_row(e);
    // The labels, colour blocks and markers are written over the picture, so they have to follow
    // it.
    for (const ColourItemInfo& info : kColourItemInfo) video::put_string(e, info.label, info.row, kItemLabelColumn, kBright);
    for (uint16_t k = 0; k < kColours; ++k) {
        // The colour number is itself the attribute: foreground k on black.
        video::put_string(e, kColourBlock, kBarRow, marker_column(k), uint8_t(k));
        // Attribute 0 is black on black: the marker's characters are in place, and giving them a
        // visible attribute is enough to show them later.
        video::put_string(e, kMarkerEmpty, kMarkerRow, marker_column(k), kInvisible);
    }
    const mouse::HotZone* zones = e.g.mouse.colour_zones;
    // Lights the buttons and the markers of colours 0 to 7. The markers of 8 to 15 stay invisible
    // until paint_state finds an item that may have them.
    for (int z = kFirstButtonZone; z < mouse::kFirstColourMarkerZone + kFirstBrightColour; ++z) paint_zone(e, zones[z], kBright);
}

// Black and white: the colours of a monochrome screen. The hyperlink keeps its blink.
void black_and_white(Engine& e) {
    // In item order, the first value being that of item 1. The caller has to read its copy of the
    // current item's value again afterwards.
    constexpr uint8_t kValues[8] = {0, 0, 7, 15, 7, 15, 7, 0};
    for (uint16_t i = 1; i <= 8; ++i) item_of(e, i).value = kValues[i - 1];
    item_of(e, kItemHilite1).blink = 0;
    item_of(e, kItemHilite2).blink = 0;
    item_of(e, kItemCursorForeground).blink = 0;
}

}  // namespace

const std::array<PictureLine, kColourPictureLines> colour_picture =
    lines_of(std::make_index_sequence<kColourPictureLines>());

// Builds attribute bytes from the separate values: the foreground in the low four bits, the
// background in the three above them, the blink bit on top. It only reads the editor, so it can be
// called after every change.
database::ColourSet editor_colours(const EditorValues& editor) {
    auto v = [&](uint16_t item) { return editor.items[item - 1].value; };
    auto b = [&](uint16_t item) { return editor.items[item - 1].blink; };
    const uint8_t background = uint8_t(v(kItemBackground) << 4);
    // The sum is masked before the blink is added, so that only the item's own setting can make
    // the text blink. Colour 11 on background 1 gives 0x1B, or 0x9B with blink.
    auto over = [&](uint8_t back, uint16_t item) { return uint8_t(((back + v(item)) & video::kNoBlink) | b(item)); };
    database::ColourSet c;
    c.text_attr = uint8_t((background + v(kItemText)) & video::kNoBlink);
    // A bright text colour loses its top bit when it becomes a background. Text 14 on background 1
    // is 0x1E, and inverse it is 0xE1 masked to 0x61.
    c.inverse_attr = uint8_t(((v(kItemText) << 4) + v(kItemBackground)) & video::kNoBlink);
    c.link_attr = over(background, kItemLink);
    c.cursor_attr = over(uint8_t(v(kItemCursorBackground) << 4), kItemCursorForeground);
    // The border is the background of blank cells, so just three bits of the value count: border 3
    // gives 0x30.
    c.border_attr = uint8_t((v(kItemBorder) & 0x07) << 4);
    c.hilite1_attr = over(background, kItemHilite1);
    c.hilite2_attr = over(background, kItemHilite2);
    return c;
}

// Only recolours cells, so draw_colour_screen must have put the example's characters there before.
// Item, from 1 to 8, matters for the blink button alone; the colours come from all the items in
// the editor.
void paint_example(Engine& e, uint16_t item) {
    const database::ColourSet c = editor_colours(e.g.screens.editor);
    struct Run {
        uint16_t row, column, cells;
        uint8_t attr;
    };
    // These runs lie on top of the window's general colouring and have to be painted after it.
    // Rows and columns are fixed to the text of kColourRows, so moving a word in the picture means
    // changing its run here.
    const Run runs[] = {
        {22, 37, 38, c.border_attr},          // the border below the example window
        {11, 40, 11, c.inverse_attr},         // " Manual ID " in the title bar
        {11, 62, 5, c.inverse_attr},          // the F10 key label
        {21, 40, 8, c.inverse_attr},          // the More label and its arrow
        {15, 58, 11, c.link_attr},            // " hyperlink " in the text
        {18, 52, 11, c.link_attr},            // the two lone " hyperlink "
        {20, 52, 11, c.link_attr},
        {12, 54, 5, uint8_t(c.link_attr & video::kNoBlink)},  // "Title"
        {14, 47, 8, c.hilite1_attr},
        {14, 57, 8, c.hilite2_attr},
        {19, 53, 8, c.cursor_attr},           // " cursor "
    };
    video::set_attr_run(e, 10, 37, 38, c.border_attr);  // the border above the example window
    // The example window covers columns 38 to 73; columns 37 and 74 are the border at its sides.
    for (uint16_t row = 11; row <= 21; ++row) {
        video::set_attr_run(e, row, 38, 36, c.text_attr);  // the window, frame and text
        video::set_attr_run(e, row, 37, 1, c.border_attr);
        video::set_attr_run(e, row, 74, 1, c.border_attr);
    }
    for (const Run& r : runs)
        // A 24-row screen has no room for the border below the window: the button line is there.
        if (r.row < button_row(e)) video::set_attr_run(e, r.row, r.column, r.cells, r.attr);
    // The button's text is hidden, black on black, while the chosen item cannot blink.
    video::set_attr_run(e, button_row(e), kBlinkButtonColumn, kBlinkButtonCells,
                        kColourItemInfo[item - 1].may_blink ? kBright : kInvisible);
}

// Edits go straight into the editor's items, so they are already there whichever way the screen is
// left. The result, 1 for Enter and 0 for a cancel, is what tells the caller whether they were
// accepted.
uint16_t colour_screen(Engine& e) {
    mouse::HotZone* zones = e.g.mouse.colour_zones;
    draw_colour_screen(e);
    uint16_t item = kItemBackground;
    // A copy of the chosen item's colour, used to place the marker. Every change of item has to
    // load it again, and every change of colour has to store it back.
    uint8_t value = item_of(e, item).value;
    // Shows the current item and value. It does not clear the previous marker or label; the loop
    // does that before it changes either of them.
    auto paint_state = [&] {
        paint_example(e, item);
        const ColourItemInfo& info = kColourItemInfo[item - 1];
        video::put_string(e, info.label, kChosenLabelRow, kChosenLabelColumn, kBright);
        video::set_attr_run(e, info.row, kLabelRowColumn, kLabelRowCells, kSelected);
        video::put_string(e, kMarkerChosen, kMarkerRow, marker_column(value), kBright);
        // Items that stop at colour 7 are offered only the first eight markers. The other eight
        // are disabled and made invisible together, so that what can be seen and what can be
        // clicked agree.
        const bool all_colours = info.highest > 7;
        for (uint16_t k = kFirstBrightColour; k < kColours; ++k) {
            set_zone_enabled(zones[mouse::kFirstColourMarkerZone + k], all_colours);
            video::set_attr_run(e, kMarkerRow, marker_column(k), 3, all_colours ? kBright : kInvisible);
        }
        set_zone_enabled(zones[mouse::kBlinkButtonZone], info.may_blink);
        video::set_attr_run(e, button_row(e), kBlinkButtonColumn, kBlinkButtonCells,
                            info.may_blink ? kBright : kInvisible);
    };
    // A redraw starts from the bare picture, with all markers empty, so paint_state must follow
    // it. Item and value are captured by reference, so the choice of that moment is shown.
    viewer::WindowLayout layout(e, [&] {
        draw_colour_screen(e);
        paint_state();
    });
    for (;;) {
        paint_state();
        // The label zones have the same numbers as the items, so the input starts on the label of
        // the current item.
        uint16_t zone = item;
        // menu_input leaves `zone` on the zone a click was made on, so the click's item or colour is
        // read from it.
        const KeyCode k = mouse::menu_input(e, zones, zone, kSelected, kBright, &layout);
        // This must come before value changes, because the old value is the only record of where
        // the chosen marker stands. If the next item has no bright colours, paint_state hides an
        // empty marker left there.
        video::put_string(e, kMarkerEmpty, kMarkerRow, marker_column(value), kBright);
        if (zone >= 1 && zone <= kLastItemZone) item = zone;
        else if (zone >= mouse::kFirstColourMarkerZone && zone <= kLastMarkerZone)
            value = uint8_t(zone - mouse::kFirstColourMarkerZone);
        else if (zone >= kFirstButtonZone && zone <= kLastButtonZone)
            // The highlight follows the item from here on; a button the pointer lit is put out, so that
            // it does not stay lit once the pointer has left it.
            paint_zone(e, zones[zone], kBright);
        // Bound after a click may have changed the item. The arrow keys below change item but not
        // this reference, so those cases read the new colour through item_of.
        ColourItem& chosen = item_of(e, item);
        video::set_attr_run(e, chosen.row, kLabelRowColumn, kLabelRowCells, kBright);

        switch (k) {
        // The digits accepted beside the keys are the ones that share those keys on the numeric
        // keypad.
        case services::kKeyDown:
        case '2':
        case services::kKeySpace:
            // Wraps round: item 3 goes to 4, item 8 to 8 % 8 + 1 = 1.
            item = uint16_t(item % kColourItems + 1);
            value = item_of(e, item).value;
            break;
        case services::kKeyUp:
        case '8':
            item = uint16_t(item == 1 ? kColourItems : item - 1);
            value = item_of(e, item).value;
            break;
        case services::kKeyHome:
        case '7':
            item = kItemBackground;
            value = item_of(e, item).value;
            break;
        case services::kKeyEnd:
        case '1':
            item = kItemCursorForeground;
            value = item_of(e, item).value;
            break;
        case services::kKeyRight:
        case '6':
            // Stored at once, so the example shows the new colour when the loop paints again.
            value = wrap_up(value, chosen.highest);
            chosen.value = value;
            break;
        case services::kKeyLeft:
        case '4':
            value = wrap_down(value, chosen.highest);
            chosen.value = value;
            break;
        // The value was already taken from the clicked marker's zone above, and only has to be
        // stored.
        case kKeyMarkerClick:
            chosen.value = value;
            break;
        // The item has already changed to the clicked one, while value still holds the previous
        // item's colour.
        case kKeyLabelClick:
            value = chosen.value;
            break;
        case kKeyF2:
            // The exclusive or makes a second F2 take the blink off again.
            if (chosen.may_blink)
                chosen.blink ^= video::kBlinkBit;
            else
                services::beep(e);
            break;
        case services::kKeyF1:
            black_and_white(e);
            // The current item's colour may just have been replaced; without this the marker would
            // stay on the old one.
            value = item_of(e, item).value;
            break;
        case services::kKeyEnter:
            return 1;
        case services::kKeyEsc:
        case services::kKeyF9:
        case services::kKeyF10:
        case mouse::kClickOutside:
            return 0;
        default:
            services::beep(e);
            break;
        }
    }
}

}  // namespace orvex::screens
