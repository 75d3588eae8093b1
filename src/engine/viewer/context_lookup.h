// The look-up trigger over the user's Linux shell: what LINUX.COM tells of the user's work
// (wire/shell_context.h) read as a command line, so that the look-up finds the command, the
// subcommand and the option under the cursor, not just the word as it stands on the screen.
//
// - On an option: the page of the command that owns it (the subcommand's page where one exists,
//   git-commit for `git commit --amend`), opened at the line that is the option's own entry.
// - On a subcommand: its page (cmd-sub) where one exists, else the command's page at its entry.
// - On the command, a blank after it, or an argument no manual knows: the command's page.
// - Over another program in the terminal's foreground (less, vim, man): the word under the cursor
//   when a manual knows it, else that program's page.
#pragma once

#include <cstdint>

#include "wire/shell_context.h"

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

// Returns the topic the pop-up opens with (and, when a line of it is to be in view, the history set
// up so that view_loop shows it there, restoring on), or 0 when nothing was found: lookup_word then
// holds the word under the cursor for the failed look-up's box. Manuals are searched as
// lookup_in_manuals searches them.
int16_t lookup_in_context(Engine& e, const wire::ShellContextBlock& context);

// The line of the loaded page that is the entry of `option` (an option such as "-r" or "--amend", or
// a subcommand's name): the first line whose text, past its indentation, begins with a list of names
// that holds it ("-r, --recursive", "--amend", "status [PATTERN...]"), the least indented such line
// winning. -1 when the page has none.
int find_entry_line(Engine& e, const char* option);

}  // namespace orvex::viewer
