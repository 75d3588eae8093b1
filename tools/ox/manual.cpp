// The stored form of the setup record.
#include "ox/manual.h"

#include <algorithm>

namespace ox {

// Copies the setup record to and from its 20 stored bytes: two colour sets of 8, then four single
// bytes. The two functions must use the same offsets, or a record would change on a round trip.
std::array<uint8_t, kSetupSize> Setup::bytes() const {
    std::array<uint8_t, kSetupSize> b{};
    std::copy(mono.begin(), mono.end(), b.begin());
    std::copy(colour.begin(), colour.end(), b.begin() + 8);
    b[16] = option_flags;
    b[17] = printer_filter;
    b[18] = manual_flags;
    b[19] = spare;
    return b;
}

// p must point at 20 readable bytes; their values are taken as they are, without a check.
Setup Setup::from_bytes(const uint8_t* p) {
    Setup s;
    std::copy(p, p + 8, s.mono.begin());
    std::copy(p + 8, p + 16, s.colour.begin());
    s.option_flags = p[16];
    s.printer_filter = p[17];
    s.manual_flags = p[18];
    s.spare = p[19];
    return s;
}

}  // namespace ox
