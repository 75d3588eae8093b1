// The Manual Selection Menu (F6, or a click on the manual's name in the frame): a box listing the
// manuals found, with a bar; choosing one closes the open database and opens the chosen one at its
// Main Menu with a fresh history. Also opening a manual by position or by name for other callers.
#pragma once

#include <cstdint>

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

// Runs the menu. Returns 1 when a manual was opened (the frame shows it; the history holds the exit
// entry and its Main Menu), 0 when the user left the menu or the chosen manual could not be opened (the
// frame is redrawn, the manual open before stays in use). With one manual it shows a notice, waits
// for a key or a click and returns 0.
uint16_t manual_menu(Engine& e);

// Opens manual i (from 0) at its Main Menu, which is the loaded page afterwards, with a fresh history,
// and redraws the frame. Returns 1, or 0 with a beep when the manual or its Main Menu cannot be read;
// the manual open before is then opened again. Every handle that is not the open manual's is closed.
uint16_t open_manual(Engine& e, uint16_t i);

// open_manual for the manual find_manual_named gives, which also becomes the menu's selection; 0 when
// no manual has that name.
uint16_t open_manual_by_name(Engine& e, const char* name);

// The position in manual_list of the first manual whose file name equals `name` (NUL-terminated),
// case aside, with or without its extension (SHELL and SHELL.OX both name C:\HELP\SHELL.OX); -1
// when none does.
int find_manual_file(Engine& e, const char* name);
// find_manual, and failing that find_manual_file: a manual as the Manual Selection Menu shows it, or
// by its file name.
int find_manual_named(Engine& e, const char* name);

// The position in manual_list (from 0) of the first manual whose name equals `name`, case aside
// (names are compared on their first 79 characters); -1 when none has it.
int find_manual(Engine& e, const char* name);

// open_manual without the fresh history: manual i is opened at its Main Menu (the loaded page
// afterwards) and the frame redrawn, and the history is left as it stands for the caller to go on.
// Returns 1, or 0 with a beep and the manual open before opened again.
uint16_t switch_manual(Engine& e, uint16_t i);

}  // namespace orvex::viewer
