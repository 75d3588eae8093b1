// The scan-code sequence check of the key harnesses (see key_checks.h).
#include "key_checks.h"

#include "harness.h"

namespace fuzz {

namespace {

// A make code has bit 7 clear, and the break code of the same key sets it: 1Eh pressed, 9Eh
// released.
constexpr uint8_t kExtendedPrefix = 0xE0, kPausePrefix = 0xE1, kBreakBit = 0x80;

}  // namespace

// The codes still held form a stack: 1Dh 2Eh AEh 9Dh passes, while 1Dh 2Eh 9Dh AEh stops at 9Dh
// because 2Eh is on top.
void require_key_sequence(const std::vector<uint8_t>& codes, const std::string& what) {
    fuzz_require(!codes.empty(), what + ": an empty key sequence");
    // Only the first code is looked at; whatever follows it is accepted.
    if (codes[0] == kPausePrefix) return;
    std::vector<uint8_t> held;
    for (uint8_t c : codes) {
        if (c == kExtendedPrefix) continue;
        if (!(c & kBreakBit)) {
            held.push_back(c);
            continue;
        }
        fuzz_require(!held.empty() && held.back() == uint8_t(c & ~kBreakBit),
                     what + ": break code " + std::to_string(c) + " releases a key that is not the last one held");
        held.pop_back();
    }
    fuzz_require(held.empty(), what + ": a key is left held at the end of its sequence");
}

}  // namespace fuzz
