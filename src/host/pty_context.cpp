// shell_context and foreground_program.
#include "host/pty_context.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "host/pty_child.h"
#include "host/pty_screen.h"

namespace host {

namespace {

// The prompt endings looked for on the cursor's row when the input's start is not known.
constexpr const char* kPromptEnds[] = {"$ ", "# ", "% ", "> "};

}  // namespace

// Works in three steps: find where the input starts, find the last row it wraps onto, then copy
// those cells while noting which offset the cursor falls on.
wire::ShellContextBlock shell_context(const std::function<uint8_t(int, int)>& glyph, int rows, int columns,
                                      int cursor_row, int cursor_column, InputStart start) {
    wire::ShellContextBlock block{};
    // The block is zeroed first, so a cursor off the screen yields an empty line, and glyph is not
    // asked for such a row.
    if (cursor_row < 0 || cursor_row >= rows || columns <= 0) return block;
    auto row_full = [&](int row) { return glyph(row, columns - 1) != ' ' && glyph(row, columns - 1) != 0; };

    int first_row = cursor_row, first_column = 0;
    // A start that lies after the cursor is stale, as with start (5, 2) and cursor (3, 0), and is
    // treated as not known.
    if (start.row >= 0 && start.row <= cursor_row && (start.row < cursor_row || start.column <= cursor_column)) {
        first_row = start.row;
        first_column = start.column;
    } else {
        // A line the terminal wrapped: the rows above that are full to the last column.
        while (first_row > 0 && row_full(first_row - 1) && cursor_row - first_row < 2) --first_row;
        std::string row;
        for (int c = 0; c < columns; ++c) row += char(glyph(first_row, c));
        // On the cursor's own row a prompt must end at or before the cursor; on a row above, the
        // whole row counts.
        const size_t limit = first_row == cursor_row ? size_t(cursor_column) : row.size();
        size_t best = std::string::npos;
        for (const char* end : kPromptEnds) {
            const size_t at = row.find(end);
            // The leftmost ending wins, so a redirection is not taken for the prompt: "$ echo a >
            // b" matches at 0 and 9, and the input starts at column 2.
            if (at != std::string::npos && at + 2 <= limit && (best == std::string::npos || at < best)) best = at;
        }
        if (best != std::string::npos) first_column = int(best + 2);
    }
    // Text after the cursor may have wrapped too, so full rows are followed downwards.
    int last_row = cursor_row;
    while (last_row + 1 < rows && row_full(last_row)) ++last_row;

    std::string line;
    int cursor = -1;
    for (int r = first_row; r <= last_row; ++r)
        for (int c = r == first_row ? first_column : 0; c < columns; ++c) {
            if (r == cursor_row && c == cursor_column) cursor = int(line.size());
            const uint8_t ch = glyph(r, c);
            line += char(ch ? ch : ' ');
        }
    // A cursor column beyond the last cell matched nothing above and counts as the line's end.
    if (cursor < 0) cursor = int(line.size());
    size_t end = line.find_last_not_of(' ');
    end = end == std::string::npos ? 0 : end + 1;
    // Blanks up to the cursor stay: "ls" with the cursor at 3 keeps one blank.
    line.resize(std::max(end, std::min(size_t(cursor), line.size())));
    // A line longer than the block keeps its start (the command) and is cut at its end.
    line.resize(std::min(line.size(), wire::kShellLineSize - 1));
    cursor = std::min(cursor, int(line.size()));
    std::memcpy(block.line, line.data(), line.size());
    // The byte-sized casts need kShellLineSize to be at most 256.
    block.line_length = uint8_t(line.size());
    block.cursor = uint8_t(cursor);
    return block;
}

wire::ShellContextBlock shell_context(const PtyScreen& screen, const PtyChild& child, InputStart start) {
    wire::ShellContextBlock block =
        shell_context([&screen](int r, int c) { return screen.cell(r, c).ch; }, screen.rows(), kPtyColumns,
                      screen.cursor_row(), screen.cursor_column(), start);
    bool shell_in_front = false;
    const std::string program = foreground_program(child.terminal_fd(), child.pid(), shell_in_front);
    if (shell_in_front) block.flags |= wire::kShellInForeground;
    // A longer name is cut, and the zeroed block supplies its terminator.
    std::memcpy(block.program, program.data(), std::min(program.size(), wire::kShellProgramSize - 1));
    return block;
}

std::string foreground_program(int master, pid_t shell, bool& shell_in_front) {
    shell_in_front = false;
    const pid_t group = tcgetpgrp(master);
    if (group <= 0) return {};
    // forkpty makes the child a session leader, so its pid is also its group's number.
    shell_in_front = group == shell;
    // If the leader has already ended, the open fails and the name stays empty, but shell_in_front
    // still holds.
    std::ifstream comm("/proc/" + std::to_string(group) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace host
