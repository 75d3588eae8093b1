// ORVEX.EXE as a program of the virtual PC. The registration sits on the top floor of the engine
// because it is what hands the resident kernel's run modes down to start-up.
#pragma once

namespace pc {
class Machine;
}

namespace orvex {

// The PC environment variable through which the host's --lookup-all reaches the engine: with the value
// ALL (case aside) a look-up that the active manual cannot satisfy goes on to the other manuals.
inline constexpr const char* kLookupVariable = "ORVEX_LOOKUP";
inline constexpr const char* kLookupAllValue = "ALL";

// Registers ORVEX.EXE with the machine's DOS, so that load-and-execute (and the host) can start it.
void register_program(pc::Machine& m);

}  // namespace orvex
