// What LINUX.COM tells the engine's look-up about the user's work (wire/shell_context.h): the command
// line around the cursor as the child's screen shows it, and the program in the foreground of the
// child's terminal.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "wire/shell_context.h"

namespace host {

// Where the shell's input began: the cursor's cell when the first key of a command line went to the
// child (the prompt ends just before it). Row -1: not known.
struct InputStart {
    int row = -1, column = 0;
};

// The block for the cursor at (cursor_row, cursor_column) of a screen `columns` wide whose characters
// `glyph(row, column)` gives. The line runs from the input's start (or, not known, from after a
// prompt's "$ ", "# ", "% " or "> " on the cursor's row, else the row's start) across the rows that a
// long line wraps onto, trailing blanks cut.
wire::ShellContextBlock shell_context(const std::function<uint8_t(int, int)>& glyph, int rows, int columns,
                                      int cursor_row, int cursor_column, InputStart start);

class PtyScreen;
class PtyChild;

// The whole block for LINUX.COM's screen and child: the line as above, the foreground program and
// whether it is the shell.
wire::ShellContextBlock shell_context(const PtyScreen& screen, const PtyChild& child, InputStart start);

// The name of the foreground process group's leader of the terminal at `master` (its /proc comm),
// "" when unknown; `shell_in_front` says whether that group is the shell's (`shell`).
std::string foreground_program(int master, pid_t shell, bool& shell_in_front);

}  // namespace host
