// The user's, the installation's and the system's manual directories, the one-time copy of the
// bundled manuals into the user's directory, and the default HELPPATH built from them.
#include "host/manual_places.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "engine/database/header.h"
#include "wire/ox_format.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Used when XDG_DATA_DIRS is unset or empty.
constexpr const char* kDefaultDataDirs = "/usr/local/share:/usr/share";
constexpr const char* kUserDataUnderHome = ".local/share";
// Both paths are joined to the directory of the executable, and manual_places tries them in this
// order. For /usr/bin/orvex the first gives /usr/share/orvex/manuals.
constexpr const char* kInstalledManuals = "../share/orvex/manuals";  // from PREFIX/bin
constexpr const char* kBuildTreeManuals = "manuals";                 // from the build directory

// Names are compared exactly, and the first match wins. A variable that is set but empty comes
// back as an empty string, not as nullopt, so callers test for both.
std::optional<std::string> variable(const std::vector<std::pair<std::string, std::string>>& variables,
                                    const std::string& name) {
    for (const auto& [n, v] : variables)
        if (n == name) return v;
    return std::nullopt;
}

// With the error_code form, a path that cannot be examined counts as no directory instead of
// throwing.
bool directory_exists(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// A manual's file name: the extension .OX in any case, as DOS matches *.OX.
bool is_manual_file(const fs::path& p) {
    // extension() includes the dot, so ".OX" is compared with it; a file named just ".ox" has no
    // extension and is not a manual.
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

std::vector<std::string> installed_manual_dirs(const ManualPlaces& places) {
    std::error_code ec;
    auto same = [&](const std::string& a, const std::optional<std::string>& b) {
        return b && fs::weakly_canonical(a, ec) == fs::weakly_canonical(*b, ec);
    };
    std::vector<std::string> dirs;
    auto add = [&](const std::string& dir) {
        // An installation under the user's own data directory (PREFIX=~/.local) holds the user's copies.
        if (!same(dir, places.user_dir) && !same(dir, places.library_dir)) dirs.push_back(dir);
    };
    if (places.bundled_dir) add(*places.bundled_dir);
    for (const std::string& d : places.system_dirs) add(d);
    return dirs;
}

std::string program_path() {
    std::error_code ec;
    // On Linux this link names the running executable whatever argv[0] says. On failure the empty
    // result makes manual_places leave out the bundled directory.
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

namespace {

// The reason of a failed file call in words; a full disk (or quota) is said as such.
std::string reason(int error) {
    if (error == ENOSPC || error == EDQUOT) return "there is no space left on the disk";
    return std::strerror(error);
}

std::optional<std::string> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Writes `bytes` into a new file `to` (which must not exist), readable by all and writable by the
// user, and flushes it to the disk. Returns 0, or the errno of the call that failed (the file then
// removed again).
int write_new_file(const fs::path& to, const std::string& bytes) {
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int error = 0;
    for (size_t done = 0; done < bytes.size() && !error;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n == 0)
            error = ENOSPC;  // a disk that takes nothing and says nothing is full
        else if (errno != EINTR)
            error = errno;
    }
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (error) ::unlink(to.c_str());
    return error;
}

// The name a copy is made under before it is renamed into place: NAME.new-PID, beside it.
fs::path partial_name(const fs::path& p) { return p.parent_path() / (p.filename().string() + ".new-" + std::to_string(::getpid())); }

// Removes what a copy killed half way left in `dir`: NAME.new-PID entries of ours (owned by this
// user) for the names in `names`, whose process is gone. A process that still runs may be copying.
void remove_stale_partials(const fs::path& dir, const std::vector<std::string>& names) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string n = entry.path().filename().string();
        for (const std::string& name : names) {
            const std::string prefix = name + ".new-";
            if (n.size() <= prefix.size() || n.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string digits = n.substr(prefix.size());
            if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
            const pid_t pid = pid_t(std::stol(digits));
            struct stat st {};
            if (pid <= 0 || ::lstat(entry.path().c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
            if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

struct ManualHeader {
    std::string name;      // the manual's name as its header gives it
    uint16_t setup = 0;    // the setup record's offset
};

std::optional<ManualHeader> manual_header(const std::string& bytes) {
    const auto layout = orvex::database::read_header(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                     uint16_t(std::min<size_t>(bytes.size(), 0xFFFF)));
    using Status = orvex::database::HeaderLayout::Status;
    if (layout.status != Status::ok || size_t(layout.setup) + wire::ox::kSetupRecordSize > bytes.size()) return std::nullopt;
    return ManualHeader{std::string(bytes.c_str() + layout.name), layout.setup};
}

// What the user's copy `user` of the bundled manual `bundled` should become: the bundled manual with
// the user's saved setup record in it, when the copy is a copy of that manual (the same manual name)
// that the bundled one differs from beyond the record; nothing when it is up to date, or not a copy.
std::optional<std::string> carried_over(const std::string& bundled, const std::string& user) {
    const auto b = manual_header(bundled), u = manual_header(user);
    if (!b || !u || b->name != u->name) return std::nullopt;
    std::string result = bundled;
    result.replace(b->setup, wire::ox::kSetupRecordSize, user, u->setup, wire::ox::kSetupRecordSize);
    if (result == user) return std::nullopt;
    return result;
}

// Puts `bytes` in place as `target` by way of a new file beside it, so that the target is always whole.
// With `replace` false an existing target (another program's copy, made meanwhile) is kept.
std::string put_in_place(const fs::path& target, const std::string& bytes, bool replace) {
    const fs::path partial = partial_name(target);
    if (int error = write_new_file(partial, bytes))
        return "cannot copy the manual into " + target.string() + ": " + reason(error);
    const int done = replace ? ::rename(partial.c_str(), target.c_str()) : ::link(partial.c_str(), target.c_str());
    const int error = done == 0 || (!replace && errno == EEXIST) ? 0 : errno;
    ::unlink(partial.c_str());
    return error ? "cannot copy the manual into " + target.string() + ": " + reason(error) : "";
}

// Brings an existing manual directory up to date with the bundled manuals: a bundled manual the
// directory lacks is copied in; a user's copy of an older bundled manual gets the new one with the
// colours the user saved. Files that are not copies of the bundled manuals are left alone.
std::string refresh_user_manuals(const fs::path& user, const std::vector<fs::path>& manuals) {
    std::vector<std::string> names;
    for (const fs::path& m : manuals) names.push_back(m.filename().string());
    remove_stale_partials(user, names);
    std::error_code ec;
    std::vector<fs::path> present;
    for (const auto& entry : fs::directory_iterator(user, ec)) present.push_back(entry.path());
    if (ec) return "cannot read " + user.string() + ": " + ec.message();
    for (const fs::path& m : manuals) {
        // DOS finds names without regard to case: orvex.ox is the user's copy of ORVEX.OX.
        fs::path target = user / m.filename();
        for (const fs::path& p : present)
            if (strcasecmp(p.filename().c_str(), m.filename().c_str()) == 0) target = p;
        const auto bundled = read_file(m);
        if (!bundled) return "cannot read " + m.string() + ": " + std::strerror(errno);
        std::string error;
        if (!fs::exists(target, ec)) {
            error = put_in_place(target, *bundled, false);
        } else if (fs::is_regular_file(target, ec)) {
            const auto copy = read_file(target);
            if (!copy) continue;
            if (const auto newer = carried_over(*bundled, *copy)) error = put_in_place(target, *newer, true);
        }
        if (!error.empty()) return error;
    }
    return "";
}

}  // namespace

std::string prepare_user_manuals(const ManualPlaces& places) {
    if (!places.user_dir || !places.bundled_dir) return "";
    const fs::path user(*places.user_dir);
    std::error_code ec;

    std::vector<fs::path> manuals;
    for (const auto& entry : fs::directory_iterator(*places.bundled_dir, ec))
        if (entry.is_regular_file(ec) && is_manual_file(entry.path())) manuals.push_back(entry.path());
    if (ec) return "cannot read " + *places.bundled_dir + ": " + ec.message();
    if (manuals.empty()) return "";
    std::sort(manuals.begin(), manuals.end());

    if (directory_exists(user)) return refresh_user_manuals(user, manuals);
    if (fs::exists(user, ec) || ec) return "";

    fs::create_directories(user.parent_path(), ec);
    if (ec) return "cannot create " + user.parent_path().string() + ": " + ec.message();
    remove_stale_partials(user.parent_path(), {user.filename().string()});
    // Filled under a name of its own, then renamed: a second program starting at the same moment
    // finds either no directory or a complete one.
    const fs::path partial = partial_name(user);
    fs::create_directory(partial, ec);
    std::string error;
    if (ec) error = "cannot create " + partial.string() + ": " + ec.message();
    for (const fs::path& m : manuals) {
        if (!error.empty()) break;
        const auto bytes = read_file(m);
        if (!bytes) error = "cannot read " + m.string() + ": " + std::strerror(errno);
        // The copies are the user's to save a setup into, even when the installed files are read-only.
        else if (int e = write_new_file(partial / m.filename(), *bytes))
            error = "cannot copy the manuals into " + partial.string() + ": " + reason(e);
    }
    if (error.empty()) {
        fs::rename(partial, user, ec);
        // Another program may have put its copy in place first; that one is kept.
        if (ec && !directory_exists(user)) error = "cannot create " + user.string() + ": " + reason(ec.value());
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

// The user's directory is suggested only when there is one; without it the hint goes straight to
// setting HELPPATH.
std::string no_manuals_hint(const std::string& cwd, const std::string& helppath, const ManualPlaces& places) {
    std::string where = "in " + cwd;
    if (!helppath.empty()) where += ", on HELPPATH (" + helppath + ")";
    where += " or on PATH";
    std::string put = places.user_dir ? "put .OX manuals in " + *places.user_dir + " or " : "";
    return "orvex: no manual found " + where + "; " + put +
           "set HELPPATH to the directories that hold them (HELPPATH=/path/to/manuals orvex)";
}

std::string absolute_helppath(const std::string& value, const std::string& cwd) {
    const bool drive = value.size() >= 2 && std::isalpha(static_cast<unsigned char>(value[0])) && value[1] == ':' &&
                       (value.size() == 2 || value[2] == '\\' || value[2] == '/');
    if (drive || value.find(';') != std::string::npos || value.find('\\') != std::string::npos) return value;
    std::string out;
    for (size_t a = 0; a <= value.size();) {
        size_t b = value.find(':', a);
        if (b == std::string::npos) b = value.size();
        if (b > a) {
            std::string dir = value.substr(a, b - a);
            if (dir[0] != '/' && !cwd.empty()) {
                dir = (fs::path(cwd) / dir).lexically_normal().string();
                if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
            }
            out += (out.empty() ? "" : ":") + dir;
        }
        a = b + 1;
    }
    return out;
}

std::string apply_default_helppath(HostOptions& options, const ManualPlaces& places,
                                   std::vector<std::string>& warnings) {
    auto& environment = options.machine.environment;
    if (options.helppath_given) {
        for (auto& [name, value] : environment)
            if (strcasecmp(name.c_str(), "HELPPATH") == 0) return value = absolute_helppath(value, options.machine.host_cwd);
        return "";
    }
    if (std::string error = prepare_user_manuals(places); !error.empty()) warnings.push_back("orvex: " + error);
    std::string helppath = default_helppath(places);
    if (!helppath.empty()) environment.emplace_back("HELPPATH", helppath);
    return helppath;
}

}  // namespace host
