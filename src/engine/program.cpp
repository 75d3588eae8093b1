// ORVEX.EXE's registration and entry: the image placed, the whole engine made over it, start-up run
// with the resident run modes.
#include "engine/program.h"

#include <new>

#include "engine/engine.h"
#include "engine/resident/resident_run.h"
#include "engine/resident/shell_run.h"
#include "engine/startup/startup.h"
#include "pc/dos/dos.h"

namespace orvex {

void program_entry(pc::Machine& m, pc::Cpu& cpu, bool resident_runs) {
    const uint16_t psp = cpu.ds;
    const uint16_t cs = uint16_t(psp + startup::kPspParagraphs);
    const uint16_t ds = uint16_t(cs + startup::kCodeParagraphs);
    // As DOS's loader and the start-up's zeroing of the zeroed data do together.
    new (m.memory().data(pc::linear(ds, 0))) DataSegment();
    Engine e(m, psp, cs, ds);
    startup::ResidentRuns runs;
    if (resident_runs) runs = {[&e] { resident::resident_run(e); }, [&e] { resident::shell_run(e); }};
    startup::program_entry(e, runs);
}

void register_program(pc::Machine& m) {
    pc::dos::register_program(
        m, "ORVEX.EXE", [](pc::Machine& mm, pc::Cpu& cpu) { program_entry(mm, cpu); },
        uint16_t(startup::kCodeParagraphs + kDataImageParagraphs));
}

}  // namespace orvex
