// The host options of the orvex program: the leading arguments that begin with "--". The rest of the
// command line is joined with single blanks into the DOS command tail, unchanged.
#pragma once

#include <optional>
#include <string>

#include "pc/config.h"

namespace host {

struct HostOptions {
    bool headless = false;
    std::string keys;                        // --keys: the key script (headless)
    std::optional<std::string> screen_file;  // --screen FILE or "-"
    std::optional<std::string> attrs_file;   // --attrs FILE
    std::optional<std::string> state_file;   // --state FILE
    bool rows_given = false;                 // --rows was given (the terminal otherwise follows its height)
    std::string program = "ORVEX.EXE";       // --program NAME
    std::string tail;                        // the DOS command tail
    pc::MachineConfig machine;               // adapter, rows, DOS version, drives, environment, devices
};

}  // namespace host
