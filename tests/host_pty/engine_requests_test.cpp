// `orvex --request` against a real engine: orvex /X runs headless with the bundled manuals, the Linux
// shell inside it runs one request, and what the client says and what the PC's screen shows are
// compared. A request the engine can show pops up at once (the key script is then spent inside the
// pop-up, exit status 3); one it cannot is an error with a message and exit status 1, and nothing
// pops up.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

struct RequestRun {
    int status = -1;
    std::string screen;
};

// Runs `orvex --headless ... /X=ASK` in `dir`, where ASK is a shell script that runs `request`
// (the arguments after --request) and echoes its exit status as "status=N".
RequestRun run_request(const orvex::test::ScratchDir& dir, const std::string& request, bool lookup_all = false) {
    const std::string orvex = std::string(ORVEX_BUILD_DIR) + "/orvex";
    {
        std::ofstream script(dir / "ask");
        script << "#!/bin/sh\n" << orvex << " --request " << request << "\necho status=$?\n";
    }
    std::filesystem::permissions(dir / "ask", std::filesystem::perms::owner_all);
    const std::string screen = dir / "screen.txt";
    const std::string command = "cd '" + dir.path().string() + "' && XDG_RUNTIME_DIR='" + dir.path().string() +
                                "' HOME='" + dir.path().string() + "' SHELL=/bin/sh PATH='" + dir.path().string() +
                                ":/usr/bin:/bin' " + orvex + " --headless --drive M=" + ORVEX_BUILD_DIR +
                                "/manuals --env 'HELPPATH=M:\\' " + (lookup_all ? "--lookup-all " : "") +
                                "--screen '" + screen + "' /X=ASK >/dev/null 2>&1";
    RequestRun r;
    const int st = std::system(command.c_str());
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream in(screen);
    r.screen.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

TEST(EngineRequests, APageThatCanBeShownPopsUpAndOneThatCannotIsAnError) {
    struct Case {
        std::string request;
        bool shown;
        std::string on_screen;  // the page's text when shown, the client's message when not
    };
    const Case cases[] = {
        {"topic Esc", true, "Going back"},
        {"manual 'Shell Commands' --topic tar", true, "make and unpack archives"},
        {"manual shell --topic tar", true, "make and unpack archives"},
        {"manual SHELL.OX --topic tar --window 1", true, "make and unpack archives"},
        {"number 2", true, "Main Menu"},
        {"topic nosuchtopic", false, "orvex: no topic \"nosuchtopic\" in the manual's index"},
        {"number 9999", false, "orvex: topic number 9999 is not a topic of the manual"},
        {"number 0", false, "orvex: topic number 0 is not a topic of the manual"},
        {"manual NOPE", false, "orvex: no manual is named \"NOPE\""},
        {"manual SHELL --topic nosuchtopic", false, "orvex: no topic \"nosuchtopic\""},
    };
    orvex::test::ScratchDir dir;
    for (const Case& c : cases) {
        RequestRun r = run_request(dir, c.request);
        EXPECT_NE(r.screen.find(c.on_screen), std::string::npos) << c.request << "\n" << r.screen;
        if (c.shown) {
            EXPECT_EQ(r.status, 3) << c.request << ": the key script ends inside the pop-up\n" << r.screen;
        } else {
            EXPECT_EQ(r.status, 1) << c.request << "\n" << r.screen;
            EXPECT_NE(r.screen.find("status=1"), std::string::npos) << c.request << "\n" << r.screen;
            EXPECT_NE(r.screen.find("removed from RAM"), std::string::npos) << c.request << "\n" << r.screen;
        }
    }
}

}  // namespace
