// Key names: the input is one key-script token. key_sequence must name no key or give a whole
// press-and-release sequence; a lone printable character gives what char_sequence gives for it.
#include <string>
#include <string_view>

#include "harness.h"
#include "host/pc_keys.h"
#include "key_checks.h"

FUZZ_HARNESS(pc_keys) {
    const std::string_view token(reinterpret_cast<const char*>(data), size);
    const auto seq = host::key_sequence(token);
    if (seq) fuzz::require_key_sequence(*seq, "key \"" + std::string(token) + "\"");
    if (size == 1) {
        const auto ch = host::char_sequence(char(data[0]));
        fuzz_require(seq == ch, "key_sequence and char_sequence differ on one character");
    }
    return 0;
}
