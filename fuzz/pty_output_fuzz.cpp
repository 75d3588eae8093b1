// The pty shell's output path: a Linux program's output through the OutputGuard into libvterm
// (PtyScreen), as LINUX.COM feeds it, read by reads of any size, with the screen's rows changed once
// on the way. libvterm itself is not instrumented: a sequence the guard lets through that crashes it
// is a crash of this harness. What must hold besides: the guard's output is the same however the
// input is cut, no CSI in it has more parameters than libvterm holds, and the cursor, the damaged rows
// and every cell stay on the screen.
//
// The first byte chooses the rows (bits 0-1), the size of the reads (bits 2-6) and whether the rows
// change half way (bit 7).
#include <algorithm>
#include <string>

#include "harness.h"
#include "host/pty_guard.h"
#include "host/pty_screen.h"

namespace {

constexpr int kRowChoices[] = {24, 25, 43, 50};

// The most parameters of any CSI in `s` (ESC [ up to its final byte), counted without the guard.
size_t most_arguments(const std::string& s) {
    size_t most = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != 0x1B || s[i + 1] != '[') continue;
        size_t args = 1, j = i + 2;
        for (; j < s.size(); ++j) {
            const auto c = static_cast<unsigned char>(s[j]);
            if (c == ';' || c == ':') ++args;
            if (c >= 0x40 && c <= 0x7E) break;
            if (c == 0x1B) break;
        }
        if (j < s.size() && s[j] != 0x1B) most = std::max(most, args);
        i = j - 1;
    }
    return most;
}

}  // namespace

FUZZ_HARNESS(pty_output) {
    if (size < 1) return 0;
    const int rows = kRowChoices[data[0] & 3];
    const size_t read_size = 1 + ((data[0] >> 2) & 0x1F);
    const bool change_rows = (data[0] & 0x80) != 0;
    const std::string_view output(reinterpret_cast<const char*>(data + 1), size - 1);

    host::OutputGuard whole(rows), cut(rows);
    std::string at_once, in_reads;
    whole.feed(output, at_once);
    for (size_t at = 0; at < output.size(); at += read_size) cut.feed(output.substr(at, read_size), in_reads);
    fuzz_require(at_once == in_reads, "the guard's output depends on how the input is cut");
    fuzz_require(most_arguments(at_once) <= host::OutputGuard::kMaxArguments, "a CSI with too many parameters passed");

    std::string sent;
    host::PtyScreen screen(rows, [&](std::string_view b) { sent.append(b); });
    int shown_rows = rows;
    for (size_t at = 0; at < output.size(); at += read_size) {
        if (change_rows && at >= output.size() / 2 && shown_rows == rows) {
            shown_rows = rows == 25 ? 50 : 25;
            screen.resize(shown_rows);
        }
        screen.feed(output.substr(at, read_size));
        const auto [first, last] = screen.take_damage();
        fuzz_require(first >= 0 && first <= last && last <= shown_rows, "damage off the screen");
        fuzz_require(screen.cursor_row() >= 0 && screen.cursor_row() < shown_rows, "cursor row off the screen");
        fuzz_require(screen.cursor_column() >= 0 && screen.cursor_column() < host::kPtyColumns, "cursor column off the screen");
    }
    // Every cell is read as LINUX.COM reads them for video memory, and a key is encoded in whatever
    // modes the output left: both reach into libvterm's state, where a fault would show.
    for (int r = 0; r < shown_rows; ++r)
        for (int c = 0; c < host::kPtyColumns; ++c) (void)screen.cell(r, c);
    screen.key(host::PcKey{0x48E0, 0}, 3);
    return 0;
}
