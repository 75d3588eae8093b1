// The globals of the engine's mouse layer, one record in the data segment (services/engine.h): the
// state the event handler fills and the input loops poll, and every hot-zone table the program holds.
//
// A ZoneTable is an array of HotZone records: record 0 is the header (the bounds of the dialog the
// table belongs to, and the number n of zones in its flags word), records 1 to n the zones, searched in
// that order. The tables lie in the data segment because the program changes some of them while it
// runs (the viewer's link zone and manual-name zone, the colour screen's enabled zones).
#pragma once

#include <cstdint>

namespace orvex::mouse {

constexpr uint16_t kZoneTrack = 0x0001;     // act only if the button is released inside the zone
constexpr uint16_t kZoneDisabled = 0x0002;  // the zone is ignored
constexpr uint16_t kZoneRepeat = 0x0004;    // auto-repeat while the left button is held
// In the viewer's table a row of FFh is the window's bottom frame row and 0-2 count from its top row.
constexpr uint8_t kZoneBottomRow = 0xFF;

struct HotZone {
    uint8_t left, top, right, bottom;  // inclusive
    uint16_t flags;                    // in a table's header: the number of zones
    int16_t left_key;
    int16_t right_key;
};
static_assert(sizeof(HotZone) == 10);

// Filled by mouse_event_handler at interrupt time, polled by the input loops.
struct MouseState {
    uint16_t mouse_present = 0;    // 1 when the driver answered the reset; every driver call is skipped when 0
    uint16_t mouse_event = 0;      // set on every event, cleared by the hover routines
    uint16_t mouse_col = 0;        // pointer cell
    uint16_t mouse_row = 0;
    uint16_t mouse_buttons = 0;    // bit 0 left, bit 1 right
    uint16_t repeat_count = 0;     // how often a held auto-repeat zone has fired, 0 to 45
    uint32_t repeat_deadline = 0;  // tick count before which a held auto-repeat zone stays silent
};
static_assert(sizeof(MouseState) == 16);

constexpr int kViewerZoneCount = 9;
constexpr int kLinkZone = 1;        // the current hyperlink, set by viewer_hover
constexpr int kManualNameZone = 6;  // the manual's name in the frame; its right column follows the name
constexpr int kOptionMenuZoneCount = 8;
constexpr int kColourZoneCount = 32;
constexpr int kBlinkButtonZone = 16;  // "[F2=toggle blink]", enabled only for items that may blink
constexpr int kFirstColourMarkerZone = 17;
constexpr int kFunctionKeyZoneCount = 10;

constexpr uint16_t kTracked = kZoneTrack;
constexpr int16_t kEsc = 27;

struct MouseGlobals {
    MouseState state;

    HotZone viewer_zones[kViewerZoneCount + 1] = {
        {0, 0, 79, 24, kViewerZoneCount, 0, 0},
        {0, 0, 0, 0, kZoneTrack | kZoneDisabled, 13, kEsc},                 // the current hyperlink
        {0, 2, 79, 2, kZoneRepeat, -72, kEsc},                              // line above the text: Up
        {0, kZoneBottomRow, 79, kZoneBottomRow, kZoneRepeat, -80, kEsc},    // bottom frame line: Down
        {0, 2, 0, kZoneBottomRow, 0, 45, kEsc},                             // left side: previous page
        {79, 2, 79, kZoneBottomRow, 0, 43, kEsc},                           // right side: next page
        {2, 0, 30, 0, kZoneTrack, -64, kEsc},                               // manual name: F6
        {50, 0, 57, 0, kZoneTrack, -59, kEsc},                              // F1 Help
        {58, 0, 66, 0, kZoneTrack, -68, kEsc},                              // F10 Exit
        {67, 0, 77, 0, kZoneTrack, 27, kEsc},                               // Esc GoBack
    };

    // Pointer feedback while the right or both buttons are held, anywhere on the screen.
    HotZone whole_screen_zone = {0, 0, 79, 24, kZoneTrack, -59, -59};

    // The Option Menu's eight lines.
    HotZone option_menu_zones[kOptionMenuZoneCount + 1] = {
        {23, 3, 55, 18, kOptionMenuZoneCount, 0, 0},
        {25, 6, 52, 6, kTracked, 13, kEsc},   {25, 8, 52, 8, kTracked, 13, kEsc},
        {25, 9, 52, 9, kTracked, 13, kEsc},   {25, 10, 52, 10, kTracked, 13, kEsc},
        {25, 12, 52, 12, kTracked, 13, kEsc}, {25, 14, 52, 14, kTracked, 13, kEsc},
        {25, 15, 52, 15, kTracked, 13, kEsc}, {25, 16, 52, 16, kTracked, 13, kEsc},
    };

    // The colour screen: eight item labels, the four arrow buttons, the four buttons of the bottom
    // line, and the markers under the sixteen colours.
    HotZone colour_zones[kColourZoneCount + 1] = {
        {2, 3, 77, 25, kColourZoneCount, 0, 0},
        {11, 11, 29, 11, kTracked, 1, kEsc}, {11, 12, 29, 12, kTracked, 1, kEsc},
        {11, 13, 29, 13, kTracked, 1, kEsc}, {11, 15, 29, 15, kTracked, 1, kEsc},
        {11, 16, 29, 16, kTracked, 1, kEsc}, {11, 17, 29, 17, kTracked, 1, kEsc},
        {11, 19, 29, 19, kTracked, 1, kEsc}, {11, 20, 29, 20, kTracked, 1, kEsc},
        {11, 8, 13, 8, kTracked, -75, kEsc}, {19, 8, 21, 8, kTracked, -77, kEsc},
        {11, 9, 13, 9, kTracked, -80, kEsc}, {19, 9, 21, 9, kTracked, -72, kEsc},
        {5, 23, 20, 23, kTracked, 13, kEsc}, {22, 23, 33, 23, kTracked, 27, kEsc},
        {35, 23, 52, 23, kTracked, -59, kEsc}, {54, 23, 70, 23, kTracked | kZoneDisabled, -60, kEsc},
        {8, 6, 10, 6, kTracked, 2, kEsc},   {12, 6, 14, 6, kTracked, 2, kEsc},
        {16, 6, 18, 6, kTracked, 2, kEsc},  {20, 6, 22, 6, kTracked, 2, kEsc},
        {24, 6, 26, 6, kTracked, 2, kEsc},  {28, 6, 30, 6, kTracked, 2, kEsc},
        {32, 6, 34, 6, kTracked, 2, kEsc},  {36, 6, 38, 6, kTracked, 2, kEsc},
        {40, 6, 42, 6, kTracked, 2, kEsc},  {44, 6, 46, 6, kTracked, 2, kEsc},
        {48, 6, 50, 6, kTracked, 2, kEsc},  {52, 6, 54, 6, kTracked, 2, kEsc},
        {56, 6, 58, 6, kTracked, 2, kEsc},  {60, 6, 62, 6, kTracked, 2, kEsc},
        {64, 6, 66, 6, kTracked, 2, kEsc},  {68, 6, 70, 6, kTracked, 2, kEsc},
    };

    // The ten function-key caps of the first instruction page.
    HotZone function_key_zones[kFunctionKeyZoneCount + 1] = {
        {3, 2, 76, 23, kFunctionKeyZoneCount, 0, 0},
        {35, 3, 39, 5, kTracked, -59, kEsc},   {41, 3, 45, 5, kTracked, -60, kEsc},
        {35, 6, 39, 8, kTracked, -61, kEsc},   {41, 6, 45, 8, kTracked, -62, kEsc},
        {35, 9, 39, 11, kTracked, -63, kEsc},  {41, 9, 45, 11, kTracked, -64, kEsc},
        {35, 12, 39, 14, kTracked, -65, kEsc}, {41, 12, 45, 14, kTracked, -66, kEsc},
        {35, 15, 39, 17, kTracked, -67, kEsc}, {41, 15, 45, 17, kTracked, -68, kEsc},
    };

    // One zone over a whole instruction page: a click turns to the next page.
    HotZone instructions_page_zone[2] = {
        {3, 2, 76, 23, 1, 0, 0},
        {3, 2, 76, 23, kTracked, 13, kEsc},
    };
};

}  // namespace orvex::mouse
