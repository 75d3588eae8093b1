// The search for databases through the virtual DOS on real host directories: the current directory
// first, HELPPATH in order, PATH only when neither gave a manual, duplicates by manual name, the list
// limit, /M, and the page-size measure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bare_engine.h"
#include "engine/database/discovery.h"
#include "fixture_bytes.h"
#include "pc_run.h"

namespace orvex {
namespace {

using test::compile;
using test::manual_source;
using test::PcRun;

struct Listed {
    std::string name, path;
    bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Listed& l) { return o << "{" << l.name << ", " << l.path << "}"; }

std::vector<Listed> manuals(PcRun& run) {
    DataSegment& g = run.segment();
    const char* base = reinterpret_cast<const char*>(&g);
    std::vector<Listed> out;
    for (int i = 0; i < g.database.manual_count; ++i)
        out.push_back({base + g.database.manual_list[i].name, base + g.database.manual_list[i].path});
    return out;
}

TEST(Discovery, CurrentDirectoryFirstThenHelppathInOrder) {
    PcRun run("WORK", {{"HELPPATH", "C:\\HELP; D:\\MANUALS\\;;C:"}, {"PATH", "C:\\BIN"}});
    run.config.drives.push_back({'D', (run.root / "DDRIVE").string()});
    std::filesystem::create_directories(run.root / "DDRIVE");
    run.put_manual("WORK/WORK.OX", compile(manual_source("Work manual")));
    run.put_manual("HELP/H1.OX", compile(manual_source("Help manual")));
    run.put_manual("HELP/DUP.OX", compile(manual_source("Work manual")));  // the same manual again
    run.put_manual("DDRIVE/MANUALS/D1.OX", compile(manual_source("Drive D manual")));
    run.put_manual("ROOT.OX", compile(manual_source("Root manual")));
    run.put_manual("BIN/PATH.OX", compile(manual_source("Path manual")));
    EXPECT_EQ(run.orvex(""), test::kWaitsForInput);
    const std::vector<Listed> want = {
        {"Work manual", "C:\\WORK\\WORK.OX"},
        {"Help manual", "C:\\HELP\\H1.OX"},
        {"Drive D manual", "D:\\MANUALS\\D1.OX"},
        {"Root manual", "C:\\ROOT.OX"},  // the element C: is the root of C, not its current directory
    };
    EXPECT_EQ(manuals(run), want);
    EXPECT_EQ(run.console.out, "");
}

TEST(Discovery, RootDirectoryGivesOneBackslash) {
    PcRun run;
    run.put_manual("A.OX", compile(manual_source("In the root")));
    EXPECT_EQ(run.orvex(""), test::kWaitsForInput);
    EXPECT_EQ(manuals(run), (std::vector<Listed>{{"In the root", "C:\\A.OX"}}));
}

TEST(Discovery, PathOnlyWhenNothingElseGaveAManual) {
    {
        PcRun run("WORK", {{"HELPPATH", "C:\\EMPTY"}, {"PATH", "C:\\BIN;C:\\DOS"}});
        std::filesystem::create_directories(run.root / "EMPTY");
        run.put_manual("BIN/P.OX", compile(manual_source("From PATH")));
        run.put_manual("DOS/Q.OX", compile(manual_source("From PATH too")));
        EXPECT_EQ(run.orvex(""), test::kWaitsForInput);
        EXPECT_EQ(manuals(run), (std::vector<Listed>{{"From PATH", "C:\\BIN\\P.OX"}, {"From PATH too", "C:\\DOS\\Q.OX"}}));
    }
    {
        PcRun run("WORK", {{"PATH", "C:\\BIN"}});
        run.put_manual("WORK/W.OX", compile(manual_source("Here")));
        run.put_manual("BIN/P.OX", compile(manual_source("From PATH")));
        EXPECT_EQ(run.orvex(""), test::kWaitsForInput);
        EXPECT_EQ(manuals(run), (std::vector<Listed>{{"Here", "C:\\WORK\\W.OX"}}));
    }
}

TEST(Discovery, TwoFilesWithOneManualNameListOnlyTheFirstFound) {
    PcRun run;
    run.put_manual("A.OX", compile(manual_source("Same")));
    run.put_manual("B.OX", compile(manual_source("Same")));
    run.put_manual("C.OX", compile(manual_source("same")));  // names differ in case: another manual
    EXPECT_EQ(run.orvex(""), test::kWaitsForInput);
    const auto listed = manuals(run);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "Same");
    EXPECT_EQ(listed[1].name, "same");
}

// The list holds 64 manuals (the original's 16 are paged by the Manual Selection Menu); one more is
// not listed.
TEST(Discovery, TheManualPastTheListIsNotListed) {
    PcRun run("", {{"HELPPATH", "C:\\MORE"}});
    for (int i = 0; i < database::kMaxManuals; ++i)
        run.put_manual("M" + std::to_string(i) + ".OX", compile(manual_source("Manual " + std::to_string(i))));
    run.put_manual("MORE/LAST.OX", compile(manual_source("Past the list")));
    EXPECT_EQ(run.orvex(""), test::kWaitsForInput);
    const auto listed = manuals(run);
    EXPECT_EQ(listed.size(), size_t(database::kMaxManuals));
    for (const auto& l : listed) EXPECT_NE(l.name, "Past the list");
}

// The host writes HELPPATH for DOS: every directory a user names reaches the search, however many
// there are and however deep they lie, though their DOS paths would pass DOS's limits on the drives
// as mapped.
TEST(Discovery, EveryHelppathDirectoryIsSearchedHoweverMany) {
    {
        // Twenty directories of twenty characters each in DOS form; the manuals lie in the last sixteen.
        std::string helppath;
        PcRun run("WORK");
        for (int i = 1; i <= 20; ++i) {
            const std::string dir = "manual directories/section " + std::to_string(100 + i);
            std::filesystem::create_directories(run.root / dir);
            helppath += (helppath.empty() ? "" : ":") + (run.root / dir).string();
            if (i > 4) run.put_manual(dir + "/M.OX", compile(manual_source("Section " + std::to_string(i))));
        }
        run.config.environment = {{"HELPPATH", helppath}};
        EXPECT_EQ(run.orvex(""), test::kWaitsForInput);
        const auto listed = manuals(run);
        ASSERT_EQ(listed.size(), 16u);
        EXPECT_EQ(listed.back().name, "Section 20");
    }
}

TEST(Discovery, EveryHelppathDirectoryIsSearchedHoweverDeep) {
    {
        // A directory whose DOS path on C: is 74 characters long.
        PcRun run("WORK");
        std::filesystem::path deep = run.root;
        for (int i = 0; i < 8; ++i) deep /= "directory";
        std::filesystem::create_directories(deep);
        run.put_manual((deep / "DEEP.OX").string().substr(run.root.string().size() + 1),
                       compile(manual_source("Deep manual")));
        run.config.environment = {{"HELPPATH", deep.string()}};
        EXPECT_EQ(run.orvex(""), test::kWaitsForInput);
        const auto listed = manuals(run);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].name, "Deep manual");
        EXPECT_GE(listed[0].path[0], 'D');
    }
}

// A narrow database made by hand with `topics` empty pages (the compiler always writes three or more).
std::vector<uint8_t> database_of(const std::string& name, uint16_t topics) {
    std::vector<uint8_t> bytes = {0x1A, 0xFB};
    for (char c : name) bytes.push_back(uint8_t(c));
    bytes.push_back(0);
    bytes.resize(bytes.size() + 20, 0x07);  // setup record
    bytes.push_back(0);                     // no dictionary
    bytes.push_back(uint8_t(topics));
    constexpr uint32_t kRecordSize = 4;     // kind FFh, no links, no lines, an empty title
    const uint32_t first = uint32_t(bytes.size() + 4 * topics);
    for (uint32_t t = 0; t < topics; ++t)
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t((first + kRecordSize * t) >> (8 * k)));
    for (uint32_t t = 0; t < topics; ++t)
        for (uint8_t b : {0xFF, 0x00, 0x00, 0x00}) bytes.push_back(b);
    if (topics == 0) bytes.push_back(0xFF);  // the page mark after the empty topic table
    return bytes;
}

TEST(Discovery, BadFilesArePassedOverSilently) {
    PcRun run;
    auto bad = compile(manual_source("Bad format"));
    bad[test::layout_of(bad).format] = 0xFA;
    run.put_manual("BAD.OX", bad);
    run.put_manual("EMPTY.OX", {});
    run.put_manual("TEXT.OX", {'h', 'e', 'l', 'l', 'o', 0x1A});
    // A manual name of 50 characters: no NUL within the name's 50 bytes.
    auto long_name = compile(manual_source("n"));
    long_name.insert(long_name.begin() + long(test::layout_of(long_name).name), 49, 'n');
    run.put_manual("LONG.OX", long_name);
    // Cut short after its header: the topic table points past the end of the file.
    auto cut = compile(manual_source("Truncated"));
    cut.resize(test::layout_of(cut).end + 2);
    run.put_manual("CUT.OX", cut);
    run.put_manual("GOOD.OX", compile(manual_source("Good")));
    // Fewer topics than the title page, the index and the Main Menu: no database (three are one).
    run.put_manual("NONE.OX", database_of("No topics", 0));
    run.put_manual("TWO.OX", database_of("Two topics", 2));
    run.put_manual("THREE.OX", database_of("Three topics", 3));
    EXPECT_EQ(run.orvex(""), test::kWaitsForInput);
    EXPECT_EQ(manuals(run), (std::vector<Listed>{{"Good", "C:\\GOOD.OX"}, {"Three topics", "C:\\THREE.OX"}}));
    EXPECT_EQ(run.console.out, "");
}

TEST(Discovery, AHeaderBeyondTheProbeBufferIsNoDatabase) {
    // A wide header of 2,100 topics: its topic table alone ends past the 8,096 bytes the probe reads.
    const uint16_t topics = 2100;
    std::vector<uint8_t> bytes = {0x1A, 0xFC, 'H', 'u', 'g', 'e', 0};
    bytes.resize(bytes.size() + 20, 0x07);  // setup record
    bytes.push_back(0);                     // no dictionary
    bytes.push_back(uint8_t(topics));
    bytes.push_back(uint8_t(topics >> 8));
    const uint32_t first = uint32_t(bytes.size() + 4 * topics);
    for (uint32_t t = 0; t < topics; ++t)
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t((first + t) >> (8 * k)));
    bytes.resize(bytes.size() + topics + 16, 0xFE);
    PcRun run;
    run.put_manual("HUGE.OX", bytes);
    EXPECT_EQ(run.orvex(""), 1);
    EXPECT_TRUE(manuals(run).empty());
}

TEST(Discovery, MOptionAddsItsManualFirstAndKeepsPathUnsearched) {
    PcRun run("", {{"PATH", "C:\\BIN"}});
    run.put_manual("HELP/DOS.OX", compile(manual_source("DOS manual")));
    run.put_manual("OTHER.OX", compile(manual_source("Other")));
    run.put_manual("BIN/P.OX", compile(manual_source("From PATH")));
    EXPECT_EQ(run.orvex(" /M=C:\\HELP\\DOS"), test::kWaitsForInput);
    EXPECT_EQ(manuals(run), (std::vector<Listed>{{"DOS manual", "C:\\HELP\\DOS.OX"}, {"Other", "C:\\OTHER.OX"}}));
    // With the extension, and the manual found again by the search: listed once.
    EXPECT_EQ(run.orvex(" /M:c:\\other.ox"), test::kWaitsForInput);
    EXPECT_EQ(manuals(run), (std::vector<Listed>{{"Other", "C:\\OTHER.OX"}}));
    EXPECT_EQ(run.orvex(" /M=C:\\NONE"), 1);
    EXPECT_EQ(run.console.out, "Can't find requested hypertext database (/M).\r\n");
    // A file of two topics is refused by /M as no database.
    run.put_manual("TWO.OX", database_of("Two topics", 2));
    EXPECT_EQ(run.orvex(" /M=C:\\TWO.OX"), 1);
    EXPECT_EQ(run.console.out, "Can't find requested hypertext database (/M).\r\n");
}

TEST(Discovery, LargestPageMeasuresEachRecordToTheNext) {
    test::BareEngine b;
    Engine& e = b.e;
    const uint16_t table = services::mem_alloc(e, 16);
    auto put = [&](std::initializer_list<uint32_t> offsets) {
        uint16_t at = table;
        for (uint32_t v : offsets) {
            for (int k = 0; k < 4; ++k) e.at(at)[k] = uint8_t(v >> (8 * k));
            at = uint16_t(at + 4);
        }
        return uint16_t(offsets.size());
    };
    EXPECT_EQ(database::largest_page(e, put({0x100, 0x180, 0x400}), table, 0x500), 0x280);
    EXPECT_EQ(database::largest_page(e, put({0x100, 0x180, 0x200}), table, 0x500), 0x300);
    EXPECT_EQ(database::largest_page(e, put({0x100}), table, 0x100), 0);
}

TEST(Discovery, LargestManualNeedOverTheList) {
    test::BareEngine b;
    Engine& e = b.e;
    EXPECT_EQ(database::largest_manual_need(e), 0);
    e.g.database.manual_list[0] = {0, 0, 100, 900};
    e.g.database.manual_list[1] = {0, 0, 600, 500};
    e.g.database.manual_list[2] = {0, 0, 50, 20};
    e.g.database.manual_count = 3;
    EXPECT_EQ(database::largest_manual_need(e), 1100);
}

}  // namespace
}  // namespace orvex
