// The built orvex binary, run as a user runs it: --help, --version, a bad option, the acceptance
// run of COMMAND.COM, and finding the manuals with no HELPPATH from any directory. ORVEX_BUILD (set by
// CTest) is the build directory holding the binary.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

struct Result {
    int status = -1;
    std::string out;  // standard output and standard error together
};

std::string orvex_binary() {
    const char* build = std::getenv("ORVEX_BUILD");
    return std::string(build ? build : ".") + "/orvex";
}

// Runs the binary (by default the built one) in `cwd` with `args`; `env` is put before the command
// (NAME=VALUE ..., env -u NAME).
Result run(const std::string& args, const std::string& cwd = "/tmp", const std::string& env = "",
           const std::string& binary = orvex_binary()) {
    Result r;
    std::string command = "cd '" + cwd + "' && " + (env.empty() ? "" : "env " + env + " ") + "'" + binary +
                          "' " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) r.out.append(buffer.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class Binary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(orvex_binary())) << orvex_binary() << " is not built";
    }
};

TEST_F(Binary, HelpVersionAndABadOption) {
    Result help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: orvex"), std::string::npos) << help.out;
    Result version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("orvex ", 0), 0u) << version.out;
    Result bad = run("--headless --keys 'F1 Nokey'");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "orvex: --keys: bad key script token \"Nokey\": no such key\n");
}

// The DOS prompt for a host directory whose every name is a valid 8.3 name (drive C: is the root).
std::string dos_prompt(const std::filesystem::path& dir) {
    std::string prompt = "C:";
    for (const auto& part : dir.relative_path()) {
        prompt += "\\";
        for (char c : part.string()) prompt += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return prompt + ">";
}

TEST_F(Binary, CommandComEchoesHelloAndExits) {
    // In a directory of its own, so that what other programs do in the shared temporary directory
    // has no say in what the program's DOS sees.
    const orvex::test::ScratchDir scratch;
    const std::string prompt = dos_prompt(scratch.path());
    Result r = run("--headless --program COMMAND.COM --keys 'text:ECHO Space text:HELLO Enter text:EXIT Enter' --screen -",
                   scratch.path().string());
    EXPECT_EQ(r.status, 0) << r.out;
    // Console text, then the screen: prompt with the command, HELLO, the next prompt.
    const std::string command = prompt + "ECHO HELLO";
    size_t screen = r.out.find(command + " ");
    ASSERT_NE(screen, std::string::npos) << r.out;
    std::string rows = r.out.substr(screen);
    EXPECT_EQ(rows.substr(0, 81), command + std::string(80 - command.size(), ' ') + "\n");
    EXPECT_EQ(rows.substr(81, 81), "HELLO" + std::string(75, ' ') + "\n");
    EXPECT_NE(rows.find(prompt + "EXIT"), std::string::npos) << rows;
}

}  // namespace

// Headless time is virtual only: the same script over the same manuals gives the same screens, also
// in the middle of the title screen's animation and of page-change effects, however busy the host is.
TEST_F(Binary, HeadlessRunsAreDeterministic) {
    const char* build = std::getenv("ORVEX_BUILD");
    std::string manuals = std::string(build ? build : ".") + "/manuals";
    ASSERT_TRUE(std::filesystem::exists(manuals + "/ORVEX.OX")) << manuals;
    const std::string common = "--headless --drive M=" + manuals + " --env 'HELPPATH=M:\\' ";
    // An empty working directory, so that only the bundled manuals are found.
    const orvex::test::ScratchDir scratch;
    const std::filesystem::path& cwd = scratch.path();
    const char* scripts[] = {
        "--keys 'wait:7'",                          // ends while the title screen animates
        "--keys 'Enter Down Down Enter wait:1 F3 wait:1 + - Esc'",
    };
    for (const char* keys : scripts) {
        Result a = run(common + keys + " --screen - --attrs -", cwd.string());
        Result b = run(common + keys + " --screen - --attrs -", cwd.string());
        EXPECT_EQ(a.status, 3) << keys;
        EXPECT_EQ(a.status, b.status) << keys;
        EXPECT_EQ(a.out, b.out) << keys;
        EXPECT_GT(a.out.size(), 25u * 80u) << keys;
    }
}

// The engine's version as /V prints it, and the same words in --version.
TEST_F(Binary, VersionNamesTheEnginesVersion) {
    Result banner = run("--headless --keys '' /V", "/tmp", "HELPPATH=");
    EXPECT_EQ(banner.status, 1) << banner.out;
    size_t at = banner.out.find("Orvex Display Engine Version ");
    ASSERT_NE(at, std::string::npos) << banner.out;
    std::string line = banner.out.substr(at, banner.out.find_first_of("\r\n", at) - at);
    Result version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find(line + " "), std::string::npos) << version.out << " lacks " << line;
    EXPECT_NE(version.out.find("4.1)"), std::string::npos) << "the about box's short form: " << version.out;
    EXPECT_EQ(run("-h").out, run("--help").out);
}

// With no HELPPATH the program started anywhere opens the manuals: on the first run the bundled ones
// are copied into the user's manual directory, and from then on the user's copies are what it opens.
TEST_F(Binary, ManualsFoundWithoutHelppathFromAnEmptyDirectory) {
    orvex::test::ScratchDir dir;
    std::filesystem::create_directories(dir / "cwd");
    const std::string env = "-u HELPPATH XDG_DATA_HOME=" + dir / "data";
    const std::string user = dir / "data/orvex/manuals";

    Result first = run("--headless --keys 'Enter' --screen -", dir / "cwd", env);
    EXPECT_EQ(first.status, 3) << first.out;
    EXPECT_NE(first.out.find("Orvex Display Engine"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("Main Menu"), std::string::npos) << first.out;
    EXPECT_TRUE(std::filesystem::exists(user + "/ORVEX.OX"));
    EXPECT_TRUE(std::filesystem::exists(user + "/SHELL.OX"));

    // "Save setup" (here with video snow control switched on) writes into the user's copy, never into
    // the bundled manual.
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const char* build_dir = std::getenv("ORVEX_BUILD");
    const std::string bundled = std::string(build_dir ? build_dir : ".") + "/manuals/ORVEX.OX";
    const std::string bundled_before = slurp(bundled), user_before = slurp(user + "/ORVEX.OX");
    Result saved = run("--headless --keys 'Enter F7 Down Enter End Enter wait:2'", dir / "cwd", env);
    EXPECT_EQ(saved.status, 3) << saved.out;
    EXPECT_NE(slurp(user + "/ORVEX.OX"), user_before) << "the setup was not saved into the user's copy";
    EXPECT_EQ(slurp(bundled), bundled_before) << "the bundled manual was written";

    // The user's own manual in their directory is the one that opens, before the bundled ones.
    std::filesystem::remove(user + "/ORVEX.OX");
    std::filesystem::remove(user + "/SHELL.OX");
    std::ofstream(dir / "mine.oxs") << "@name Mine\n@topic title T\n MY OWN TITLE PAGE\n@topic index Index\n"
                                       " {MAIN|main}\n@topic main Main Menu\n Mine\n";
    const char* build = std::getenv("ORVEX_BUILD");
    std::string oxc = std::string(build ? build : ".") + "/tools/oxc";
    ASSERT_EQ(std::system(("'" + oxc + "' -o '" + user + "/MINE.OX' '" + dir / "mine.oxs" + "'").c_str()), 0);
    Result second = run("--headless --keys 'wait:1' --screen -", dir / "cwd", env);
    EXPECT_NE(second.out.find("MY OWN TITLE PAGE"), std::string::npos) << second.out;
    // A bundled manual removed from the user's directory would open from the installation: it is
    // copied in again, so that a save never writes into the installed file.
    EXPECT_EQ(slurp(user + "/ORVEX.OX"), bundled_before);
}

// When the user's copies cannot be made (here the data directory is a file), the installed manuals are
// read from the installation, and a "save setup" into one of them is refused: installed files are
// never written, even where the user may write them (an installation in the user's own tree).
TEST_F(Binary, AnInstalledManualIsNeverSavedInto) {
    orvex::test::ScratchDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir / "prefix/bin");
    fs::create_directories(dir / "prefix/share/orvex/manuals");
    fs::create_directories(dir / "cwd");
    fs::copy_file(orvex_binary(), dir / "prefix/bin/orvex");
    const char* build_dir = std::getenv("ORVEX_BUILD");
    const std::string installed = dir / "prefix/share/orvex/manuals/ORVEX.OX";
    fs::copy_file(std::string(build_dir ? build_dir : ".") + "/manuals/ORVEX.OX", installed);
    std::ofstream(dir / "blocker") << "not a directory";
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = slurp(installed);

    const std::string env = "-u HELPPATH HOME=" + dir / "blocker" + " XDG_DATA_HOME=" + dir / "blocker" +
                            " XDG_DATA_DIRS=" + dir / "none";
    const Result r = run("--headless --keys 'Enter F7 Down Enter End Enter wait:2' --screen -", dir / "cwd", env,
                         dir / "prefix/bin/orvex");
    const std::string& out = r.out;
    EXPECT_EQ(r.status, 3) << out;
    EXPECT_NE(out.find("orvex: "), std::string::npos) << "the failed copy is said: " << out;
    EXPECT_NE(out.find("Orvex Display Engine"), std::string::npos) << out;
    EXPECT_TRUE(slurp(installed) == before) << "the installed manual was written";
}

// Printing on a PC without a printer: the engine's box says "Error with disk or printer"; after the
// run one line names --printer. A run that prints nothing says nothing of it.
TEST_F(Binary, PrintingWithoutAPrinterNamesThePrinterOption) {
    orvex::test::ScratchDir dir;
    const std::string env = "HOME=" + dir / "home" + " XDG_DATA_HOME=" + dir / "data";
    Result printed = run("--headless --keys 'Enter F4 c Esc'", dir.path().string(), env);
    const std::string line = "orvex: the PC has no printer: run with --printer FILE to print into FILE\n";
    size_t at = printed.out.find(line);
    EXPECT_NE(at, std::string::npos) << printed.out;
    EXPECT_EQ(printed.out.find(line, at + 1), std::string::npos) << "one line only";
    Result not_printed = run("--headless --keys 'Enter Esc'", dir.path().string(), env);
    EXPECT_EQ(not_printed.out.find("--printer"), std::string::npos) << not_printed.out;
}

// No manual anywhere: the engine's message, then one line in Linux terms on standard error.
TEST_F(Binary, NoManualAnywhereSaysWhereItLookedAndHowToSetHelppath) {
    orvex::test::ScratchDir dir;
    Result r = run("--headless --keys ''", dir.path().string(), "HELPPATH= PATH=/nonexistent");
    EXPECT_EQ(r.status, 1) << r.out;
    size_t message = r.out.find("Can't find any hypertext database files.");
    size_t hint = r.out.find("orvex: no manual found in " + dir.path().string() + " or on PATH; ");
    ASSERT_NE(message, std::string::npos) << r.out;
    ASSERT_NE(hint, std::string::npos) << r.out;
    EXPECT_LT(message, hint);
    EXPECT_NE(r.out.find("set HELPPATH", hint), std::string::npos) << r.out;
}

// The only manual is one the engine will not use: the engine's message in DOS terms, then a line on
// standard error naming the file and why, before the hint or on its own.
TEST_F(Binary, AManualRefusedIsNamedWithItsReason) {
    orvex::test::ScratchDir dir;
    std::filesystem::create_directories(dir / "cwd");
    std::filesystem::create_directories(dir / "m");
    std::ofstream(dir / "small.oxs") << "@name Small\n@topic title T\n x\n@topic index I\n x\n"
                                        "@topic main Main Menu\n {Last|last}\n@topic last Last\n the last line\n";
    const char* build = std::getenv("ORVEX_BUILD");
    const std::string oxc = std::string(build ? build : ".") + "/tools/oxc";
    ASSERT_EQ(std::system(("'" + oxc + "' -o '" + dir / "SMALL.OX" + "' '" + dir / "small.oxs" + "'").c_str()), 0);
    std::ifstream in(dir / "SMALL.OX", std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), {});
    const std::string env = "HELPPATH=" + dir / "m" + " PATH=/nonexistent";

    // The last page cut short by its closing byte: the search takes it, its page cannot be read.
    std::ofstream(dir / "m/CUT.OX", std::ios::binary) << good.substr(0, good.size() - 1);
    Result cut = run("--headless --keys 'Enter Enter x'", dir / "cwd", env);
    EXPECT_EQ(cut.status, 1) << cut.out;
    const std::string named = "orvex: " + dir / "m/CUT.OX" + " cannot be used: ";
    const size_t at = cut.out.find(named);
    ASSERT_NE(at, std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("topic 3", at), std::string::npos) << cut.out;
    EXPECT_EQ(cut.out.find(named, at + 1), std::string::npos) << "named once";
    std::filesystem::remove(dir / "m/CUT.OX");

    // A header the search does not take (a damaged format byte): the file is named before the hint.
    std::string other = good;
    other[other.find('\x1A') + 1] = 'A';
    std::ofstream(dir / "m/NOTOX.OX", std::ios::binary) << other;
    Result none = run("--headless --keys ''", dir / "cwd", env);
    EXPECT_EQ(none.status, 1) << none.out;
    const size_t line = none.out.find("orvex: " + dir / "m/NOTOX.OX" + " was passed over: it is not an Orvex manual");
    const size_t hint = none.out.find("orvex: no manual found");
    ASSERT_NE(line, std::string::npos) << none.out;
    EXPECT_LT(line, hint);
}

// HELPPATH with relative directories, several of them: each is found from where orvex was started.
TEST_F(Binary, ARelativeHelppathOfSeveralDirectoriesIsFound) {
    orvex::test::ScratchDir dir;
    for (const char* d : {"cwd", "one", "two"}) std::filesystem::create_directories(dir / d);
    std::ofstream(dir / "two.oxs") << "@name Second\n@topic title T\n x\n@topic index I\n x\n"
                                      "@topic main Main Menu\n THE SECOND MANUAL\n";
    const char* build = std::getenv("ORVEX_BUILD");
    const std::string oxc = std::string(build ? build : ".") + "/tools/oxc";
    ASSERT_EQ(std::system(("'" + oxc + "' -o '" + dir / "two/TWO.OX" + "' '" + dir / "two.oxs" + "'").c_str()), 0);
    Result r = run("--headless --keys 'Enter' --screen -", dir / "cwd", "HELPPATH=../one:../two PATH=/nonexistent");
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("THE SECOND MANUAL"), std::string::npos) << r.out;
}

// The picture of the title screen in docs/manual-format.md is what the engine draws over a title page
// whose every cell is '.', at one of the moments of its animation.
TEST_F(Binary, TitleScreenPictureOfTheManualFormatIsWhatTheEngineDraws) {
    orvex::test::ScratchDir dir;
    std::string source = "@name Layout\n@topic title Title\n";
    for (int row = 0; row < 25; ++row) source += std::string(78, '.') + "\n";
    source += "@topic index Index\n {MAIN|main}\n@topic main Main Menu\n x\n";
    std::ofstream(dir / "layout.oxs") << source;
    const char* build = std::getenv("ORVEX_BUILD");
    std::string oxc = std::string(build ? build : ".") + "/tools/oxc";
    ASSERT_EQ(std::system(("'" + oxc + "' -o '" + dir / "LAYOUT.OX" + "' '" + dir / "layout.oxs" + "'").c_str()), 0);

    std::ifstream doc(std::string(ORVEX_SOURCE_DIR) + "/docs/manual-format.md");
    std::string line, picture;
    bool inside = false;
    while (std::getline(doc, line)) {
        if (!inside && line.rfind("14 ....", 0) == 0) inside = true;
        if (inside && line.rfind("```", 0) == 0) break;
        if (inside) picture += line.substr(3) + "\n";
    }
    ASSERT_FALSE(picture.empty()) << "no title screen picture in docs/manual-format.md";

    // Rows 14 to 24 of the screen, blanks at the ends of rows dropped as in the document.
    auto rows_14_to_24 = [](const std::string& dump) {
        std::string out;
        for (size_t start = 0, row = 0; start < dump.size(); ++row) {
            size_t end = dump.find('\n', start);
            if (end == std::string::npos) end = dump.size();
            std::string text = dump.substr(start, end - start);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (row >= 14 && row <= 24) out += text + "\n";
            start = end + 1;
        }
        return out;
    };
    // A cycle of three frames takes about 270 ms, five timer ticks: one of the first six ticks shows
    // the frame of the picture.
    std::string seen;
    for (int ticks = 1; ticks <= 6; ++ticks) {
        Result r = run("--headless --keys 'wait:" + std::to_string(ticks) + "' --screen -", dir.path().string(), "HELPPATH=");
        ASSERT_EQ(r.status, 3) << r.out;
        std::string screen = rows_14_to_24(r.out);
        if (screen == picture) return;
        seen += screen + "\n";
    }
    ADD_FAILURE() << "the document's picture:\n" << picture << "\nwhat the engine drew:\n" << seen;
}

// Where a hilite and a link meet, as docs/manual-format.md tells authors: the hilite's colour when the
// page is drawn, the cursor's over the whole link under the menu cursor, and the link's over the
// whole link once the cursor has been on it and moved on.
TEST_F(Binary, HiliteInsideALinkAsTheManualFormatTellsIt) {
    orvex::test::ScratchDir dir;
    std::ofstream(dir / "c.oxs") << "@name Colours\n"
                                    "@colour text=1Fh inverse=70h link=1Eh cursor=70h border=17h hilite1=1Bh hilite2=1Ah\n"
                                    "@topic title Title\n@topic index Index\n {MAIN|main}\n@topic main Main Menu\n"
                                    " {First|main}\n {Second {*inner*} link|main}\n";
    const char* build = std::getenv("ORVEX_BUILD");
    std::string oxc = std::string(build ? build : ".") + "/tools/oxc";
    ASSERT_EQ(std::system(("'" + oxc + "' -o '" + dir / "C.OX" + "' '" + dir / "c.oxs" + "'").c_str()), 0);
    // Row 4 of the screen holds " {Second ...}".
    auto row4 = [&](const std::string& keys) {
        Result r = run("--headless --keys '" + keys + "' --attrs -", dir.path().string(), "HELPPATH=");
        size_t start = 0;
        for (int row = 0; row < 4; ++row) start = r.out.find('\n', start) + 1;
        return r.out.substr(start, 2 * 20);
    };
    const std::string text = "1F", link = "1E", cursor = "70", hilite = "1B";
    auto cells = [](const std::string& attr, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += attr;
        return s;
    };
    // Columns 0 to 19: the frame; the link's cell before its text and "Second " (8); "inner" (5);
    // " link" (5); text.
    EXPECT_EQ(row4("Enter"), text + cells(link, 8) + cells(hilite, 5) + cells(link, 5) + text);
    EXPECT_EQ(row4("Enter Down"), text + cells(cursor, 18) + text);
    EXPECT_EQ(row4("Enter Down Up"), text + cells(link, 18) + text);
}
