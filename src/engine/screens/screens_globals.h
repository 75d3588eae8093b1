// The globals of the screens subsystem, one record in the data segment (services/engine.h): the
// Option Menu's editor values (option_menu.h), the setup record's work areas (setup_save.h) and the
// printer's work area (viewer/print.h). Buffers that DOS reads or writes must lie in the data segment,
// which is why the last two are here rather than on the C++ stack.
#pragma once

#include <cstdint>

#include "engine/viewer/viewer_globals.h"

namespace orvex::screens {

constexpr int kColourItems = 8;
constexpr int kToggles = 4;
using viewer::kPrintLineSize;
constexpr uint16_t kSetupBytes = 20;

// One colour item of the editor. The label and its screen place are constant (colour_screen.cpp).
struct ColourItem {
    uint8_t row = 0;
    uint8_t column = 0;
    uint8_t value = 0;
    uint8_t highest = 0;    // 7 or 15
    uint8_t may_blink = 0;  // 1 for the items that may blink
    uint8_t blink = 0;      // 0 or 80h
};

// The editor's values: unpacked from the current colours and options when the Option Menu opens, kept
// until it closes. Items in the order 1-8 of the colour screen (background, overscan, text, hyperlink,
// hilite 1, hilite 2, cursor background, cursor foreground); toggles snow, composite, paging zoom,
// printer filter.
struct EditorValues {
    ColourItem items[kColourItems];
    uint8_t toggles[kToggles] = {};
};

struct ScreensGlobals {
    EditorValues editor;
    uint8_t setup_work[kSetupBytes] = {};  // the record save_setup writes
    uint8_t setup_check[kSetupBytes] = {}; // what the file held before, and what it holds after
    char print_line[kPrintLineSize] = {};  // a decoded line or a header on its way to the printer
    uint8_t print_byte = 0;                // the one byte each printer write hands to DOS
};

}  // namespace orvex::screens
