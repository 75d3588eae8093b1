// What every scan-code sequence a key decoder gives must look like: not empty, and every key pressed
// in it released again, the last pressed first (E0h prefixes aside). The Pause key, which has no
// break codes, is the one exception.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

void require_key_sequence(const std::vector<uint8_t>& codes, const std::string& what);

}  // namespace fuzz
