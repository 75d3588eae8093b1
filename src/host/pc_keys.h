// Keys of a PC keyboard as the key script names them, and the scan codes a PC keyboard sends for them.
//
// Both front ends use this: the headless runner for its --keys tokens, the terminal front end for the
// keys it decodes. A key comes out as the full make/break sequence, with the shift keys it needs
// pressed before it and released after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

// A named key with optional prefixes: "F4", "Shift-F4", "Ctrl-Home", "Alt-H", "Ctrl-C", "Ctrl-Break",
// "Pad7", "Enter", "Space", or a single printable ASCII character ("a", "A", "+", "?"), typed as on a
// US keyboard (with Shift where it needs one). Nothing when the token names no key.
std::optional<std::vector<uint8_t>> key_sequence(std::string_view token);

// The sequence for one printable ASCII character (0x20-0x7E), or nothing.
std::optional<std::vector<uint8_t>> char_sequence(char c);

// Whether the PC keyboard types exactly `c`: a printable ASCII character, or a character of code page
// 437 (typed as Alt held with the keypad digits of its code) that reads back as `c` itself.
bool keyboard_types(char32_t c);

// The keys that type character `c`: its key for printable ASCII, Enter for a carriage return or a line
// feed, Tab, Esc, Backspace for DEL, Ctrl and the letter for the other control characters, and Alt with
// the keypad digits of its code for the rest of code page 437. Nothing for a character the keyboard
// cannot type.
std::optional<std::vector<uint8_t>> unicode_sequence(char32_t c);

// UTF-8 text typed on the PC keyboard, one key per character that it can type (the others are left
// out): what a paste becomes where nothing takes text beside the keyboard.
std::vector<std::vector<uint8_t>> text_as_keys(const std::string& utf8);

}  // namespace host
