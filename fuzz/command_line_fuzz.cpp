// The command line: the input is the DOS command tail of ORVEX.EXE (DOS puts a blank before it and
// keeps at most 126 bytes). The program runs as DOS starts it, on a PC whose drive C: holds one
// manual, through argument splitting, option parsing (/K key names, /M probes, /X shell tails, /Q
// window modes, look-up words) and whatever start-up follows, until it ends or first waits for a key.
// Each run gets a freshly booted PC, since /P leaves a resident copy behind.
#include <string>

#include "engine_pc.h"
#include "harness.h"

namespace {

const char* const kManual = R"(@name Command Line Fixture
@topic title Title
 Title page
@topic index Index
 {COPY|main}
 {DIR|main}
@topic main Main Menu
 Hello, main menu.
)";

}  // namespace

FUZZ_HARNESS(command_line) {
    static fuzz::EnginePc pc("command-line");
    static const bool written = (pc.put_file("HELP.OX", fuzz::compile_fixture(kManual)), true);
    (void)written;
    const std::string tail(reinterpret_cast<const char*>(data), size < 126 ? size : 126);
    const int status = pc.run_orvex(tail);
    pc.reboot();
    fuzz_require(status == -1 || status == 0 || status == 1,
                 "exit code " + std::to_string(status) + " (only 0 and 1 are documented)");
    return 0;
}
