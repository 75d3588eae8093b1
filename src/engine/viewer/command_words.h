// The words of a shell command line around the cursor, as the look-up over LINUX.COM reads them: the
// segment the cursor is in (a part of a pipeline or of a list: `|`, `||`, `&&`, `;`, `&`, parentheses,
// `$(`), its command after prefixes that run another command (sudo, env, time, nice, ...), the
// subcommand (the first word after the command that is not an option), and what the cursor is on.
// Quotes and backslashes are read as the shell reads them, so that `"a | b"` is one word.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvex::viewer {

constexpr size_t kCommandWordSize = 32;  // each word keeps at most 31 characters and a NUL

struct CommandWords {
    enum class On : uint8_t {
        nothing,     // no command line, or no command in the cursor's segment
        command,     // the command word itself (or a blank in a segment that has one)
        subcommand,  // the first word after the command that is not an option
        option,      // an option: `option` holds it
        argument,    // any other word
    };
    On on = On::nothing;
    char command[kCommandWordSize] = {};     // its last path component: /usr/bin/grep is "grep"
    char subcommand[kCommandWordSize] = {};  // before the cursor's word, or the cursor's word itself
    char word[kCommandWordSize] = {};        // the word under the cursor, as typed (quotes read)
    // For On::option: the option under the cursor without a value: "--color" for "--color=always",
    // and for one letter of a bundle "-rf" that letter ("-r" or "-f"). `whole` is the bundle as one
    // option ("-rf", as find's "-name" is one), to be tried first when it is a page's own entry.
    char option[kCommandWordSize] = {};
    char whole[kCommandWordSize] = {};
};

// Reads `line` (`length` bytes, code page 437) with the cursor at index `cursor` (length: just after
// the last character). A cursor on a word or just after it is on that word; on a blank it is on the
// segment's command when there is one.
CommandWords parse_command_line(const char* line, size_t length, size_t cursor);

}  // namespace orvex::viewer
