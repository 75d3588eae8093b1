// The programs the orvex binary puts on its virtual PC's drives. Kept apart from boot.cpp so that
// the host's tests, which register programs of their own, link without the engine.
#include "host/boot.h"
#include "host/pty_shell.h"
#include "engine/program.h"

namespace host {

void register_programs(pc::Machine& m) {
    orvex::register_program(m);
    register_pty_shell(m);
}

}  // namespace host
