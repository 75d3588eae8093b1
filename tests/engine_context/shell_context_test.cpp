// What LINUX.COM hands the look-up: the command line around the cursor as the screen shows it.
#include "host/pty_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// A screen of `rows` (each padded to `columns`) and the line and cursor read from it.
struct Case {
    std::vector<std::string> rows;
    int cursor_row, cursor_column;
    InputStart start;
    const char* line;
    int cursor;
};

TEST(ShellContext, TheLineFromThePromptsEndAcrossWrappedRows) {
    constexpr int kColumns = 20;
    const Case cases[] = {
        {{"$ grep -r x"}, 0, 11, {}, "grep -r x", 9},
        {{"user@host:~# ls -l"}, 0, 18, {}, "ls -l", 5},
        {{"old output", "$ tar -x"}, 1, 8, {}, "tar -x", 6},
        // The input's start known: taken from there, whatever the prompt looks like.
        {{"prompt>>ls -l"}, 0, 13, {0, 8}, "ls -l", 5},
        // A start recorded after the cursor (the screen scrolled) is not used.
        {{"$ ls -l", ""}, 0, 4, {1, 0}, "ls -l", 2},
        // A line the terminal wrapped: the full row above belongs to it.
        {{"$ echo aaaaaaaaaaaaa", "aaa | wc -l"}, 1, 11, {}, "echo aaaaaaaaaaaaaaaa | wc -l", 29},
        // A cursor on the blank after the line stays after it.
        {{"$ ls "}, 0, 5, {}, "ls ", 3},
        {{""}, 0, 0, {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.back());
        std::vector<std::string> screen = c.rows;
        for (std::string& r : screen) r.resize(kColumns, ' ');
        auto glyph = [&](int r, int col) { return uint8_t(screen[size_t(r)][size_t(col)]); };
        const wire::ShellContextBlock b =
            shell_context(glyph, int(screen.size()), kColumns, c.cursor_row, c.cursor_column, c.start);
        EXPECT_EQ(std::string(b.line, b.line_length), c.line);
        EXPECT_EQ(b.line[b.line_length], 0);
        EXPECT_EQ(int(b.cursor), c.cursor);
    }
}

}  // namespace
}  // namespace host
