// ORVEX.EXE's registration: the entry with the resident run modes, and the size of its image.
#include "resident/program.h"

#include "pc/dos/dos.h"
#include "resident/resident_run.h"
#include "resident/shell_run.h"
#include "services/engine.h"
#include "startup/startup.h"

namespace orvex {

void register_program(pc::Machine& m) {
    static constexpr startup::ResidentRuns kRuns{resident::resident_run, resident::shell_run};
    pc::dos::register_program(
        m, "ORVEX.EXE", [](pc::Machine& mm, pc::Cpu& cpu) { startup::program_entry(mm, cpu, kRuns); },
        uint16_t(startup::kCodeParagraphs + kDataImageParagraphs));
}

}  // namespace orvex
