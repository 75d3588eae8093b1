// Where the orvex program looks for manuals when the user sets no HELPPATH: the places taken from the
// environment and the program's location, the one-time copy of the bundled manuals into the user's
// directory (never over a user's file), and the default HELPPATH made of the places that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/manual_places.h"
#include "tests/support/scratch_dir.h"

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

    // The user saved colours into one manual and removed the other; a newer build brings new manuals.
    write(dir / "home/orvex/manuals/ORVEX.OX", "saved by the user");
    fs::remove(dir / "home/orvex/manuals/shell.ox");
    fs::permissions(dir / "bundled/ORVEX.OX", fs::perms::owner_write, fs::perm_options::add);
    write(dir / "bundled/ORVEX.OX", "newer guide");
    write(dir / "bundled/NEW.OX", "new");
    EXPECT_EQ(prepare_user_manuals(places), "");
    EXPECT_EQ(slurp(dir / "home/orvex/manuals/ORVEX.OX"), "saved by the user");
    EXPECT_FALSE(fs::exists(dir / "home/orvex/manuals/shell.ox"));
    EXPECT_FALSE(fs::exists(dir / "home/orvex/manuals/NEW.OX"));

    // An empty manual directory the user made is the user's too.
    places.user_dir = dir / "other/orvex/manuals";
    fs::create_directories(*places.user_dir);
    EXPECT_EQ(prepare_user_manuals(places), "");
    EXPECT_TRUE(fs::is_empty(*places.user_dir));

    // Nothing bundled: no directory is made, so that a later run with manuals still copies them.
    places.user_dir = dir / "third/orvex/manuals";
    places.bundled_dir = dir / "empty";
    fs::create_directories(*places.bundled_dir);
    EXPECT_EQ(prepare_user_manuals(places), "");
    EXPECT_FALSE(fs::exists(*places.user_dir));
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

    std::string hint = no_manuals_hint("/work", "/a:/b", places);
    for (const std::string& part : {std::string("/work"), std::string("/a:/b"), std::string("PATH"), dir / "user"})
        EXPECT_NE(hint.find(part), std::string::npos) << part << " in " << hint;
    EXPECT_EQ(hint.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace host
