// Linked into every test program: the environment that tests and the programs they start rely on,
// whether the test runs under CTest or by hand. ORVEX_BUILD and ORVEX_SOURCE name the build and source
// trees; LANG gives the terminal library its UTF-8 glyphs.
//
// XDG_DATA_HOME and XDG_DATA_DIRS point into a directory of the test program's own, removed when it
// ends: an orvex program a test starts copies manuals into the user's data directory, and that must
// never be the real user's, nor may manuals installed on the machine change what a test finds.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string g_data_dir;
pid_t g_owner = 0;

void remove_data_dir() {
    // A forked child that exits without exec must not take the parent's directory away.
    if (getpid() != g_owner || g_data_dir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(g_data_dir, ec);
}

const bool kEnvironmentSet = [] {
    setenv("ORVEX_BUILD", ORVEX_BUILD_DIR, 0);
    setenv("ORVEX_SOURCE", ORVEX_SOURCE_DIR, 0);
    setenv("LANG", "C.UTF-8", 0);
    std::string base = (std::filesystem::temp_directory_path() / "oxXXXXXX").string();
    if (mkdtemp(base.data())) {
        g_data_dir = base;
        g_owner = getpid();
        std::atexit(remove_data_dir);
        setenv("XDG_DATA_HOME", (g_data_dir + "/home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (g_data_dir + "/system").c_str(), 1);
        setenv("XDG_STATE_HOME", (g_data_dir + "/state").c_str(), 1);
    } else {
        // No scratch directory: a data directory that cannot be created keeps orvex from copying.
        setenv("XDG_DATA_HOME", "/nonexistent/orvex-test-data", 1);
        setenv("XDG_DATA_DIRS", "/nonexistent/orvex-test-data", 1);
        setenv("XDG_STATE_HOME", "/nonexistent/orvex-test-data", 1);
    }
    return true;
}();

}  // namespace
