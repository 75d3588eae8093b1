// The fixture manual of the viewer's whole-screen tests and a viewer run over it: the topics, the
// stored screens in golden/ (ORVEX_UPDATE_GOLDEN=1 rewrites them) and what a run leaves behind.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "viewer_fixture.h"
#include "viewer_start.h"

namespace orvex::viewer {
namespace {

using test::ViewerRun;
using test::ViewerStart;

inline std::string lines_of(const std::string& prefix, int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += " " + prefix + " " + std::to_string(i) + "\n";
    return s;
}

// Topics: 3 exact (21 lines), 4 onemore (22), 5 nolinks (30), 6 links, 7 columns, 8 long, 9 backpage,
// 10 full and 11 full2 (21 lines of 78 letters, the first a link to c1), 12-20 the chain c1-c9, the
// last topic.
inline std::string fixture_source(const std::string& header = "") {
    std::string s =
        "@name Viewer Test\n" + header +
        "@topic title Title\n Title page\n"
        "@topic index Index\n {EXACT|exact}\n"
        "@topic main Main Menu\n"
        " {Exact page|exact}\n"
        " {One more|onemore}\n"
        " {No links|nolinks}\n"
        " {Links|links}\n"
        " {Columns|columns}\n"
        " {Myself|main}\n"
        " {Long lines|long}\n"
        " {Chain|c1}\n"
        " {Full|full}\n"
        "@topic exact Exact\n" + lines_of("exact", 0, 20) +
        "@topic onemore One more\n" + lines_of("more", 0, 21) +
        "@topic nolinks No links\n" + lines_of("plain", 0, 29) +
        "@topic links Links\n"
        "          {X|main}\n"
        "      {L|main}       {R|main}\n"
        "          {Y|main}\n" + lines_of("filler", 3, 22) +
        " {Far|backpage}\n" + lines_of("after", 24, 25) +
        "@topic columns Columns\n"
        "@column-search\n"
        " {A|main}                            {B|main}\n"
        "     {C|main}\n"
        " {D|main}\n"
        "                                        {E|main}\n"
        "                                                  {F|main}\n"
        "@topic long Long\n" + std::string(78, 'L') + "\n" + lines_of("long", 1, 20) + std::string(78, 'M') + "\n" +
        lines_of("long", 22, 25) +
        "@topic backpage Back page\n {Go back|back}\n";
    for (const char* full : {"full", "full2"}) {
        s += "@topic " + std::string(full) + " Full\n{" + std::string(64, 'a') + "|c1}" + std::string(14, 'a') + "\n";
        for (int i = 1; i < 21; ++i) s += std::string(78, char('a' + i)) + "\n";
    }
    for (int i = 1; i <= 9; ++i)
        s += "@topic c" + std::to_string(i) + " Chain " + std::to_string(i) + "\n {Next|c" + std::to_string(i < 9 ? i + 1 : 1) + "}\n";
    return s;
}

[[maybe_unused]] constexpr int kExact = 3, kOneMore = 4, kNoLinks = 5, kLinks = 6, kColumns = 7, kLong = 8, kBackPage = 9, kFull = 10;
constexpr int kChain1 = 12, kLastTopic = 20;

inline std::vector<uint8_t> fixture_bytes(const std::string& header = "") {
    std::vector<uint8_t> b = test::compile(fixture_source(header));
    // The long page's two 78-character lines become 90 characters (a run the compiler would refuse).
    int patched = 0;
    for (size_t i = 0; i + 2 < b.size(); ++i)
        if (b[i] == 0x01 && b[i + 1] == 78 && (b[i + 2] == 'L' || b[i + 2] == 'M')) b[i + 1] = 90, ++patched;
    EXPECT_EQ(patched, 2);
    return b;
}

inline std::string golden_path(const std::string& name) {
    return std::string(std::getenv("ORVEX_SOURCE") ? std::getenv("ORVEX_SOURCE") : "/work/main") +
           "/tests/engine_viewer/golden/" + name + ".txt";
}

inline std::string joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += r + "\n";
    return s;
}

inline void expect_golden(const std::vector<std::string>& rows, const std::string& name) {
    const std::string path = golden_path(name);
    if (std::getenv("ORVEX_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << joined(rows);
        return;
    }
    EXPECT_EQ(joined(rows), test::read_file(path)) << "golden " << name;
}

// What a run leaves behind for the test: the loop's result and the viewer's state at the end.
struct Outcome {
    int16_t result = 99;
    ViewerGlobals viewer;
};

struct Viewer : ViewerRun {
    Outcome o;
    ViewerStart start;
    explicit Viewer(std::vector<std::string> options = {"--no-mouse"}, const std::string& header = "") {
        extra_options = std::move(options);
        put_manual(fixture_bytes(header));
    }
    // Runs the viewer with the keys; when the script runs out the state of that moment is kept.
    int keys(const std::string& k) {
        return run(k, [this](orvex::Engine& e) {
            struct Keep {
                orvex::Engine& e;
                Outcome& o;
                ~Keep() { o.viewer = e.g.viewer; }
            } keep{e, o};
            o.result = test::start_viewer(e, start);
        });
    }
    bool row_has(int r, const std::string& text) const { return screen.at(r).find(text) != std::string::npos; }
};

const std::string kUpperMark = " More ↑ ";
const std::string kLowerMark = " More ↓ ";
const std::string kMarkErased = "════════";

}  // namespace
}  // namespace orvex::viewer
