// DOS console output before the screen is taken over, and the test for that moment.
//
// A program that only prints through DOS (a banner, an error, the stand-in command interpreter) runs
// in the terminal as ordinary text: ConsoleText turns each character into terminal text, wrapping at
// 80 columns as the BIOS teletype does. ConsoleModel replays the same characters over a copy of the
// screen's characters, so that the front end can tell whether the screen still holds nothing but
// that output: once the program has drawn on the screen itself (or moved the cursor), it no longer
// does, and the terminal shows video memory from then on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

constexpr int kScreenColumns = 80;

class ConsoleModel {
public:
    // Starts from the screen as it is: `cells` holds rows x 80 (character, attribute) pairs.
    void reset(const uint8_t* cells, int rows, int cursor_row, int cursor_column);
    // One character as the BIOS teletype writes it (BEL, BS, CR and LF act; the rest is shown).
    void put(uint8_t ch);
    // True when the characters of `cells` and the cursor are what the console output left. Only the
    // rows the screen had at reset() are compared: rows a resize brought into view since were never
    // the program's to put back (a program that restores its saved rows leaves there whatever it drew
    // after the resize), and rows it took out of view cannot be seen.
    bool matches(const uint8_t* cells, int rows, int cursor_row, int cursor_column) const;

private:
    void line_feed();
    int rows_ = 0, row_ = 0, column_ = 0;
    std::vector<uint8_t> chars_;
};

class ConsoleText {
public:
    // Appends the terminal text (UTF-8) for one console character to `out`. The bell is left out:
    // the BIOS reports it separately.
    void put(uint8_t ch, std::string& out);
    int column() const { return column_; }

private:
    int column_ = 0;
};

}  // namespace host
