// The Option Menu (F7): four toggles, the colour editor, and three ways out: drop the changes, use
// them for this session, or use them and write them into the database file (setup_save.h). Nothing is
// applied before one of the last two; the editor's values live in ScreensGlobals meanwhile.
#pragma once

#include <cstdint>

namespace orvex::screens {
struct Engine;
}

namespace orvex::screens {

// option_screen's results.
constexpr uint16_t kOptionLeave = 0, kOptionColours = 1, kOptionApply = 2, kOptionSave = 3;

// Toggles, in the order of the menu's lines 2-5 and of EditorValues::toggles.
constexpr uint16_t kToggleSnow = 0, kToggleComposite = 1, kToggleNoZoom = 2, kTogglePrinterFilter = 3;

// Runs the whole menu; a failed save beeps and keeps the applied values. Redraws the viewer's frame
// when it closes; the caller shows the page again.
void option_menu(Engine& e);

// Draws the menu and runs its eight lines. Returns kOptionLeave (line 6, Esc, F9, F10, the right
// button, a click outside), kOptionColours (line 1), kOptionApply (line 7) or kOptionSave (line 8).
// Enter and Space flip the toggles of lines 2-5; Space on the other lines only beeps, so that the key
// that toggles can never leave the menu or write the file by accident.
uint16_t option_screen(Engine& e);

// The editor's values from the current colours, option_flags and printer_filter.
void unpack_editor(Engine& e);

// Makes the editor's values current: the colour set, option_flags (snow, composite and paging zoom;
// the other bits 0), snow control on a colour adapter, and printer_filter 0 or 1.
void apply_editor(Engine& e);

}  // namespace orvex::screens
