// The DOS view of host directories: the 8.3 names and aliases a directory gives, names looked up one
// by one without listing the directories on the way, the same answers whether DOS looked a name up or
// listed its directory, a listing taken again when its directory changed on the host, and search paths
// whose every directory DOS can name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "pc/dos/drives.h"
#include "pc/dos/search_path.h"

namespace pc::dos::test {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> names_of(std::vector<std::string> hosts) {
    std::sort(hosts.begin(), hosts.end());
    std::vector<DirEntry> entries;
    for (auto& h : hosts) entries.push_back(DirEntry{h, {}, false});
    assign_dos_names(entries);
    std::map<std::string, std::string> out;
    for (const auto& e : entries) out[e.host_name] = e.dos_name;
    return out;
}

TEST(DosNames, ExactNamesAndAliases) {
    using Map = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        std::vector<std::string> hosts;
        Map expected;
    } cases[] = {
        {"aliases numbered in the sorted order of host names",
         {"CMakeListsOld.txt", "CMakeLists.txt", "Makefile", "long file name.text", ".hidden"},
         {{"CMakeLists.txt", "CMAKEL~1.TXT"}, {"CMakeListsOld.txt", "CMAKEL~2.TXT"}, {"Makefile", "MAKEFILE"},
          {"long file name.text", "LONGFI~1.TEX"}, {".hidden", "HIDDEN~1"}}},
        {"a host file holding an alias's name pushes the alias on",
         {"CMakeLists.txt", "cmakel~1.txt"}, {{"cmakel~1.txt", "CMAKEL~1.TXT"}, {"CMakeLists.txt", "CMAKEL~2.TXT"}}},
        {"upper case holds the name before mixed and lower case",
         {"readme.txt", "ReadMe.txt", "README.TXT"},
         {{"README.TXT", "README.TXT"}, {"ReadMe.txt", "README~1.TXT"}, {"readme.txt", "README~2.TXT"}}},
        {"lower case holds it before mixed case", {"readme.txt", "ReadMe.txt"},
         {{"readme.txt", "README.TXT"}, {"ReadMe.txt", "README~1.TXT"}}},
        {"characters DOS does not allow, dots and the extension after the last dot",
         {"a+b c.tar.gz", "\xc3\xa9t\xc3\xa9.md", "...", "x.y.z"},
         {{"a+b c.tar.gz", "A_BCTA~1.GZ"}, {"\xc3\xa9t\xc3\xa9.md", "__T__~1.MD"}, {"...", "_~1"}, {"x.y.z", "XY~1.Z"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names_of(c.hosts), c.expected);
    }
}

// A number of two digits leaves five letters of the name, so names of different six-letter stems
// share one sequence of two-digit numbers; three digits leave four letters.
TEST(DosNames, LongerNumbersShortenTheStemAndShareItsSequence) {
    std::vector<std::string> hosts;
    char buf[32];
    for (int i = 0; i < 120; ++i) {
        std::snprintf(buf, sizeof buf, "longname-%03d.txt", i);
        hosts.push_back(buf);
    }
    for (int i = 0; i < 10; ++i) hosts.push_back("longnb-" + std::to_string(i) + "x.txt");
    auto names = names_of(hosts);
    EXPECT_EQ(names["longname-000.txt"], "LONGNA~1.TXT");
    EXPECT_EQ(names["longname-008.txt"], "LONGNA~9.TXT");
    EXPECT_EQ(names["longname-009.txt"], "LONGN~10.TXT");
    EXPECT_EQ(names["longname-098.txt"], "LONGN~99.TXT");
    EXPECT_EQ(names["longname-099.txt"], "LONG~100.TXT");
    EXPECT_EQ(names["longname-119.txt"], "LONG~120.TXT");
    EXPECT_EQ(names["longnb-0x.txt"], "LONGNB~1.TXT");
    EXPECT_EQ(names["longnb-9x.txt"], "LONG~121.TXT");  // LONGN~10..99 are all taken by now
    std::set<std::string> distinct;
    for (const auto& [host, dos] : names) {
        EXPECT_EQ(canonical_name(dos, false), dos) << host;
        distinct.insert(dos);
    }
    EXPECT_EQ(distinct.size(), names.size());
}

class HostDirs : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        char tmpl[] = "/tmp/orvex-drives-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override { fs::remove_all(root); }
    void put(const fs::path& rel) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << "x";
    }
    // Sets a directory's times well in the past, so that a listing of it is settled at once.
    static void age(const fs::path& dir, time_t seconds_ago = 100) {
        struct timespec times[2] = {{time(nullptr) - seconds_ago, 0}, {time(nullptr) - seconds_ago, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
    }
    Drives fresh() {
        Drives d;
        MachineConfig config;
        config.drives = {{'C', root.string()}};
        config.host_cwd = root.string();
        d.configure(config);
        return d;
    }
};

TEST_F(HostDirs, StartUpListsNoDirectoryOnTheWayToTheWorkingDirectory) {
    for (int i = 0; i < 300; ++i) put("parent/a rather long host file name " + std::to_string(i) + ".text");
    fs::create_directories(root / "parent" / "work" / "Deeper");
    fs::create_directories(root / "parent" / "Mixed");
    Drives d;
    MachineConfig config;
    config.drives = {{'C', root.string()}};
    config.host_cwd = (root / "parent" / "work").string();
    EXPECT_EQ(d.configure(config), (std::pair<char, std::string>{'C', "\\PARENT\\WORK"}));
    EXPECT_EQ(d.dos_form((root / "parent" / "work").string()), "C:\\PARENT\\WORK");
    HostLocation loc = d.locate(d.parse_on('C', "\\parent\\work", "\\", false));
    ASSERT_TRUE(loc.entry);
    EXPECT_EQ(loc.host_path(), (root / "parent" / "work").string());
    EXPECT_EQ(d.listings(), 0u);
    // A mixed-case name on the way is the one kind that needs its directory listed.
    EXPECT_EQ(d.dos_form((root / "parent" / "work" / "Deeper").string()), "C:\\PARENT\\WORK\\DEEPER");
    EXPECT_EQ(d.listings(), 1u);
}

TEST_F(HostDirs, LookingUpAndListingGiveTheSameNames) {
    for (const char* name : {"readme.txt", "ReadMe.txt", "notes.TXT", "Notes.txt", "UPPER.DAT", "lower.dat",
                             "Mixed.Dat", "CMakeLists.txt", "cmakel~2.txt", "a long name.manual", "x", "X"})
        put(fs::path("dir") / name);
    fs::create_directories(root / "dir" / "subdir");
    fs::create_directories(root / "dir" / "Sub Dir");
    ::mkfifo((root / "dir" / "pipe").c_str(), 0600);
    fs::create_symlink(root / "dir" / "UPPER.DAT", root / "dir" / "link.dat");
    fs::create_symlink("/", root / "dir" / "escape");
    const std::string dir = (root / "dir").string();

    Drives lister = fresh();
    const std::vector<DirEntry> entries = lister.list(dir);
    std::set<std::string> hosts;
    for (const auto& e : entries) hosts.insert(e.host_name);
    EXPECT_EQ(hosts.count("pipe") + hosts.count("escape"), 0u) << "devices and links leaving the drive stay unseen";
    EXPECT_EQ(hosts.count("link.dat"), 1u);
    for (const auto& e : entries) {
        SCOPED_TRACE(e.host_name + " = " + e.dos_name);
        Drives a = fresh();
        std::optional<DirEntry> found = a.lookup(dir, e.dos_name);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->host_name, e.host_name);
        EXPECT_EQ(found->directory, e.directory);
        Drives b = fresh();
        EXPECT_EQ(b.dos_name_of(dir, e.host_name), e.dos_name);
    }
    for (const char* missing : {"NOPE.TXT", "Q", "README~9.TXT", "PIPE", "ESCAPE"}) {
        Drives a = fresh();
        EXPECT_FALSE(a.lookup(dir, missing)) << missing;
    }
    Drives b = fresh();
    EXPECT_FALSE(b.dos_name_of(dir, "pipe"));
}

// Names are made one DOS extension at a time, when something first asks for one of that extension
// (a search for *.OX names only the .OX names of a crowded directory), and come out as the whole
// directory named in one pass gives them: aliases compete only within one extension.
TEST_F(HostDirs, NamesOfOneExtensionAtATimeAreTheNamesOfTheWholeDirectory) {
    std::vector<std::string> hosts = {"Manual.ox", "manual.OX", "a long manual.ox", "a long manual 2.ox", "readme",
                                      "README", "a long name", "a long name 2", "along~1", "ALONG~1.OX", "x.y.ox",
                                      ".hidden.ox", "notes.text", "notes.txt", "NOTES.TXT", "a long name.txt"};
    for (int i = 0; i < 30; ++i) hosts.push_back("a long name " + std::to_string(i) + (i % 2 ? ".ox" : ".txt"));
    for (const std::string& h : hosts) put(fs::path("dir") / h);
    const std::string dir = (root / "dir").string();
    const std::map<std::string, std::string> whole = names_of(hosts);

    Drives all = fresh();
    std::map<std::string, std::string> listed;
    for (const DirEntry& e : all.list(dir)) listed[e.host_name] = e.dos_name;
    EXPECT_EQ(listed, whole);
    std::vector<std::string> order;
    for (const DirEntry& e : all.list(dir)) order.push_back(e.host_name);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));

    for (const char* extension : {"OX", "TXT", "", "TEX", "Y"}) {
        SCOPED_TRACE(extension);
        Drives d = fresh();
        std::vector<std::string> seen;
        for (const DirEntry& e : d.list(dir, extension)) {
            EXPECT_EQ(e.dos_name, whole.at(e.host_name)) << e.host_name;
            seen.push_back(e.host_name);
        }
        std::vector<std::string> expected;
        for (const auto& [host, dos] : whole) {
            const size_t dot = dos.find('.');
            if ((dot == std::string::npos ? std::string() : dos.substr(dot + 1)) == extension) expected.push_back(host);
        }
        EXPECT_EQ(seen, expected);
        // Names of other extensions asked afterwards are the same as well.
        for (const auto& [host, dos] : whole) {
            EXPECT_EQ(d.dos_name_of(dir, host), dos) << host;
            EXPECT_EQ(d.lookup(dir, dos)->host_name, host) << dos;
        }
        EXPECT_EQ(d.listings(), 1u);
    }
}

TEST_F(HostDirs, AListingIsTakenAgainWhenItsDirectoryChanges) {
    put("dir/one.txt");
    const fs::path dir = root / "dir";
    age(dir);
    Drives d = fresh();
    EXPECT_EQ(d.list(dir.string()).size(), 1u);
    EXPECT_EQ(d.list(dir.string()).size(), 1u);
    EXPECT_EQ(d.listings(), 1u) << "an unchanged directory is listed once";

    put("dir/two.txt");  // a new name changes the directory's modification time
    EXPECT_EQ(d.list(dir.string()).size(), 2u);
    EXPECT_EQ(d.listings(), 2u);

    // Another directory put in its place, with the same modification time: its inode and status-change
    // time tell it apart.
    struct stat before;
    ASSERT_EQ(::stat(dir.c_str(), &before), 0);
    fs::rename(dir, root / "old");
    put("dir/three.txt");
    put("dir/four.txt");
    put("dir/five.txt");
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
    std::set<std::string> names;
    for (const auto& e : d.list(dir.string())) names.insert(e.dos_name);
    EXPECT_EQ(names, (std::set<std::string>{"THREE.TXT", "FOUR.TXT", "FIVE.TXT"}));

    // DOS's own changes drop the listing at once.
    age(dir);
    d.list(dir.string());
    const size_t taken = d.listings();
    d.changed(dir.string());
    d.list(dir.string());
    EXPECT_EQ(d.listings(), taken + 1);
}

// A change in the same clock tick as a listing leaves the directory's times as they were, so a
// listing taken soon after the last modification is taken once more when the settling time is over,
// and then kept.
TEST_F(HostDirs, AListingTakenRightAfterAChangeIsTakenOnceMore) {
    constexpr int64_t kSettle = 1'000'000'000;
    put("dir/one.txt");
    const std::string dir = (root / "dir").string();
    Drives d = fresh();
    d.set_settle_ns(kSettle);
    // The wall clock as the file system keeps it, moved on by hand.
    struct timespec real;
    ::clock_gettime(CLOCK_REALTIME, &real);
    int64_t now = int64_t(real.tv_sec) * 1'000'000'000 + real.tv_nsec;
    d.set_wall_clock([&now] { return now; });
    d.list(dir);
    EXPECT_EQ(d.listings(), 1u);
    now += kSettle / 2;
    d.list(dir);
    EXPECT_EQ(d.listings(), 1u) << "unsettled, within the settling time: kept";
    now += kSettle;
    d.list(dir);
    EXPECT_EQ(d.listings(), 2u) << "unsettled: taken again once the settling time is over";
    now += kSettle * 3 / 2;
    d.list(dir);
    EXPECT_EQ(d.listings(), 2u) << "settled: kept";
}

// Each element of a DOS search path found back on the host, with its drive's root.
std::vector<std::string> hosts_of(Drives& d, const std::string& value) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= value.size()) {
        size_t j = value.find(';', i);
        if (j == std::string::npos) j = value.size();
        const std::string element = value.substr(i, j - i);
        i = j + 1;
        EXPECT_LE(element.size(), 2 + 1 + kMaxDirectoryPath) << element;
        HostLocation loc = d.locate(d.parse_on(element[0], element.substr(2), "\\", false));
        out.push_back(loc.host_path());
    }
    return out;
}

TEST_F(HostDirs, EverySearchPathDirectoryGetsADosPathWithinTheLimits) {
    std::vector<std::string> many;
    std::string value;
    for (int i = 1; i <= 20; ++i) {
        many.push_back((root / "manual directories" / ("section " + std::to_string(100 + i))).string());
        fs::create_directories(many.back());
        value += (value.empty() ? "" : ":") + many.back();
    }
    fs::path deep = root;
    for (int i = 0; i < 8; ++i) deep /= "directory";
    fs::create_directories(deep);
    fs::create_directories(root / "usr" / "bin");
    const std::string outside = fs::temp_directory_path().string();

    {
        Drives d = fresh();
        EXPECT_EQ(dos_search_path(d, (root / "usr" / "bin").string() + ":" + root.string() + ":/nowhere", false),
                  "C:\\USR\\BIN;C:\\") << "short paths stay on their drives";
        EXPECT_FALSE(d.mapped('D'));
    }
    {
        // Twenty directories of 20 characters each in DOS form: one drive for their parent.
        Drives d = fresh();
        std::optional<std::string> dos = dos_search_path(d, value, false);
        ASSERT_TRUE(dos);
        EXPECT_LE(dos->size(), kSearchPathLimit);
        EXPECT_EQ(hosts_of(d, *dos), many);
        EXPECT_EQ(d.root('D'), (root / "manual directories").string());
        EXPECT_FALSE(d.mapped('E'));
    }
    {
        // A path of 74 characters on C:, beside a short one.
        Drives d = fresh();
        std::optional<std::string> dos = dos_search_path(d, deep.string() + ":" + (root / "usr").string(), false);
        ASSERT_TRUE(dos);
        EXPECT_EQ(hosts_of(d, *dos), (std::vector<std::string>{deep.string(), (root / "usr").string()}));
    }
    {
        // A directory on no drive gets one where the caller allows it, and only itself is reachable.
        Drives d = fresh();
        EXPECT_EQ(dos_search_path(d, outside, false), std::nullopt);
        EXPECT_EQ(dos_search_path(d, outside, true), "D:\\");
        EXPECT_EQ(d.root('D'), outside);
    }
}

}  // namespace
}  // namespace pc::dos::test
