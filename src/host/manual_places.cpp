// The user's, the installation's and the system's manual directories, the one-time copy of the
// bundled manuals into the user's directory, and the default HELPPATH built from them.
#include "host/manual_places.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultDataDirs = "/usr/local/share:/usr/share";
constexpr const char* kUserDataUnderHome = ".local/share";
constexpr const char* kInstalledManuals = "../share/orvex/manuals";  // from PREFIX/bin
constexpr const char* kBuildTreeManuals = "manuals";                 // from the build directory

std::optional<std::string> variable(const std::vector<std::pair<std::string, std::string>>& variables,
                                    const std::string& name) {
    for (const auto& [n, v] : variables)
        if (n == name) return v;
    return std::nullopt;
}

bool directory_exists(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// A manual's file name: the extension .OX in any case, as DOS matches *.OX.
bool is_manual_file(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".OX";
}

}  // namespace

ManualPlaces manual_places(const std::vector<std::pair<std::string, std::string>>& variables,
                           const std::string& program) {
    ManualPlaces places;
    // Relative values of the XDG variables are ignored, as the base directory rules ask.
    auto data_home = variable(variables, "XDG_DATA_HOME");
    auto home = variable(variables, "HOME");
    std::optional<fs::path> user_data;
    if (data_home && !data_home->empty() && (*data_home)[0] == '/')
        user_data = fs::path(*data_home);
    else if (home && !home->empty() && (*home)[0] == '/')
        user_data = fs::path(*home) / kUserDataUnderHome;
    if (user_data) {
        places.user_dir = (*user_data / kManualSubdirectory).lexically_normal().string();
        places.library_dir = (*user_data / kLibrarySubdirectory).lexically_normal().string();
    }

    if (!program.empty()) {
        fs::path bin = fs::path(program).parent_path();
        for (const char* relative : {kInstalledManuals, kBuildTreeManuals}) {
            fs::path dir = (bin / relative).lexically_normal();
            if (directory_exists(dir)) {
                places.bundled_dir = dir.string();
                break;
            }
        }
    }

    auto data_dirs = variable(variables, "XDG_DATA_DIRS");
    std::string list = data_dirs && !data_dirs->empty() ? *data_dirs : kDefaultDataDirs;
    for (size_t i = 0; i <= list.size();) {
        size_t j = list.find(':', i);
        if (j == std::string::npos) j = list.size();
        std::string element = list.substr(i, j - i);
        if (!element.empty() && element[0] == '/')
            places.system_dirs.push_back((fs::path(element) / kManualSubdirectory).lexically_normal().string());
        i = j + 1;
    }
    return places;
}

std::string program_path() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string prepare_user_manuals(const ManualPlaces& places) {
    if (!places.user_dir || !places.bundled_dir) return "";
    const fs::path user(*places.user_dir);
    std::error_code ec;
    if (fs::exists(user, ec) || ec) return "";

    std::vector<fs::path> manuals;
    for (const auto& entry : fs::directory_iterator(*places.bundled_dir, ec))
        if (entry.is_regular_file(ec) && is_manual_file(entry.path())) manuals.push_back(entry.path());
    if (ec) return "cannot read " + *places.bundled_dir + ": " + ec.message();
    if (manuals.empty()) return "";

    fs::create_directories(user.parent_path(), ec);
    if (ec) return "cannot create " + user.parent_path().string() + ": " + ec.message();
    // Filled under a name of its own, then renamed: a second program starting at the same moment
    // finds either no directory or a complete one.
    const fs::path partial = user.parent_path() / (user.filename().string() + ".new-" + std::to_string(::getpid()));
    fs::create_directory(partial, ec);
    std::string error;
    for (const fs::path& m : manuals) {
        if (ec) break;
        fs::copy_file(m, partial / m.filename(), fs::copy_options::skip_existing, ec);
        // The copies are the user's to save a setup into, even when the installed files are read-only.
        if (!ec) fs::permissions(partial / m.filename(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
    if (ec)
        error = "cannot copy the manuals into " + partial.string() + ": " + ec.message();
    else {
        fs::rename(partial, user, ec);
        // Another program may have put its copy in place first; that one is kept.
        if (ec && !directory_exists(user)) error = "cannot create " + user.string() + ": " + ec.message();
    }
    std::error_code ignored;
    if (fs::exists(partial, ignored)) fs::remove_all(partial, ignored);
    return error;
}

std::string default_helppath(const ManualPlaces& places) {
    std::vector<std::string> dirs;
    if (places.user_dir) dirs.push_back(*places.user_dir);
    if (places.library_dir) dirs.push_back(*places.library_dir);
    if (places.bundled_dir) dirs.push_back(*places.bundled_dir);
    dirs.insert(dirs.end(), places.system_dirs.begin(), places.system_dirs.end());

    std::string out;
    std::set<std::string> seen;
    for (const std::string& d : dirs) {
        if (!directory_exists(d)) continue;
        std::error_code ec;
        std::string key = fs::weakly_canonical(d, ec).string();
        if (!seen.insert(ec ? d : key).second) continue;
        out += (out.empty() ? "" : ":") + d;
    }
    return out;
}

std::string no_manuals_hint(const std::string& cwd, const std::string& helppath, const ManualPlaces& places) {
    std::string where = "in " + cwd;
    if (!helppath.empty()) where += ", on HELPPATH (" + helppath + ")";
    where += " or on PATH";
    std::string put = places.user_dir ? "put .OX manuals in " + *places.user_dir + " or " : "";
    return "orvex: no manual found " + where + "; " + put +
           "set HELPPATH to the directories that hold them (HELPPATH=/path/to/manuals orvex)";
}

std::string apply_default_helppath(HostOptions& options, const ManualPlaces& places,
                                   std::vector<std::string>& warnings) {
    auto& environment = options.machine.environment;
    if (options.helppath_given) {
        for (const auto& [name, value] : environment)
            if (name == "HELPPATH") return value;
        return "";
    }
    if (std::string error = prepare_user_manuals(places); !error.empty()) warnings.push_back("orvex: " + error);
    std::string helppath = default_helppath(places);
    if (!helppath.empty()) environment.emplace_back("HELPPATH", helppath);
    return helppath;
}

}  // namespace host
