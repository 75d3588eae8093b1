// The dumps of a headless run: the screen's characters and attributes and the machine's state as
// JSON, made from what the BIOS reports of the display and video memory as it stands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "pc/memory.h"

namespace host {

// How a run ended.
struct RunOutcome {
    std::optional<int> exit_code;      // the started program's exit code, when it ended
    bool input_ran_out = false;        // the key script was spent while the program waited
    std::optional<std::string> fault;  // the machine fault that ended the run
};

// One line per row on screen, each of `columns` cells (80 in the engine's modes) in UTF-8 with the
// code page 437 glyphs; 00h is a blank and trailing blanks are kept. A graphics mode dumps blanks.
std::string screen_dump(const pc::Memory& memory, const pc::bios::VideoState& video);

// One line per row, two upper-case hex digits per cell's attribute.
std::string attrs_dump(const pc::Memory& memory, const pc::bios::VideoState& video);

// The state as one JSON object (keys in docs/headless.md), ending in a newline.
std::string state_json(const pc::bios::VideoState& video, const RunOutcome& outcome,
                       const std::vector<pc::dos::ResidentProgram>& resident);

}  // namespace host
