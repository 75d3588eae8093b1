// Reading the source form of a manual (docs/manual-format.md) into a Manual.
//
// The parser resolves link targets, maps Unicode to code page 437 and places every link and hilite
// record from where its text stands. It reports every fault it finds with its line number and goes
// on, so that one run shows all of them.
#pragma once

#include <string>
#include <vector>

#include "ox/manual.h"

namespace ox {

struct ParseResult {
    Manual manual;
    std::vector<Diagnostic> diagnostics;
    bool ok = false;  // no errors (warnings allowed)
};

ParseResult parse_source(const std::string& text);

// Words that name viewer commands as link targets, and their codes.
struct CommandName {
    const char* name;
    int code;
};
extern const CommandName kCommandNames[8];

}  // namespace ox
