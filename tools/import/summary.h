// The summary lines every oximport run ends with, on standard error.
#pragma once

#include <cstddef>

#include "import/output.h"
#include "import/text.h"

namespace oximport {

// The viewer's manual list holds this many manuals.
constexpr size_t kManualListLimit = 64;

// What had to be replaced, wrapped or left out; one line for each count that is not zero.
void print_tally_summary(const Tally& t);
// The files written and removed, the errors and the sizes.
void print_write_outcome(const WriteOutcome& w);

}  // namespace oximport
