// Trigger-key names from the key-name table of the start-up region and the four shift prefixes.
#include "engine/startup/key_names.h"

#include <cstring>

#include "engine/startup/startup_engine.h"
#include "engine/startup/startup.h"

namespace orvex::startup {

namespace {
// The index is the bit number in the shift mask, so the order must stay; mask 9 gives
// "Shift(Rt)-Alt-".
constexpr const char* kShiftPrefixes[] = {"Shift(Rt)-", "Shift(Lft)-", "Ctrl-", "Alt-"};
}

int16_t key_name(Engine& e, uint16_t scan, char* out) {
    out[0] = 0;
    // Code 99 lies past the table, so it borrows entry 0, "(none)".
    if (scan == kNoKeyScan) scan = 0;
    if (scan > kLastScan) return -1;
    const char* p = e.g.startup_region.text(StartupText::key_name_table);
    // Each step passes one blank, so 35 steps from "(none)" reach "H".
    for (uint16_t i = 0; i < scan; ++i) p = std::strchr(p, ' ') + 1;
    // The last name needs its trailing blank too, or this search would find none.
    size_t n = size_t(std::strchr(p, ' ') - p);
    std::memcpy(out, p, n);
    out[n] = 0;
    return 0;
}

int16_t shift_prefix(uint16_t mask, char* out) {
    out[0] = 0;
    if ((mask & ~0x0Fu) != 0 || (mask & 0x0Fu) == 0) return -1;
    for (int bit = 0; bit < 4; ++bit)
        if (mask & (1u << bit)) std::strcat(out, kShiftPrefixes[bit]);
    return 0;
}

int16_t trigger_key_names(Engine& e, char* out) {
    const TriggerKeys k = e.g.startup.parsed_keys;
    char piece[32];
    int16_t r = shift_prefix(k.shift_mask, out);
    // OR keeps an earlier -1 while the remaining pieces are still appended.
    r |= key_name(e, k.resume_scan, piece);
    std::strcat(out, piece);
    std::strcat(out, " or ");
    int16_t again = shift_prefix(k.shift_mask, piece);
    std::strcat(out, piece);
    r |= again;
    r |= key_name(e, k.lookup_scan, piece);
    std::strcat(out, piece);
    return r;
}

}  // namespace orvex::startup
