// The manual compiler's source parser and writer: the input is a source text. compile_source must
// answer every text with bytes or diagnostics; what it writes must be read back by the tools' reader
// and the engine's header reader, and must come back byte for byte through the printed source.
#include <string>

#include "harness.h"
#include "ox/compiler.h"
#include "ox_checks.h"

FUZZ_HARNESS(ox_source) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ox::CompileResult r = ox::compile_source(text);
    if (!r.ok()) {
        fuzz_require(!r.diagnostics.empty(), "no database and no diagnostic");
        return 0;
    }
    fuzz::require_round_trip(r.bytes);
    return 0;
}
