// Where the orvex program looks for manuals when the user sets no HELPPATH: the places taken from the
// environment and the program's location, the copy of the bundled manuals into the user's directory
// (never over a user's file, a newer bundled manual carried into the user's copy with its colours),
// and the default HELPPATH made of the places that exist.
//
// The C library's write() is replaced in this test program by one that fails as on a full disk for
// files under a directory a test names; otherwise it is the C library's.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/manual_places.h"
#include "ox/compiler.h"
#include "tests/support/scratch_dir.h"

namespace {

// Writes to files under this directory fail as on a full disk while it is set.
std::string g_full_disk_under;

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t len) {
    using WriteFn = ssize_t (*)(int, const void*, size_t);
    static const WriteFn real = reinterpret_cast<WriteFn>(::dlsym(RTLD_NEXT, "write"));
    if (!g_full_disk_under.empty()) {
        char link[64], path[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, path, sizeof path - 1);
        if (n > 0 && std::string(path, size_t(n)).rfind(g_full_disk_under, 0) == 0) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(fd, buf, len);
}

namespace host {
namespace {

namespace fs = std::filesystem;
using orvex::test::ScratchDir;

void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ManualPlaces, FromTheEnvironment) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> variables;
        std::optional<std::string> user;
        std::vector<std::string> system;
    } cases[] = {
        {{{"HOME", "/home/u"}}, "/home/u/.local/share/orvex/manuals",
         {"/usr/local/share/orvex/manuals", "/usr/share/orvex/manuals"}},
        {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data/"}, {"XDG_DATA_DIRS", "/opt/share:relative::/srv"}},
         "/data/orvex/manuals",
         {"/opt/share/orvex/manuals", "/srv/orvex/manuals"}},
        // A relative XDG_DATA_HOME is ignored; without HOME there is no user directory.
        {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}}, "/home/u/.local/share/orvex/manuals",
         {"/usr/local/share/orvex/manuals", "/usr/share/orvex/manuals"}},
        {{{"XDG_DATA_DIRS", ""}}, std::nullopt, {"/usr/local/share/orvex/manuals", "/usr/share/orvex/manuals"}},
    };
    for (const Case& c : cases) {
        ManualPlaces p = manual_places(c.variables, "");
        EXPECT_EQ(p.user_dir, c.user);
        // The library of converted manuals sits beside the user's manual directory.
        if (c.user) EXPECT_EQ(p.library_dir, c.user->substr(0, c.user->size() - 7) + "library");
        else EXPECT_FALSE(p.library_dir);
        EXPECT_EQ(p.system_dirs, c.system);
        EXPECT_FALSE(p.bundled_dir);
    }
}

// The bundled manuals are found from the program's location: PREFIX/share/orvex/manuals for an
// installed PREFIX/bin/orvex, the manuals folder beside a build tree's orvex.
TEST(ManualPlaces, BundledManualsBesideTheProgram) {
    ScratchDir dir;
    fs::create_directories(dir / "prefix/bin");
    fs::create_directories(dir / "prefix/share/orvex/manuals");
    fs::create_directories(dir / "build/manuals");
    EXPECT_EQ(manual_places({}, dir / "prefix/bin/orvex").bundled_dir, dir / "prefix/share/orvex/manuals");
    EXPECT_EQ(manual_places({}, dir / "build/orvex").bundled_dir, dir / "build/manuals");
    EXPECT_FALSE(manual_places({}, dir / "elsewhere/orvex").bundled_dir);
}

TEST(ManualPlaces, BundledManualsAreCopiedOnceAndNeverOverAUsersFile) {
    ScratchDir dir;
    write(dir / "bundled/ORVEX.OX", "guide");
    write(dir / "bundled/shell.ox", "shell");
    write(dir / "bundled/notes.txt", "not a manual");
    fs::permissions(dir / "bundled/ORVEX.OX", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ManualPlaces places;
    places.user_dir = dir / "home/orvex/manuals";
    places.bundled_dir = dir / "bundled";

    EXPECT_EQ(prepare_user_manuals(places), "");
    EXPECT_EQ(slurp(dir / "home/orvex/manuals/ORVEX.OX"), "guide");
    EXPECT_EQ(slurp(dir / "home/orvex/manuals/shell.ox"), "shell");
    EXPECT_FALSE(fs::exists(dir / "home/orvex/manuals/notes.txt"));
    EXPECT_NE(fs::status(dir / "home/orvex/manuals/ORVEX.OX").permissions() & fs::perms::owner_write, fs::perms::none)
        << "a read-only installed manual becomes a copy the user can save into";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "home/orvex"), fs::directory_iterator()), 1)
        << "no half-made copy is left beside it";

    // A file of the user's under a bundled manual's name that is no copy of it is left alone; a
    // manual removed from the directory, and one a newer build brings, are copied in.
    write(dir / "home/orvex/manuals/ORVEX.OX", "the user's own");
    fs::remove(dir / "home/orvex/manuals/shell.ox");
    write(dir / "bundled/NEW.OX", "new");
    EXPECT_EQ(prepare_user_manuals(places), "");
    EXPECT_EQ(slurp(dir / "home/orvex/manuals/ORVEX.OX"), "the user's own");
    EXPECT_EQ(slurp(dir / "home/orvex/manuals/shell.ox"), "shell");
    EXPECT_EQ(slurp(dir / "home/orvex/manuals/NEW.OX"), "new");

    // A manual directory made before any orvex ran (by oximport) gets the bundled manuals too, so that
    // "save setup" writes into the user's copies, never into the installed files.
    places.user_dir = dir / "other/orvex/manuals";
    write(*places.user_dir + "/LS.OX", "imported");
    EXPECT_EQ(prepare_user_manuals(places), "");
    EXPECT_EQ(slurp(*places.user_dir + "/ORVEX.OX"), "guide");
    EXPECT_EQ(slurp(*places.user_dir + "/LS.OX"), "imported");
    EXPECT_EQ(std::distance(fs::directory_iterator(*places.user_dir), fs::directory_iterator()), 4);

    // Nothing bundled: no directory is made, so that a later run with manuals still copies them.
    places.user_dir = dir / "third/orvex/manuals";
    places.bundled_dir = dir / "empty";
    fs::create_directories(*places.bundled_dir);
    EXPECT_EQ(prepare_user_manuals(places), "");
    EXPECT_FALSE(fs::exists(*places.user_dir));
}

std::string compiled(const std::string& name, const std::string& colours, const std::string& main_text) {
    ox::CompileResult r = ox::compile_source("@name " + name + "\n@colour " + colours +
                                             "\n@topic title T\n x\n@topic index I\n x\n@topic main Main Menu\n " +
                                             main_text + "\n");
    EXPECT_TRUE(r.ok()) << r.messages();
    return std::string(r.bytes.begin(), r.bytes.end());
}

// A new version's bundled manual reaches the user's copy of the old one, with the colours the user
// saved in it; a copy that is up to date, or of another manual, is not written.
TEST(ManualPlaces, ANewerBundledManualIsCarriedIntoTheUsersCopyWithItsColours) {
    ScratchDir dir;
    const std::string kDefault = "07 70 0F 70 07 07 07 00", kSaved = "17 71 1E 70 17 1B 1A 00";
    write(dir / "bundled/ORVEX.OX", compiled("Guide", kDefault, "new text"));
    write(dir / "bundled/OTHER.OX", compiled("Other", kDefault, "new text"));
    write(dir / "user/ORVEX.OX", compiled("Guide", kSaved, "old text"));
    write(dir / "user/other.ox", compiled("Not the bundled one", kSaved, "its own text"));
    const std::string other_before = slurp(dir / "user/other.ox");
    ManualPlaces places;
    places.user_dir = dir / "user";
    places.bundled_dir = dir / "bundled";
    EXPECT_EQ(prepare_user_manuals(places), "");
    EXPECT_EQ(slurp(dir / "user/ORVEX.OX"), compiled("Guide", kSaved, "new text"));
    EXPECT_EQ(slurp(dir / "user/other.ox"), other_before);
    EXPECT_FALSE(fs::exists(dir / "user/OTHER.OX")) << "other.ox is OTHER.OX to DOS";

    const auto written = fs::last_write_time(dir / "user/ORVEX.OX");
    fs::last_write_time(dir / "user/ORVEX.OX", written - std::chrono::hours(1));
    EXPECT_EQ(prepare_user_manuals(places), "");
    EXPECT_EQ(fs::last_write_time(dir / "user/ORVEX.OX"), written - std::chrono::hours(1)) << "up to date: not written";
}

// A copy killed half way leaves NAME.new-PID: the next run removes it once that process is gone, and
// only then; names of other patterns stay.
TEST(ManualPlaces, WhatAKilledCopyLeftIsRemovedOnceItsProcessIsGone) {
    ScratchDir dir;
    write(dir / "bundled/ORVEX.OX", "guide");
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string stale = dir / ("home/manuals.new-" + std::to_string(gone));
    const std::string running = dir / ("home/manuals.new-" + std::to_string(getppid()));
    const std::string stale_file = dir / ("home/manuals/ORVEX.OX.new-" + std::to_string(gone));
    for (const std::string& d : {stale, running}) write(d + "/ORVEX.OX", "half");
    write(dir / "home/manuals.new-x1/keep", "not ours");
    ManualPlaces places;
    places.user_dir = dir / "home/manuals";
    places.bundled_dir = dir / "bundled";
    EXPECT_EQ(prepare_user_manuals(places), "");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(dir / "home/manuals.new-x1/keep"));
    write(stale_file, "half");
    EXPECT_EQ(prepare_user_manuals(places), "");
    EXPECT_FALSE(fs::exists(stale_file));
    EXPECT_EQ(slurp(dir / "home/manuals/ORVEX.OX"), "guide");
}

// A full disk is said as such, and leaves neither the directory nor a half-made copy behind.
TEST(ManualPlaces, AFullDiskIsNamed) {
    ScratchDir dir;
    write(dir / "bundled/ORVEX.OX", std::string(100000, 'x'));
    ManualPlaces places;
    places.user_dir = dir / "home/manuals";
    places.bundled_dir = dir / "bundled";
    g_full_disk_under = dir.path().string() + "/home/";
    const std::string error = prepare_user_manuals(places);
    g_full_disk_under.clear();
    EXPECT_NE(error.find("no space left on the disk"), std::string::npos) << error;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "home"), fs::directory_iterator()), 0);
}

TEST(ManualPlaces, ACopyThatCannotBeMadeSaysWhy) {
    ScratchDir dir;
    write(dir / "bundled/ORVEX.OX", "guide");
    write(dir / "file", "a file where a directory should be");
    ManualPlaces places;
    places.user_dir = dir / "file/orvex/manuals";
    places.bundled_dir = dir / "bundled";
    std::string error = prepare_user_manuals(places);
    EXPECT_NE(error.find("cannot create " + dir / "file/orvex"), std::string::npos) << error;
    EXPECT_EQ(slurp(dir / "file"), "a file where a directory should be");
}

TEST(ManualPlaces, DefaultHelppathHoldsTheDirectoriesThatExistInOrder) {
    ScratchDir dir;
    ManualPlaces places;
    places.user_dir = dir / "user";
    places.library_dir = dir / "library";
    places.bundled_dir = dir / "bundled";
    places.system_dirs = {dir / "missing", dir / "system", dir / "bundled/", dir / "user"};
    EXPECT_EQ(default_helppath(places), "");
    for (const char* d : {"user", "bundled", "system"}) fs::create_directories(dir / d);
    EXPECT_EQ(default_helppath(places), dir / "user" + ":" + dir / "bundled" + ":" + dir / "system");
    // The library comes after the user's own manuals, so that the user's guide stays the first.
    fs::create_directories(dir / "library");
    EXPECT_EQ(default_helppath(places),
              dir / "user" + ":" + dir / "library" + ":" + dir / "bundled" + ":" + dir / "system");
}

// The binary's step: a HELPPATH the user chose is kept as it stands and nothing is copied.
TEST(ManualPlaces, AUsersHelppathIsUsedAsItIs) {
    ScratchDir dir;
    write(dir / "bundled/ORVEX.OX", "guide");
    ManualPlaces places;
    places.user_dir = dir / "user";
    places.bundled_dir = dir / "bundled";
    std::vector<std::string> warnings;

    HostOptions chosen;
    chosen.helppath_given = true;
    chosen.machine.environment = {{"HELPPATH", "C:\\HELP"}};
    EXPECT_EQ(apply_default_helppath(chosen, places, warnings), "C:\\HELP");
    EXPECT_EQ(chosen.machine.environment.size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "user"));

    HostOptions none;
    EXPECT_EQ(apply_default_helppath(none, places, warnings), dir / "user" + ":" + dir / "bundled");
    ASSERT_EQ(none.machine.environment.size(), 1u);
    EXPECT_EQ(none.machine.environment[0].first, "HELPPATH");
    EXPECT_TRUE(fs::exists(dir / "user/ORVEX.OX"));
    EXPECT_TRUE(warnings.empty());

    // Relative host directories are taken from where orvex was started; DOS forms stay as typed.
    HostOptions relative;
    relative.helppath_given = true;
    relative.machine.host_cwd = "/home/u/work";
    relative.machine.environment = {{"helppath", "../m2::docs/./x:/abs/dir/"}};
    EXPECT_EQ(apply_default_helppath(relative, places, warnings), "/home/u/m2:/home/u/work/docs/x:/abs/dir/");
    EXPECT_EQ(relative.machine.environment[0].second, "/home/u/m2:/home/u/work/docs/x:/abs/dir/");
    for (const char* dos : {"C:\\HELP", "D:", "HELP;MANUALS", "..\\HELP", "c:/help"})
        EXPECT_EQ(absolute_helppath(dos, "/home/u/work"), dos);

    std::string hint = no_manuals_hint("/work", "/a:/b", places);
    for (const std::string& part : {std::string("/work"), std::string("/a:/b"), std::string("PATH"), dir / "user"})
        EXPECT_NE(hint.find(part), std::string::npos) << part << " in " << hint;
    EXPECT_EQ(hint.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace host
