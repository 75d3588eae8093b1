// ORVEX.EXE on the virtual PC: the program entry (version test, memory
// sizing, the PSP's memory-top word, the shrink of the memory block, the tail copy) and the splitting
// of the command tail into arguments.
#include <cstring>

#include "engine/mouse/driver_calls.h"
#include "pc/dos/dos.h"
#include "engine/services/arena.h"
#include "engine/services/dos.h"
#include "engine/services/dos_calls.h"
#include "engine/startup/startup_engine.h"
#include "engine/startup/startup.h"

namespace orvex::startup {

namespace {

constexpr uint16_t kPspMemoryTop = 0x02;
constexpr uint16_t kPspEnvironment = 0x2C;
constexpr uint16_t kPspTailCount = 0x80;
constexpr uint16_t kPspTailText = 0x81;
constexpr uint16_t kTailMax = 127;

// `at` begins the /X= option, in either case.
bool shell_command_at(const char* at) {
    return at[0] == '/' && (at[1] == 'X' || at[1] == 'x') && at[2] == '=';
}

}  // namespace

void program_entry(Engine& e, const ResidentRuns& runs) {
    pc::Machine& m = e.m;
    const uint16_t psp = e.psp, ds = e.ds;

    // 1. DOS 1 cannot run the program: it ends at once, through the DOS 1 way out.
    if (uint8_t(services::dos_version(e)) < 2) services::terminate_dos1(e);

    // 2. The data segment spans up to 64 KiB, less when DOS gave less memory.
    const uint16_t top = m.memory().read16(psp, kPspMemoryTop);
    uint32_t paragraphs = top > ds ? uint32_t(top - ds) : 0;
    if (paragraphs > kMaxSegmentParagraphs) paragraphs = kMaxSegmentParagraphs;
    // DOS loads the program only into a block that holds its image; a smaller one cannot be used.
    if (paragraphs < e.layout.image_paragraphs) terminate(e, 1);
    services::setup_arenas(e, uint16_t(paragraphs));

    // 3. The program's memory ends with its data segment. The result of the shrink is not looked at.
    const uint16_t end = uint16_t(ds + paragraphs);
    m.memory().write16(psp, kPspMemoryTop, end);
    services::resize_block(e, psp, uint16_t(end - psp));

    // 4. Process values.
    StartupGlobals& s = e.g.startup;
    s.psp_segment = psp;
    e.g.services.env_segment = m.memory().read16(psp, kPspEnvironment);
    s.dos_version = services::dos_version(e);

    // 6. The command tail copy. A count byte above 127 is taken as 127: the tail area holds no more.
    uint16_t count = m.memory().read8(psp, kPspTailCount);
    if (count > kTailMax) count = kTailMax;
    for (uint16_t i = 0; i < count; ++i) s.command_tail[i] = char(m.memory().read8(psp, uint16_t(kPspTailText + i)));
    s.command_tail[count] = 0;

    split_arguments(e, runs);
}

void split_arguments(Engine& e, const ResidentRuns& runs) {
    StartupGlobals& s = e.g.startup;
    char* b = s.split_buffer;
    // The working buffer holds 79 characters. A tail that does not fit, once a blank stands before
    // every '/', is refused rather than cut: a cut could change what an option names or runs.
    size_t len = std::strlen(s.command_tail);
    if (len > kSplitBufferSize - 1) fatal_exit(e, StartupText::command_line_too_long);
    std::memcpy(b, s.command_tail, len + 1);

    // Every '/' after the first character gets a blank before it, except one that directly follows
    // another '/': the character after a '/' is not examined. The walk ends at the first /X= option:
    // the command after it is the shell's, and a blank put before its own '/' characters would change
    // what it runs (echo a/b would become echo a /b).
    if (shell_command_at(b)) len = 0;
    for (size_t i = 1; i < len;) {
        if (b[i] != '/') {
            ++i;
            continue;
        }
        if (len + 1 > kSplitBufferSize - 1) fatal_exit(e, StartupText::command_line_too_long);
        std::memmove(b + i + 1, b + i, len - i + 1);
        b[i] = ' ';
        ++len;
        if (shell_command_at(b + i + 1)) break;
        i += 3;
    }

    size_t at = 0;
    while (b[at] == ' ') ++at;
    s.argument_count = 0;
    while (b[at] != 0 && s.argument_count < kMaxArguments) {
        s.arguments[s.argument_count++] = e.offset_of(b + at);
        if (shell_command_at(b + at)) {
            // The /X= option is one argument with the rest of the tail as typed (blanks included, and
            // beyond the eighth word); only blanks at its end are dropped.
            size_t end = at + std::strlen(b + at);
            while (end > at && b[end - 1] == ' ') b[--end] = 0;
            break;
        }
        while (b[at] != 0 && b[at] != ' ') ++at;
        if (b[at] == 0) break;
        b[at++] = 0;
        while (b[at] == ' ') ++at;
    }

    engine_main(e, s.argument_count, s.arguments, runs);
}

uint16_t startup_text(Engine& e, StartupText t) { return e.offset_of(e.g.startup_region.text(t)); }

void terminate(Engine& e, uint8_t code) { services::terminate_program(e, code); }

void fatal_exit(Engine& e, StartupText message) { fatal_exit(e, startup_text(e, message)); }

void fatal_exit(Engine& e, uint16_t message) {
    mouse::mouse_reset_if_present(e);
    services::dos_print(e, message);
    terminate(e, 1);
}

}  // namespace orvex::startup
