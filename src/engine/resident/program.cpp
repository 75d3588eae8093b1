// ORVEX.EXE's registration: the entry with the resident run modes, and the size of its image.
#include "engine/resident/program.h"

#include "pc/dos/dos.h"
#include "engine/resident/resident_run.h"
#include "engine/resident/shell_run.h"
#include "engine/services/engine.h"
#include "engine/startup/startup.h"

namespace orvex {

void register_program(pc::Machine& m) {
    static constexpr startup::ResidentRuns kRuns{resident::resident_run, resident::shell_run};
    pc::dos::register_program(
        m, "ORVEX.EXE", [](pc::Machine& mm, pc::Cpu& cpu) { startup::program_entry(mm, cpu, kRuns); },
        uint16_t(startup::kCodeParagraphs + kDataImageParagraphs));
}

}  // namespace orvex
