// The built orvex binary, run as a user runs it: --help, --version, a bad option, and the acceptance
// run of COMMAND.COM. ORVEX_BUILD (set by CTest) is the build directory holding the binary.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Result {
    int status = -1;
    std::string out;  // standard output and standard error together
};

std::string orvex_binary() {
    const char* build = std::getenv("ORVEX_BUILD");
    return std::string(build ? build : ".") + "/orvex";
}

Result run(const std::string& args, const std::string& cwd = "/tmp") {
    Result r;
    std::string command = "cd '" + cwd + "' && '" + orvex_binary() + "' " + args + " 2>&1";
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

TEST_F(Binary, CommandComEchoesHelloAndExits) {
    Result r = run("--headless --program COMMAND.COM --keys 'text:ECHO Space text:HELLO Enter text:EXIT Enter' --screen -");
    EXPECT_EQ(r.status, 0) << r.out;
    // Console text, then the screen: prompt with the command, HELLO, the next prompt.
    size_t screen = r.out.find("C:\\TMP>ECHO HELLO ");
    ASSERT_NE(screen, std::string::npos) << r.out;
    std::string rows = r.out.substr(screen);
    EXPECT_EQ(rows.substr(0, 81), "C:\\TMP>ECHO HELLO" + std::string(63, ' ') + "\n");
    EXPECT_EQ(rows.substr(81, 81), "HELLO" + std::string(75, ' ') + "\n");
    EXPECT_NE(rows.find("C:\\TMP>EXIT"), std::string::npos) << rows;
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
    const std::filesystem::path cwd =
        std::filesystem::temp_directory_path() / ("orvex-determinism-" + std::to_string(::getpid()));
    std::filesystem::create_directories(cwd);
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
    std::filesystem::remove_all(cwd);
}
