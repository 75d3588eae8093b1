// DOS console output as terminal text, and the model of what it leaves on the screen (term_console.h).
#include "host/term_console.h"

#include <algorithm>
#include <cstring>

#include "pc/cp437.h"

namespace host {

namespace {
constexpr uint8_t kBell = 0x07, kBackspace = 0x08, kLineFeed = 0x0A, kReturn = 0x0D;
constexpr uint8_t kScrolledInBlank = 0x20;  // what the BIOS scroll puts into a new bottom line
}  // namespace

void ConsoleModel::reset(const uint8_t* cells, int rows, int cursor_row, int cursor_column) {
    rows_ = std::max(rows, 1);
    chars_.resize(size_t(rows_) * kScreenColumns);
    for (size_t i = 0; i < chars_.size(); ++i) chars_[i] = cells[2 * i];
    row_ = cursor_row;
    column_ = cursor_column;
}

void ConsoleModel::line_feed() {
    if (row_ + 1 < rows_) {
        ++row_;
        return;
    }
    std::memmove(chars_.data(), chars_.data() + kScreenColumns, chars_.size() - kScreenColumns);
    std::fill(chars_.end() - kScreenColumns, chars_.end(), kScrolledInBlank);
}

void ConsoleModel::put(uint8_t ch) {
    switch (ch) {
    case kBell: return;
    case kBackspace:
        if (column_ > 0) --column_;
        return;
    case kReturn: column_ = 0; return;
    case kLineFeed: line_feed(); return;
    default: break;
    }
    if (row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < kScreenColumns)
        chars_[size_t(row_) * kScreenColumns + size_t(column_)] = ch;
    if (++column_ >= kScreenColumns) {
        column_ = 0;
        line_feed();
    }
}

bool ConsoleModel::matches(const uint8_t* cells, int rows, int cursor_row, int cursor_column) const {
    if (cursor_row != row_ || cursor_column != column_) return false;
    size_t shared = size_t(std::min(rows, rows_)) * kScreenColumns;
    for (size_t i = 0; i < shared; ++i)
        if (cells[2 * i] != chars_[i]) return false;
    return true;
}

void ConsoleText::put(uint8_t ch, std::string& out) {
    switch (ch) {
    case kBell: return;
    case kBackspace:
        if (column_ > 0) {
            --column_;
            out += '\b';
        }
        return;
    case kReturn:
        column_ = 0;
        out += '\r';
        return;
    case kLineFeed: out += '\n'; return;
    default: break;
    }
    pc::cp437::append_utf8(out, ch == 0 ? U' ' : pc::cp437::to_unicode(ch));
    if (++column_ >= kScreenColumns) {
        // The teletype moves to the next line at once; the terminal would wait for the next character.
        column_ = 0;
        out += "\r\n";
    }
}

}  // namespace host
