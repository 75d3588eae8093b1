// The search index and the search over it: what is recorded, the ranking, and that a manual the index
// does not describe as it now is (missing, changed, copied, its setup saved) gives the same answer by
// being read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "index/identity.h"
#include "index/search.h"
#include "index/store.h"
#include "index_fixture.h"

namespace oxindex {
namespace {

using orvex::test::ScratchDir;
using test::index;
using test::manual_source;
using test::write_manual;

namespace fs = std::filesystem;

// Topics 3-6: the pages differ in where "gzip" stands: in the title, only in an index name, three
// times in the text, once in the text.
const std::string kTools = manual_source("Tools",
                                         "@topic gz Gzip compression\n Packs files.\n"
                                         "@topic packer The packer\n Packs and unpacks.\n"
                                         "@topic many Archives\n gzip here, gzip there,\n and gzip again.\n"
                                         "@topic once Backups\n Backups are made.\n Use gzip for them.\n",
                                         " {GZIP|gz}\n {PACKER|packer}\n {SQUEEZE|packer}\n");

std::vector<uint16_t> topics(const std::vector<SearchHit>& hits) {
    std::vector<uint16_t> t;
    for (const SearchHit& h : hits) t.push_back(h.topic);
    return t;
}

TEST(SearchIndex, RanksTitleAndNameHitsFirstThenByRelevance) {
    ScratchDir dir;
    const std::string path = write_manual(dir, "TOOLS.OX", kTools);
    index({path});
    EXPECT_TRUE(fs::exists(dir / kIndexFileName));
    Searcher s;
    const std::vector<SearchHit> hits = s.search({path}, "gzip", 10);
    EXPECT_EQ(s.indexed, 1u);
    EXPECT_EQ(s.read, 0u);
    // The page named gzip by its index entry and title, then the text by frequency.
    EXPECT_EQ(topics(hits), (std::vector<uint16_t>{3, 5, 6}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_TRUE(hits[0].on_name);
    EXPECT_FALSE(hits[1].on_name);
    EXPECT_EQ(hits[0].title, "Gzip compression");
    // The best line holds the word; its column and length say where.
    EXPECT_TRUE(hits[2].has_line);
    EXPECT_EQ(hits[2].line, 1);
    EXPECT_EQ(hits[2].text, " Use gzip for them.");
    EXPECT_EQ(hits[2].column, 5);
    EXPECT_EQ(hits[2].length, 4);

    // An index name of its own ranks a page among the name hits; words begin words; all are needed.
    EXPECT_EQ(topics(s.search({path}, "squeeze", 10)), (std::vector<uint16_t>{4}));
    EXPECT_TRUE(s.search({path}, "squeeze", 10).front().on_name);
    EXPECT_EQ(topics(s.search({path}, "pack", 10)), (std::vector<uint16_t>{4, 3}));
    EXPECT_EQ(topics(s.search({path}, "gzip again", 10)), (std::vector<uint16_t>{5}));
    EXPECT_EQ(topics(s.search({path}, "GZIP, THERE!", 10)), (std::vector<uint16_t>{5}));
    EXPECT_EQ(topics(s.search({path}, "gzip", 1)), (std::vector<uint16_t>{3}));
}

TEST(SearchIndex, NoMatchNoWordsAndTheManualsOwnPagesAreNotSearched) {
    ScratchDir dir;
    const std::string path = write_manual(dir, "TOOLS.OX", kTools);
    index({path});
    Searcher s;
    for (const char* words : {"zebra", "gzip zebra", "", "  ,;  ", "menu", "index", "tools"})
        EXPECT_TRUE(s.search({path}, words, 10).empty()) << words;
    EXPECT_TRUE(s.search({"", dir / "NONE.OX"}, "gzip", 10).empty());
}

// The same hits whether the index describes the file, or the file is read because the index has no
// row for it, has another state of it, or is missing altogether.
TEST(SearchIndex, AManualTheIndexDoesNotDescribeIsReadAndGivesTheSameAnswer) {
    ScratchDir dir;
    const std::string path = write_manual(dir, "TOOLS.OX", kTools);
    index({path});
    Searcher fresh;
    const std::vector<uint16_t> expected = topics(fresh.search({path}, "gzip", 10));

    // Changed after it was indexed: the new text is found, the old is not.
    ScratchDir changed_dir;
    const std::string changed = write_manual(changed_dir, "TOOLS.OX", kTools);
    index({changed});
    write_manual(changed_dir, "TOOLS.OX", manual_source("Tools", "@topic z Zebra\n gzip stripes\n"));
    Searcher stale;
    EXPECT_EQ(topics(stale.search({changed}, "gzip", 10)), (std::vector<uint16_t>{3}));
    EXPECT_EQ(stale.read, 1u);
    EXPECT_TRUE(stale.search({changed}, "packs", 10).empty());

    // No index at all.
    ScratchDir bare;
    const std::string unindexed = write_manual(bare, "TOOLS.OX", kTools);
    Searcher reading;
    EXPECT_EQ(topics(reading.search({unindexed}, "gzip", 10)), expected);
    EXPECT_EQ(reading.read, 1u);

    // A damaged index is no index.
    ScratchDir damaged;
    const std::string beside = write_manual(damaged, "TOOLS.OX", kTools);
    std::ofstream(damaged / kIndexFileName) << "not a database";
    Searcher over_damage;
    EXPECT_EQ(topics(over_damage.search({beside}, "gzip", 10)), expected);
}

TEST(SearchIndex, ACopyOrASavedSetupKeepsTheIndexValid) {
    ScratchDir dir;
    const std::string path = write_manual(dir, "TOOLS.OX", kTools);
    index({path});
    // The colours saved into the setup record, and a new time: the hash of the rest decides.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_file(path, bytes));
    const std::string text(bytes.begin(), bytes.end());
    const size_t setup = text.find("Tools", text.find('\x1A')) + 6;  // after the name and its NUL
    bytes[setup] ^= 0x11;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Searcher s;
    EXPECT_EQ(topics(s.search({path}, "gzip", 10)), (std::vector<uint16_t>{3, 5, 6}));
    EXPECT_EQ(s.indexed, 1u);
    // A byte of the text changed instead: the index no longer describes the file.
    bytes[bytes.size() - 3] ^= 0x01;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Searcher t;
    t.search({path}, "gzip", 10);
    EXPECT_EQ(t.read, 1u);
}

TEST(SearchIndex, WritingAgainReplacesAManualsRowsAndRemovedFilesLeave) {
    ScratchDir dir;
    const std::string a = write_manual(dir, "A.OX", kTools);
    const std::string b = write_manual(dir, "B.OX", manual_source("Other", "@topic o Other\n gzip too\n"));
    index({a, b});
    write_manual(dir, "A.OX", manual_source("Tools", "@topic new New\n nothing of the kind\n"));
    index({a});
    Searcher s;
    const std::vector<SearchHit> hits = s.search({a, b}, "gzip", 10);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].manual, 1u);
    EXPECT_EQ(s.read, 0u);
    fs::remove(b);
    index({a});
    std::string error;
    EXPECT_EQ(Store::open(dir / kIndexFileName, false, error)->files(), std::vector<std::string>{"A.OX"});
}

TEST(SearchIndex, TheCompilerWritesTheIndexAndAnUnwritableOneIsOnlyAWarning) {
    ScratchDir dir;
    std::ofstream(dir / "tools.oxs") << kTools;
    const std::string oxc = OXC_PATH;
    ASSERT_EQ(std::system((oxc + " -o " + (dir / "TOOLS.OX") + " " + (dir / "tools.oxs")).c_str()), 0);
    Searcher s;
    EXPECT_EQ(topics(s.search({dir / "TOOLS.OX"}, "gzip", 10)), (std::vector<uint16_t>{3, 5, 6}));
    EXPECT_EQ(s.indexed, 1u);

    fs::create_directory(dir / "ro");
    fs::create_directory(dir.path() / "ro" / kIndexFileName);  // in the way of the index file
    const std::string command = oxc + " -o " + (dir / "ro/TOOLS.OX") + " " + (dir / "tools.oxs") + " 2>" + (dir / "err");
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream err(dir / "err");
    const std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find("oxc: warning: cannot write the search index"), std::string::npos) << message;
    EXPECT_TRUE(fs::exists(dir / "ro/TOOLS.OX"));
}

}  // namespace
}  // namespace oxindex
