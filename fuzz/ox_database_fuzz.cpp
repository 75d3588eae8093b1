// The tools' database reader: the input is a .OX file. read_database must refuse damage with a
// message and never read outside the bytes (the input is copied to a heap block of its exact size, so
// that AddressSanitizer sees a read past it). What it accepts is printed as source without the
// layout; when that compiles, the pages must come back the same.
#include <string>
#include <vector>

#include "harness.h"
#include "ox/compiler.h"
#include "ox/reader.h"
#include "ox/source_printer.h"
#include "ox_checks.h"

FUZZ_HARNESS(ox_database) {
    const std::vector<uint8_t> bytes(data, data + size);
    const ox::ReadResult r = ox::read_database(bytes.data(), bytes.size());
    if (!r.ok) {
        fuzz_require(!r.error.empty(), "a refusal without a message");
        return 0;
    }
    ox::PrintOptions plain;
    plain.layout = false;
    const ox::CompileResult again = ox::compile_source(ox::print_source(r.manual, plain));
    if (!again.ok()) return 0;  // pages beyond the compiler's limits cannot be written again
    const ox::ReadResult back = ox::read_database(again.bytes);
    fuzz_require(back.ok, "the compiler's database is refused by the reader: " + back.error);
    fuzz::require_same_pages(r.manual, back.manual);
    return 0;
}
