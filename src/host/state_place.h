// The directory a run keeps what the next run needs (where the user left off, startup/resume.h):
// $XDG_STATE_HOME/orvex, or ~/.local/state/orvex, as less keeps its history under XDG_STATE_HOME.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/options.h"

namespace host {

// The state directory for these variables, made (mode 0700) when missing; nothing without
// XDG_STATE_HOME and HOME, or when it cannot be made.
std::optional<std::string> state_directory(const std::vector<std::pair<std::string, std::string>>& variables);

// Gives the PC the state directory as ORVEX_STATE: always for a terminal run, for a headless run only
// with --resume (so that a script does not move the user's place); nothing when the user set
// ORVEX_STATE with --env, or when there is no directory.
void give_state_directory(HostOptions& options, const std::vector<std::pair<std::string, std::string>>& variables);

}  // namespace host
