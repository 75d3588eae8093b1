// Search as a user reaches it through the orvex binary: --search WORDS, and / in a pop-up over the
// PC's prompt, on fixture manuals compiled into a directory of the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "index/update.h"
#include "ox/compiler.h"
#include "tests/support/scratch_dir.h"

namespace {

using orvex::test::ScratchDir;

// The word rake stands in the title and text of one topic but only in the text of Soil,
// capitalised there. A search for rake therefore lists two pages and has to ignore case.
const std::string kGuide =
    "@name Garden Guide\n@topic title Title\n Garden\n@topic index Index\n {RAKE|rake}\n"
    "@topic main Main Menu\n {The rake|rake}\n {Soil|soil}\n"
    "@topic rake The rake\n A rake gathers leaves.\n"
    "@topic soil Soil\n Good soil holds water.\n Rake it in spring.\n";

// Returns void because ASSERT_TRUE needs it; a failed compile ends only this helper, not the
// calling test. Writing the same file name again replaces the earlier manual.
void write_manual(const ScratchDir& dir, const std::string& file, const std::string& source) {
    const ox::CompileResult r = ox::compile_source(source);
    ASSERT_TRUE(r.ok()) << r.messages();
    std::ofstream(dir / file, std::ios::binary).write(reinterpret_cast<const char*>(r.bytes.data()), std::streamsize(r.bytes.size()));
}

struct Output {
    int status = -1;
    std::string out;
};

// Runs the binary from inside dir, with HELPPATH emptied for that one command so the caller's
// environment has no say. The shell parses args as they stand, so key lists with spaces need their
// own quotes. Error messages land in out too, through 2>&1.
Output orvex(const ScratchDir& dir, const std::string& args) {
    const std::string command = "cd '" + dir.path().string() + "' && HELPPATH= '" + std::string(ORVEX_BUILD_DIR) +
                                "/orvex' --headless --no-mouse --screen - " + args + " 2>&1";
    Output r;
    FILE* p = popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), p)) r.out.append(buffer.data(), n);
    // Comes after the read loop has met end of file, so the program can write all its output
    // before the pipe closes.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

bool has(const Output& o, const std::string& text) { return o.out.find(text) != std::string::npos; }

TEST(SearchRuns, SearchOpensTheViewerAtTheResultsAndEnterAtTheLine) {
    ScratchDir dir;
    write_manual(dir, "GARDEN.OX", kGuide);
    const Output results = orvex(dir, "--search rake");
    EXPECT_TRUE(has(results, "Search: rake")) << results.out;
    EXPECT_TRUE(has(results, "│ The rake  (Garden Guide)")) << results.out;
    EXPECT_TRUE(has(results, "│    Rake it in spring.")) << results.out;
    const Output page = orvex(dir, "--search rake --keys 'Down Enter'");
    // The wide gap before Soil tells the page's own title from a results row, where one space
    // follows the border.
    EXPECT_TRUE(has(page, "│                                     Soil")) << page.out;
    // GoBack, then GoBack again: the results, then the Main Menu under them.
    EXPECT_TRUE(has(orvex(dir, "--search rake --keys 'Down Enter Esc'"), "Search: rake"));
    EXPECT_TRUE(has(orvex(dir, "--search rake --keys 'Esc'"), "Main Menu"));
    // Words that match nothing, and a command line that gives none.
    EXPECT_TRUE(has(orvex(dir, "--search zebra"), "No page holds all of these words."));
    // No word stands between the two options, so --keys must not be taken as the search word.
    const Output empty = orvex(dir, "--search --keys Enter");
    EXPECT_EQ(empty.status, 2);
    EXPECT_TRUE(has(empty, "--search needs words")) << empty.out;
}

TEST(SearchRuns, AStaleIndexGivesWayToTheManualAsItIsNow) {
    ScratchDir dir;
    write_manual(dir, "GARDEN.OX", kGuide);
    oxindex::update_index({dir / "GARDEN.OX"});
    std::string changed = kGuide;
    // 22 is the length of the old sentence and of the new one, so the source keeps its size.
    changed.replace(changed.find("A rake gathers leaves."), 22, "A hoe breaks the crust");
    write_manual(dir, "GARDEN.OX", changed);
    // The index still describes the first text: used as it is, it would miss crust and still find
    // gathers.
    EXPECT_TRUE(has(orvex(dir, "--search crust"), "1 page found")) << orvex(dir, "--search crust").out;
    EXPECT_TRUE(has(orvex(dir, "--search gathers"), "No page holds"));
}

}  // namespace
