// The viewer end to end on a fixture manual (viewer_screen_fixture.h): the page-change effects, the
// mouse, and every topic of the bundled manuals loading.
#include <gtest/gtest.h>

#include <filesystem>

#include "viewer_screen_fixture.h"

namespace orvex::viewer {
namespace {

struct EffectLog {
    std::vector<std::string> kinds;
    bool probe = false;
    int probes = 0;
    void watch(ViewerRun& run) {
        run.on_input_point = [this](pc::Machine& m) {
            const auto cell = [&](int row, int col) -> uint8_t {
                return m.memory().read8(pc::linear(0xB800, uint16_t((row * 80 + col) * 2)));
            };
            if (cell(2, 4) == 0xDA || cell(3, 24) == 0xDA || cell(3, 19) == 0xDA) {
                armed_ = probe;
                return;
            }
            if (armed_ && window_blank(cell)) {
                armed_ = false;
                ++probes;
                for (int row = 4; row <= 23; ++row)
                    for (int col = 1; col <= 78; ++col)
                        m.memory().write8(pc::linear(0xB800, uint16_t((row * 80 + col) * 2)), uint8_t('a' + (row - 3)));
                return;
            }
            int blank = 0, letters = 0;
            bool column_blank[80];
            for (int col = 1; col <= 78; ++col) {
                column_blank[col] = true;
                for (int row = 4; row <= 23; ++row) {
                    const uint8_t ch = cell(row, col);
                    const bool b = ch == ' ';
                    blank += b;
                    letters += ch == 'a' + (row - 3);
                    if (!b) column_blank[col] = false;
                }
            }
            // A few matching letters are page text of another page, not the full page being replaced.
            if (blank == 0 || letters < 78) return;
            // An end of the window counts as swept when one of its two outer columns is wholly blank:
            // a probe written after the sweep's first column gives that column back its letters.
            const bool left_end = column_blank[1] || column_blank[2];
            const bool right_end = column_blank[77] || column_blank[78];
            const std::string kind = left_end && !right_end   ? "left-to-right"
                                     : right_end && !left_end ? "right-to-left"
                                                              : "zoom";
            if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
        };
    }

private:
    bool armed_ = false;
    template <typename Cell>
    static bool window_blank(const Cell& cell) {
        for (int row = 3; row <= 23; ++row)
            for (int col = 1; col <= 78; ++col)
                if (cell(row, col) != ' ') return false;
        return cell(0, 0) == 0xD5 && cell(24, 79) == 0xBE;  // in a whole frame
    }
};

using Kinds = std::vector<std::string>;

TEST(ViewerEffects, SweepsForPagingAndTheirMirrorsOnGoBack) {
    Viewer plus;
    EffectLog log;
    log.watch(plus);
    plus.start.topic = kFull;
    plus.keys("+ Esc");
    EXPECT_EQ(log.kinds, (Kinds{"right-to-left", "left-to-right"}));

    Viewer minus;
    EffectLog mlog;
    mlog.watch(minus);
    minus.start.topic = kFull + 1;
    minus.keys("- Esc");
    EXPECT_EQ(mlog.kinds, (Kinds{"left-to-right", "right-to-left"}));
}

// What the user sees: a link zooms; a menu's box gives way to the blank window in its frame and then
// the page, with no effect to be seen; F2 clears. The probe shows the right-to-left sweep that runs
// over the blank window when a menu hands the page back through the history.
TEST(ViewerEffects, LinksZoomMenusComeBackWithASweepAndF2Clears) {
    struct Case {
        const char* keys;
        Kinds seen;
        Kinds probed;
    };
    const std::vector<Case> cases = {
        {"Enter", {"zoom"}, {"zoom"}},
        {"F1 Esc", {}, {"right-to-left"}},
        {"F1 x x x x", {}, {"right-to-left"}},  // the four instruction screens, then the page
        {"F7 Esc", {}, {"right-to-left"}},
        {"F6 x", {}, {"right-to-left"}},  // one manual: the notice, then the page
        {"F2", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        for (const bool probe : {false, true}) {
            Viewer v;
            EffectLog log;
            log.probe = probe;
            log.watch(v);
            v.start.topic = kFull;
            v.keys(c.keys);
            EXPECT_EQ(log.kinds, probe ? c.probed : c.seen) << (probe ? "probed" : "seen");
            EXPECT_EQ(log.probes, probe && !c.probed.empty() && c.probed != c.seen ? 1 : 0);
            EXPECT_NE(v.screen[1].find(c.keys[1] == '2' ? "Main Menu" : c.keys[0] == 'E' ? "Chain 1" : "Full"),
                      std::string::npos);
        }
    }
}

TEST(ViewerEffects, DisablePagingZoomOnlyClears) {
    Viewer v({"--no-mouse"}, "@options no-zoom\n");
    EffectLog log;
    // The function menu's way back only clears too: no effect runs over the blank window, so no input
    // point ever finds it blank for the probe.
    log.probe = true;
    log.watch(v);
    v.start.topic = kFull;
    v.keys("+ Esc Enter Esc F1 Esc");
    EXPECT_EQ(log.kinds, Kinds{});
    EXPECT_EQ(log.probes, 0);
    EXPECT_EQ(v.o.viewer.history_depth, 1);
    EXPECT_NE(v.screen[1].find("Full"), std::string::npos);
}

namespace fs = std::filesystem;

TEST(ViewerMouse, ClicksFollowLinksPageScrollAndGoBack) {
    struct Case {
        const char* keys;
        const char* title;
        int first_line;
        int depth;
    };
    const std::vector<Case> cases = {
        {"move:3,6 click:3,6", "Links", 0, 2},           // the Links entry of the Main Menu
        {"click:3,7", "Columns", 0, 2},                  // a click with no move before it: that link
        {"click:79,10", "Exact", 0, 2},                  // the right side: next page
        {"click:0,10", "Index", 0, 1},                   // the left side on the Main Menu: the index
        {"Down Down Enter wait:4 click:40,24", "No links", 1, 2},          // the bottom frame line: one line
        {"Down Down Enter wait:4 click:40,24 click:40,2", "No links", 0, 2},  // the line above the text: up
        {"Down Down Enter wait:4 move:40,24 press:left wait:12 release", "No links", 9, 2},  // held: it repeats
        {"Down Down Enter wait:4 rclick:40,10", "Main Menu", 0, 1},         // the right button goes back
    };
    for (const Case& c : cases) {
        Viewer v(std::vector<std::string>{});
        v.keys(c.keys);
        SCOPED_TRACE(c.keys);
        EXPECT_NE(v.screen[1].find(c.title), std::string::npos) << v.screen[1];
        EXPECT_EQ(v.o.viewer.view.first_line, c.first_line);
        EXPECT_EQ(v.o.viewer.history_depth, c.depth);
    }
}

TEST(ViewerPages, TheBundledManualsLoadEveryTopic) {
    const std::string source_dir = std::getenv("ORVEX_SOURCE") ? std::getenv("ORVEX_SOURCE") : "/work/main";
    int manuals = 0;
    for (const auto& f : fs::directory_iterator(fs::path(source_dir) / "manuals")) {
        if (f.path().extension() != ".oxs") continue;
        ++manuals;
        ViewerRun r;
        r.put_source(test::read_file(f.path()));
        r.run("", [&](Engine& e) {
            const uint16_t topics = e.g.database.db.topic_count;
            EXPECT_GE(topics, 3) << f.path();
            for (uint16_t t = 0; t < topics; ++t) EXPECT_EQ(database::load_page(e, int16_t(t)), 1) << f.path() << " topic " << t;
        });
        EXPECT_EQ(r.status, 0) << f.path() << r.err;
    }
    EXPECT_GE(manuals, 1);
}


}  // namespace
}  // namespace orvex::viewer
