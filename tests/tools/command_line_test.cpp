// oxc and oxdump as a user runs them: --version, and the message for a file that cannot be read (with
// the system's reason) or that is a manual's source text where a database belongs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

struct Result {
    int status = -1;
    std::string err;  // standard error (standard output too for --version)
};

Result run(const std::string& command) {
    Result r;
    FILE* p = popen((command + " 2>&1 >/dev/null").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) r.err.append(buffer.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(ToolCommandLine, VersionNamesTheTool) {
    for (const std::string tool : {OXC_PATH, OXDUMP_PATH}) {
        Result r = run("'" + tool + "' --version 2>&1");
        EXPECT_EQ(r.status, 0) << tool;
        std::string name = std::filesystem::path(tool).filename().string();
        EXPECT_EQ(r.err, "") << "the version goes to standard output";
        FILE* p = popen(("'" + tool + "' --version").c_str(), "r");
        ASSERT_NE(p, nullptr);
        char line[128] = {};
        ASSERT_NE(fgets(line, sizeof line, p), nullptr);
        pclose(p);
        EXPECT_EQ(std::string(line).rfind(name + " " + ORVEX_VERSION, 0), 0u) << line;
    }
}

TEST(ToolCommandLine, UnreadableFilesAreNamedWithTheReason) {
    orvex::test::ScratchDir dir;
    std::filesystem::create_directory(dir / "folder.oxs");
    std::ofstream(dir / "manual.oxs") << "\n@# a comment first\n@name Test\n@topic title T\n@topic index I\n@topic main M\n";
    struct Case {
        std::string command, message;
    } cases[] = {
        {"'" OXC_PATH "' " + dir / "nonexist.oxs", "oxc: cannot read " + dir / "nonexist.oxs" + ": No such file or directory\n"},
        {"'" OXC_PATH "' " + dir / "folder.oxs", "oxc: cannot read " + dir / "folder.oxs" + ": Is a directory\n"},
        {"'" OXDUMP_PATH "' " + dir / "nonexist.OX", "oxdump: cannot read " + dir / "nonexist.OX" + ": No such file or directory\n"},
        {"'" OXDUMP_PATH "' " + dir / "manual.oxs",
         "oxdump: " + dir / "manual.oxs" + " is a manual's source text, not a database; compile it with: oxc " +
             dir / "manual.oxs" + "\n"},
    };
    for (const Case& c : cases) {
        Result r = run(c.command);
        EXPECT_EQ(r.status, 1) << c.command;
        EXPECT_EQ(r.err, c.message) << c.command;
    }
    // The source compiles, so the dumper's guess was right.
    EXPECT_EQ(run("'" OXC_PATH "' -o " + dir / "manual.OX" + " " + dir / "manual.oxs").status, 0);
}

}  // namespace
