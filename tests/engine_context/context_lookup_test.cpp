// The look-up trigger over the user's shell, end to end: man pages of our own (man/man1, roff)
// converted by oximport, orvex /X over bash headless, the command line typed, Alt-L, and the screen
// read: the page of the command, the subcommand or the option, with the option's entry in view and
// marked. And --resume: a second run opens where the first was left.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::string build_dir() {
    const char* b = std::getenv("ORVEX_BUILD");
    return b ? b : ".";
}

std::string source_dir() {
    const char* s = std::getenv("ORVEX_SOURCE");
    return s ? s : ".";
}

int run(const std::string& command, std::string* out = nullptr) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0)
        if (out) out->append(buffer.data(), n);
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class ContextLookUp : public ::testing::Test {
protected:
    static inline orvex::test::ScratchDir* dir = nullptr;

    static void SetUpTestSuite() {
        dir = new orvex::test::ScratchDir;
        const std::string command = "MANPATH='" + source_dir() + "/tests/engine_context/man' '" + build_dir() +
                                    "/tools/oximport' man 1 -o '" + (*dir / "lib") + "' --quiet 2>&1";
        std::string out;
        ASSERT_EQ(run(command, &out), 0) << out;
        std::ofstream(*dir / "notes.txt") << "a few notes\n";
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    struct Screen {
        std::vector<std::string> rows, attrs;
        // The row whose text, past the frame and the indentation, begins with `text`; -1 when none.
        int row_of(const std::string& text) const {
            const std::string frame = "\u2502";  // │
            for (size_t r = 0; r < rows.size(); ++r) {
                std::string row = rows[r];
                if (row.rfind(frame, 0) == 0) row.erase(0, frame.size());
                if (row.find_first_not_of(' ') != std::string::npos && row.compare(row.find_first_not_of(' '), text.size(), text) == 0)
                    return int(r);
            }
            return -1;
        }
        bool marked(int row) const { return row >= 0 && attrs[size_t(row)].substr(2, 2) == "70"; }
    };

    // orvex /X over bash in the scratch directory with `keys`; the screen when the keys ran out.
    Screen over_shell(const std::string& keys, const std::string& options = "") {
        const std::string screen = *dir / "screen.txt", attrs = *dir / "attrs.txt";
        const std::string command = "cd '" + dir->path().string() + "' && env HOME='" + dir->path().string() +
                                    "' HELPPATH='" + (*dir / "lib") + "' SHELL=/bin/bash '" + build_dir() +
                                    "/orvex' --headless " + options + " --keys \"" + keys + "\" --screen '" + screen +
                                    "' --attrs '" + attrs + "' /X >/dev/null 2>&1";
        run(command);
        return {lines_of(screen), lines_of(attrs)};
    }
};

TEST_F(ContextLookUp, OptionsSubcommandsAndSegmentsOpenTheirEntry) {
    struct Case {
        const char* keys;   // the command line typed, then Alt-L
        const char* title;  // the page shown
        const char* entry;  // its line that is in view and marked ("": none marked)
    };
    const Case cases[] = {
        {"text:grep Space text:-r", "grep(1) - print lines", "-r, --recursive"},
        {"text:tar Space text:-x", "tar(1) - an archiving", "-x, --extract, --get"},
        {"text:git Space text:commit Space text:--amend", "git-commit(1) - record", "--amend"},
        {"text:cat Space text:notes Space | Space text:sort Space text:-n", "sort(1) - sort lines", "-n, --numeric-sort"},
        {"text:ls Space text:-l", "ls(1) - list directory", "-l     use a long listing format"},
        // The letter under the cursor in a bundle of options.
        {"text:ls Space text:-al Left", "ls(1) - list directory", "-l     use a long listing format"},
        {"text:ls Space text:-al Left Left", "ls(1) - list directory", "-a, --all"},
        // The cursor on an option in the middle of the line.
        {"text:grep Space text:-r Space text:notes Left Left Left Left Left Left", "grep(1) - print lines", "-r, --recursive"},
        // A subcommand with no page of its own: the command's page at its entry.
        {"text:git Space text:status", "git(1) - the stupid", "status"},
        // A prefix: the command it runs.
        {"text:sudo Space text:tar Space text:-x", "tar(1) - an archiving", "-x, --extract, --get"},
        // The command word itself, and an argument no manual knows: the command's page.
        {"text:grep", "grep(1) - print lines", ""},
        {"text:cat Space text:notes.txt", "cat(1) - concatenate", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const Screen s = over_shell(std::string(c.keys) + " Alt-L");
        ASSERT_GE(s.rows.size(), 25u);
        std::string shown;
        for (const std::string& row : s.rows) shown += row + "\n";
        EXPECT_NE(s.rows[1].find(c.title), std::string::npos) << shown;
        if (c.entry[0]) {
            const int row = s.row_of(c.entry);
            EXPECT_GE(row, 3) << "not in view";
            EXPECT_TRUE(s.marked(row)) << s.attrs[size_t(std::max(row, 0))];
        }
    }
}

TEST_F(ContextLookUp, AFullScreenProgramsOwnPageAndAnUnknownWord) {
    // less in the foreground, the cursor on its prompt: less's page.
    Screen s = over_shell("text:less Space text:notes.txt Enter Alt-L");
    EXPECT_NE(s.rows[1].find("less(1)"), std::string::npos) << s.rows[1];
    // The shell in front, with a command no manual has: the failed look-up's box, as before.
    s = over_shell("text:frobnicate Space text:-x Alt-L");
    bool failed_box = false;
    for (const std::string& row : s.rows) failed_box = failed_box || row.find("Unable to locate") != std::string::npos;
    EXPECT_TRUE(failed_box);
}

TEST_F(ContextLookUp, ResumeOpensWhereTheLastRunLeftOff) {
    const std::string state = *dir / "state";
    // `options`: host options, then DOS arguments.
    auto viewer = [&](const std::string& keys, const std::string& options, const std::string& dos = "") {
        const std::string screen = *dir / "viewer.txt";
        run("cd '" + dir->path().string() + "' && env XDG_STATE_HOME='" + state + "' HELPPATH='" + (*dir / "lib") +
            "' '" + build_dir() + "/orvex' --headless " + options + (keys.empty() ? "" : " --keys '" + keys + "'") +
            " --screen '" + screen + "' " + dos + " >/dev/null 2>&1");
        return lines_of(screen);
    };
    // The Main Menu, down to the section's page, a page of it, a line further: the screen there ...
    const std::vector<std::string> there = viewer("Enter Enter Enter Down", "--resume", "/Q");
    ASSERT_GE(there.size(), 25u);
    // ... then the same, left with F9, and a new run with --resume: the same page, scroll and cursor.
    viewer("Enter Enter Enter Down F9", "--resume", "/Q");
    const std::vector<std::string> again = viewer("", "--resume");
    EXPECT_EQ(again, there);
    // Without --resume the run starts as documented: the title screen, then the Main Menu.
    const std::vector<std::string> plain = viewer("Enter", "");
    ASSERT_GE(plain.size(), 25u);
    EXPECT_NE(plain, there);
}

}  // namespace
