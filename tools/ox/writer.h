// Turning a Manual into the bytes of a .OX database.
//
// The writer checks everything the engine relies on (record limits, line lengths, topic roles, the
// probe and data-segment budgets), chooses the dictionary and the narrow or wide layout unless the
// Manual fixes them, orders link and hilite records as the engine requires and encodes every line as
// short as the dictionary allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ox/manual.h"

namespace ox {

// The engine's data segment, as the page budget sees it while a pop-up runs: the engine's own data
// and stack, the copies of the manual list's names and paths, the pop-up's reserve for the screen
// save and the mouse driver's state, and the two database buffers with their 10 spare bytes each.
constexpr size_t kDataSegmentBytes = 65536;
constexpr size_t kEngineDataBytes = 12288;  // initialised and zeroed data, an upper estimate
constexpr size_t kEngineStackBytes = 1534;
constexpr size_t kManualListCopies = 16 * (50 + 80);  // sixteen names and 79-character paths
constexpr size_t kPopupReserve = 9024;                // 50-row screen save and mouse state
constexpr size_t kBufferSlack = 2 * 10;
constexpr size_t kHeaderAndPageRoom = kDataSegmentBytes - kEngineDataBytes - kEngineStackBytes -
                                      kManualListCopies - kPopupReserve - kBufferSlack;

struct WriteStats {
    size_t header_bytes = 0;
    size_t largest_page_bytes = 0;
    size_t dictionary_words = 0;
    bool wide = false;
};

// The database bytes, or an empty vector when errors were added to diagnostics. Warnings may be added
// either way.
std::vector<uint8_t> write_database(const Manual& manual, std::vector<Diagnostic>& diagnostics,
                                    WriteStats* stats = nullptr);

// Whether the manual needs a wide database (and why, for messages).
bool needs_wide(const Manual& manual, std::string* reason = nullptr, int* line = nullptr);

}  // namespace ox
