// Names of the trigger keys: "Alt-H or Alt-L" from the scan codes and shift mask of parsed_keys. The
// names also decide which /K values are valid.
#pragma once

#include <cstdint>

namespace orvex::startup {
struct Engine;
}

namespace orvex::startup {

constexpr uint16_t kNoKeyScan = 99;  // a trigger no key sends, named "(none)"
constexpr uint16_t kLastScan = 88;

// Writes the name of scan code `scan` into `out` (at least 11 bytes) and returns 0; returns -1 with an
// empty text for a scan code above 88 other than 99.
int16_t key_name(Engine& e, uint16_t scan, char* out);

// Writes the shift prefix of `mask` ("Shift(Rt)-", "Shift(Lft)-", "Ctrl-", "Alt-" for bits 0-3) into
// `out` (at least 31 bytes) and returns 0; returns -1 with an empty text when no bit of 0-3 or any
// higher bit is set.
int16_t shift_prefix(uint16_t mask, char* out);

// Writes the text naming both triggers of parsed_keys into `out` (at least 85 bytes); returns 0 when
// all three values are valid, non-zero otherwise (the text is built in both cases).
int16_t trigger_key_names(Engine& e, char* out);

}  // namespace orvex::startup
