// state_directory and give_state_directory.
#include "host/state_place.h"

#include <sys/stat.h>

#include <cerrno>

#include "engine/startup/program_environment.h"

namespace host {

namespace {

// The pointer refers into `variables`, so it holds only while that vector is unchanged. The first
// entry of a repeated name wins.
const std::string* variable(const std::vector<std::pair<std::string, std::string>>& variables, const char* name) {
    for (const auto& [n, v] : variables)
        if (n == name) return &v;
    return nullptr;
}

// Makes one level only, so the parent must exist. EEXIST may mean a plain file, hence the stat,
// which also accepts a link to a directory. An existing directory keeps its mode.
bool make_directory(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return false;
}

}  // namespace

std::optional<std::string> state_directory(const std::vector<std::pair<std::string, std::string>>& variables) {
    std::string base;
    // An empty or relative value counts as unset and falls through to HOME.
    if (const std::string* x = variable(variables, "XDG_STATE_HOME"); x && !x->empty() && (*x)[0] == '/') {
        base = *x;
    } else if (const std::string* home = variable(variables, "HOME"); home && !home->empty() && (*home)[0] == '/') {
        if (!make_directory(*home + "/.local") || !make_directory(*home + "/.local/state")) return std::nullopt;
        base = *home + "/.local/state";
    } else {
        return std::nullopt;
    }
    // For XDG_STATE_HOME this is the first attempt to make the base; under HOME it already exists.
    if (!make_directory(base)) return std::nullopt;
    const std::string dir = base + "/orvex";
    if (!make_directory(dir)) return std::nullopt;
    return dir;
}

// Both early returns come before state_directory, so a run that won't use the directory doesn't
// create it. Even an empty value already set is kept.
void give_state_directory(HostOptions& options, const std::vector<std::pair<std::string, std::string>>& variables) {
    if (options.headless && !options.resume) return;
    for (const auto& [n, v] : options.machine.environment)
        if (n == orvex::kStateVariable) return;
    if (std::optional<std::string> dir = state_directory(variables)) options.machine.environment.emplace_back(orvex::kStateVariable, *dir);
}

}  // namespace host
