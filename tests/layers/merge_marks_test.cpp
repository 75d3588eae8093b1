// No text file of the tree holds a merge left half done: a line that begins with a conflict mark
// (seven '<' or '>' and a blank) would end up in the program's own texts, as it once did in --help.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool is_conflict_mark(const std::string& line) {
    return line.size() >= 8 && (line.rfind("<<<<<<< ", 0) == 0 || line.rfind(">>>>>>> ", 0) == 0);
}

// The marks in `path`, as "path:line" strings.
std::vector<std::string> marks_in(const fs::path& path) {
    std::vector<std::string> found;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        if (is_conflict_mark(line)) found.push_back(path.string() + ":" + std::to_string(number));
    return found;
}

TEST(MergeMarks, RecognisesMarksOnly) {
    EXPECT_TRUE(is_conflict_mark("<<<<<<< HEAD"));
    EXPECT_TRUE(is_conflict_mark(">>>>>>> e8d3b11 (a commit)"));
    EXPECT_FALSE(is_conflict_mark("<<<<<<<"));
    EXPECT_FALSE(is_conflict_mark("  <<<<<<< indented text"));
    EXPECT_FALSE(is_conflict_mark("======="));
}

TEST(MergeMarks, NoneInTheTree) {
    const fs::path root = ORVEX_SOURCE_DIR;
    std::vector<std::string> found;
    size_t files = 0;
    for (const char* top : {"src", "tools", "tests", "docs", "man", "manuals", "scripts", "bench", "fuzz"}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root / top, ec); !ec && it != fs::end(it); it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            const std::string ext = it->path().extension().string();
            const std::string where = it->path().string();
            // Fuzz inputs and compiled manuals are bytes, not text.
            if (ext == ".OX" || ext == ".IDX" || where.find("/corpus/") != std::string::npos ||
                where.find("/seeds/") != std::string::npos)
                continue;
            ++files;
            for (std::string& m : marks_in(it->path())) found.push_back(std::move(m));
        }
    }
    for (const char* file : {"README.md", "CODE-MAP.md", "CMakeLists.txt", "Makefile"})
        for (std::string& m : marks_in(root / file)) found.push_back(std::move(m));
    ASSERT_GT(files, 200u) << "the sources were not found under " << root;
    EXPECT_TRUE(found.empty()) << found.size() << " conflict marks, the first at " << found.front();
}

}  // namespace
