// Writing the current colours and options back into the open database file: the 20-byte setup
// record, in place, so that later runs on the same kind of adapter start with them.
#pragma once

#include <cstdint>

namespace orvex::screens {
struct Engine;
}

namespace orvex::screens {

// Builds the record from the two stored colour sets as loaded, with the set of the present adapter
// (colour on B800h, else monochrome) replaced by the seven current colours and a 0 spare byte, the
// current option_flags and printer_filter, and manual_flags and the spare byte as loaded; then writes
// it at setup_offset. Returns 0, or -1 on any failure (read-only file, critical error, short write).
//
// The file is written through a second handle opened for reading and writing, so that the database's
// own read-only handle stays open and valid whatever happens: page reads go on after a failed save.
// Just before writing, the file must still be the one that was opened (the same size, its header byte
// for byte the one read at open), both through the handle written to and through the path opened
// anew; a file replaced, cut short or compiled anew meanwhile is refused and left as it is. After
// writing, both must hold the new record and nothing else changed: a file replaced under the path in
// between gets its old record back in the file the handle held, and one cut short in between is cut
// again where the record began. A write DOS takes only in part is finished. The record is read back; when the bytes
// there are not the new record (a write that failed half way, or a write-protected disk answered
// "ignore" under DOS 2, which DOS then reports as done), the record the file held before is written
// back, and read back, until it is there or the device no longer answers, so that the file never
// keeps a partly written record, and the save fails.
int16_t save_setup(Engine& e);

}  // namespace orvex::screens
