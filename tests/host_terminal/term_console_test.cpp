// DOS console output as terminal text, the model that tells when the screen is taken over, and the
// interactive clock's plan for a wait.
#include "host/term_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/term_clock.h"

namespace {

constexpr int kRows = 25;

std::string text_of(const std::string& console) {
    host::ConsoleText text;
    std::string out;
    for (char c : console) text.put(uint8_t(c), out);
    return out;
}

TEST(TermConsole, TextAsTheTeletypeWritesIt) {
    EXPECT_EQ(text_of("C:\\>\r\n"), "C:\\>\r\n");
    EXPECT_EQ(text_of("ab\b\b\b"), "ab\b\b");    // no backspace past the first column
    EXPECT_EQ(text_of("a\x07" "b"), "ab");       // the bell is the BIOS's to report
    EXPECT_EQ(text_of(std::string("\x01\xC9\x00", 3)), "\u263A\u2554 ");
    // The 80th character moves to the next line at once, so DOS's own CR LF makes an empty line.
    std::string full(80, 'x');
    EXPECT_EQ(text_of(full + "\r\n"), full + "\r\n\r\n");
}

struct Screen {
    std::vector<uint8_t> cells = std::vector<uint8_t>(size_t(kRows) * 80 * 2, 0);
    void put(int row, int column, char c) { cells[size_t(row * 80 + column) * 2] = uint8_t(c); }
};

TEST(TermConsole, ModelFollowsConsoleOutputAndSeesDirectWrites) {
    Screen screen;
    host::ConsoleModel model;
    model.reset(screen.cells.data(), kRows, 0, 0);
    for (char c : std::string("HI\r\n")) model.put(uint8_t(c));
    screen.put(0, 0, 'H');
    screen.put(0, 1, 'I');
    EXPECT_TRUE(model.matches(screen.cells.data(), kRows, 1, 0));
    EXPECT_FALSE(model.matches(screen.cells.data(), kRows, 1, 5));  // the cursor moved by itself
    screen.put(10, 10, '#');
    EXPECT_FALSE(model.matches(screen.cells.data(), kRows, 1, 0));  // drawn directly
}

TEST(TermConsole, ModelOfAScreenThatChangedItsRowCount) {
    // The model was made at 25 rows; the terminal then grew the screen to 50 or shrank it to 25 again.
    constexpr int kTall = 50;
    std::vector<uint8_t> tall(size_t(kTall) * 80 * 2, 0);
    tall[0] = 'A';
    host::ConsoleModel model;
    model.reset(tall.data(), kRows, 1, 0);
    EXPECT_TRUE(model.matches(tall.data(), kTall, 1, 0));  // the rows that came into view untouched
    tall[size_t(40 * 80) * 2] = '#';  // drawn on after the resize, then the saved 25 rows put back
    EXPECT_TRUE(model.matches(tall.data(), kTall, 1, 0));
    tall[size_t(5 * 80) * 2] = ' ';  // a program cleared the taller screen
    EXPECT_FALSE(model.matches(tall.data(), kTall, 1, 0));
    tall[size_t(5 * 80) * 2] = 0;

    host::ConsoleModel tall_model;
    tall[size_t(40 * 80) * 2] = 'Z';
    tall_model.reset(tall.data(), kTall, 1, 0);
    EXPECT_TRUE(tall_model.matches(tall.data(), kRows, 1, 0));  // rows out of view are not compared
    tall[2] = 'B';  // the second cell's character
    EXPECT_FALSE(tall_model.matches(tall.data(), kRows, 1, 0));
}

TEST(TermConsole, ModelScrollsAtTheBottomWithBlanks) {
    Screen screen;
    screen.put(0, 0, 'A');
    host::ConsoleModel model;
    model.reset(screen.cells.data(), kRows, kRows - 1, 0);
    for (char c : std::string("Z\r\n")) model.put(uint8_t(c));
    // After the scroll: row 0 holds what row 1 held (a NUL), the last row the BIOS's blanks.
    Screen expected;
    expected.put(kRows - 2, 0, 'Z');
    for (int c = 0; c < 80; ++c) expected.put(kRows - 1, c, ' ');
    EXPECT_TRUE(model.matches(expected.cells.data(), kRows, kRows - 1, 0));
}

TEST(TermClock, PacedWaitPlans) {
    const uint64_t ms = 1'000'000;
    host::RealClock clock(1000 * ms);  // virtual 0 is real 1000 ms
    clock.pace(0, 1000 * ms);
    ASSERT_TRUE(clock.paced());
    struct Case {
        uint64_t now, deadline, real;
        bool sleep;
        uint64_t until, result;
    };
    const Case cases[] = {
        // In step or behind: no sleep.
        {5 * ms, 5 * ms, 1010 * ms, false, 0, 5 * ms},
        {5 * ms, 8 * ms, 1010 * ms, false, 0, 8 * ms},
        // Ahead of real time while keeping step: up to kPacedLead ahead, then a sleep until in step.
        {host::kPacedLead, host::kPacedLead, 1010 * ms, false, 0, host::kPacedLead},
        {host::kPacedLead + 20 * ms, host::kPacedLead + 20 * ms, 1010 * ms, true, 1000 * ms + host::kPacedLead + 20 * ms,
         host::kPacedLead + 20 * ms},
        // Waiting for the next event: sleep until it is due.
        {10 * ms, 65 * ms, 1010 * ms, true, 1065 * ms, 65 * ms},
    };
    for (const Case& c : cases) {
        host::WaitPlan p = host::plan_wait(clock, c.now, c.deadline, c.real);
        EXPECT_EQ(p.sleep, c.sleep) << c.now << " " << c.deadline;
        if (c.sleep) {
            EXPECT_EQ(p.sleep_until_real, c.until);
        }
        EXPECT_EQ(p.result, c.result);
    }
    // A key reaches a machine that ran 80 ms ahead: its answer is due at once, and later pictures keep
    // their spacing from there. One in step or behind is left as it is.
    host::RealClock ahead(1000 * ms);
    ahead.pace(0, 1000 * ms);
    ahead.answer(100 * ms, 1020 * ms);
    EXPECT_EQ(ahead.real_at(100 * ms), 1020 * ms);
    EXPECT_EQ(ahead.real_at(117 * ms), 1037 * ms);
    ahead.answer(110 * ms, 1040 * ms);  // behind by 7 ms: unchanged
    EXPECT_EQ(ahead.real_at(110 * ms), 1030 * ms);
    host::RealClock free_clock(1000 * ms);
    free_clock.answer(50 * ms, 1000 * ms);  // a free clock is not paced: unchanged
    EXPECT_FALSE(free_clock.paced());
    EXPECT_EQ(free_clock.real_at(host::kFreeRun + 50 * ms), 1050 * ms);
    // Input that ends a sleep early is delivered at the real time it came, within [now, deadline].
    EXPECT_EQ(host::woken_at(clock, 10 * ms, 65 * ms, 1030 * ms), 30 * ms);
    EXPECT_EQ(host::woken_at(clock, 10 * ms, 65 * ms, 1005 * ms), 10 * ms);
    EXPECT_EQ(host::woken_at(clock, 10 * ms, 65 * ms, 1090 * ms), 65 * ms);
}

// The life of the clock through a start-up, a timed delay between two pictures, a key that ends a
// halt and the page drawn in answer to it.
TEST(TermClock, RunsFreeUntilSomethingShowsAndKeepsPaceThen) {
    const uint64_t ms = 1'000'000;
    host::RealClock clock(1000 * ms);
    EXPECT_FALSE(clock.paced());
    // Start-up: 13 ms of virtual time done in 4 ms of real time needs no sleep...
    EXPECT_FALSE(host::plan_wait(clock, 13 * ms, 13 * ms, 1004 * ms).sleep);
    // ...nor does waiting for a timer tick within the free lead; beyond it the machine sleeps.
    EXPECT_FALSE(host::plan_wait(clock, 13 * ms, 55 * ms, 1004 * ms).sleep);
    host::WaitPlan far = host::plan_wait(clock, 13 * ms, host::kFreeRun + 50 * ms, 1004 * ms);
    EXPECT_TRUE(far.sleep);
    EXPECT_EQ(far.sleep_until_real, 1050 * ms);
    // The first picture is shown at once and the clock keeps step from there: a 750 ms delay that the
    // machine runs through in 20 ms of real time waits for real time before the next picture.
    clock.pace(13 * ms, 1004 * ms);
    EXPECT_TRUE(clock.paced());
    host::WaitPlan next = host::plan_wait(clock, 763 * ms, 763 * ms, 1024 * ms);
    EXPECT_TRUE(next.sleep);
    EXPECT_EQ(next.sleep_until_real, 1754 * ms);
    EXPECT_EQ(host::plan_wait(clock, 763 * ms, 800 * ms, 1024 * ms).sleep_until_real, 1791 * ms);
    // Pacing again changes nothing.
    clock.pace(763 * ms, 1760 * ms);
    EXPECT_EQ(clock.real_at(763 * ms), 1754 * ms);
    // A key ends a halt at virtual 2000 ms, real 3000 ms: the page drawn in answer costs 3 ms of
    // virtual time and is shown without waiting for them.
    clock.release(2000 * ms, 3000 * ms);
    EXPECT_FALSE(clock.paced());
    EXPECT_FALSE(host::plan_wait(clock, 2003 * ms, 2003 * ms, 3000 * ms + 200'000).sleep);
    // Keys arriving while the free machine is ahead are delivered at its own time, not before.
    EXPECT_EQ(host::woken_at(clock, 2003 * ms, 2055 * ms, 3001 * ms), 2003 * ms);
    clock.pace(2003 * ms, 3000 * ms + 200'000);
    EXPECT_EQ(clock.real_at(2004 * ms), 3001 * ms + 200'000);
}

TEST(TermClock, LagBeyondTheLimitIsForgivenWhenPaced) {
    const uint64_t ms = 1'000'000;
    host::RealClock clock(0);
    clock.forgive_lag(100 * ms, 5000 * ms);  // free: the clock is set at the next visible moment
    EXPECT_EQ(clock.virtual_at(5000 * ms), 5000 * ms);
    clock.pace(0, 0);
    clock.forgive_lag(100 * ms, 150 * ms);  // 50 ms behind: kept
    EXPECT_EQ(clock.virtual_at(150 * ms), 150 * ms);
    clock.forgive_lag(100 * ms, 5000 * ms);  // stopped for seconds: only kMaxLag remains
    EXPECT_EQ(clock.virtual_at(5000 * ms), 100 * ms + host::kMaxLag);
}

// After an idle sleep the ticks that fell due are delivered up to the real time of waking, never
// before the machine's own time.
TEST(TermClock, CatchUpAfterAnIdleSleep) {
    const uint64_t ms = 1'000'000;
    host::RealClock clock(0);
    clock.pace(0, 0);
    EXPECT_EQ(host::catch_up_to(clock, 55 * ms, 3000 * ms), 3000 * ms);
    EXPECT_EQ(host::catch_up_to(clock, 55 * ms, 40 * ms), 55 * ms);
}

}  // namespace
