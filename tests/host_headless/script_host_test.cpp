// Delivery of the key script at input points, on a bare machine with a minimal keyboard BIOS of the
// test's own (int 09h stores make codes in the BIOS buffer) and the mouse driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "host/key_script.h"
#include "host/script_host.h"
#include "host/term_clock.h"
#include "pc/bda.h"
#include "pc/machine.h"
#include "pc/mouse/driver.h"

namespace host {
namespace {

constexpr pc::FarAddress kInt09{0xF000, 0x0009}, kInt08{0xF000, 0x0008}, kMouseRoutine{0x2000, 0};
constexpr uint16_t kBufferStart = 0x1E, kBufferEnd = 0x3E;

struct Fixture : ::testing::Test {
    pc::Machine m;
    std::ostringstream console;
    std::unique_ptr<ScriptHost> host;
    std::vector<uint8_t> keys;          // what the "program" read, in order
    std::vector<uint64_t> key_times;    // when
    std::vector<pc::Cpu> mouse_events;  // the driver's calls of the user routine
    std::vector<uint64_t> input_points_at_event;
    uint64_t input_points = 0;

    void SetUp() override {
        pc::BiosData& bda = pc::BiosData::at(m.memory());
        bda.kb_head = bda.kb_tail = kBufferStart;
        bda.video_mode = 3;
        bda.video_columns = 80;
        m.add_routine(kInt09, "test int 09h", [](pc::Machine& mm, pc::Cpu&) {
            uint8_t code = mm.in8(0x60);
            pc::BiosData& b = pc::BiosData::at(mm.memory());
            if (code != 0xE0 && !(code & 0x80) && code != 0x2A && code != 0x1D && code != 0x38) {
                mm.memory().write16(pc::kBdaSegment, b.kb_tail, code);
                b.kb_tail = uint16_t(b.kb_tail + 2 == kBufferEnd ? kBufferStart : b.kb_tail + 2);
            }
            mm.out8(0x20, 0x20);
        });
        m.add_routine(kInt08, "test int 08h", [](pc::Machine& mm, pc::Cpu&) {
            ++pc::BiosData::at(mm.memory()).timer_ticks;
            mm.out8(0x20, 0x20);
        });
        m.set_vector(0x09, kInt09);
        m.set_vector(0x08, kInt08);
        pc::mouse::install(m);
    }

    void script(const char* text) {
        KeyScript k = parse_key_script(text);
        ASSERT_TRUE(k.ok()) << k.error;
        host = std::make_unique<ScriptHost>(std::move(k.steps), console);
        m.set_host(host.get());
        m.add_routine(kMouseRoutine, "test mouse routine", [this](pc::Machine&, pc::Cpu& c) {
            mouse_events.push_back(c);
            input_points_at_event.push_back(input_points);
        });
        pc::Cpu c;
        c.ax = 0x0C;
        c.cx = 0x1F;
        c.es = kMouseRoutine.segment;
        c.dx = kMouseRoutine.offset;
        m.interrupt(0x33, c);
    }

    bool key_waiting() {
        const pc::BiosData& b = pc::BiosData::at(m.memory());
        return b.kb_head != b.kb_tail;
    }
    uint8_t pop_key() {
        pc::BiosData& b = pc::BiosData::at(m.memory());
        uint8_t code = m.memory().read8(pc::kBdaSegment, b.kb_head);
        b.kb_head = uint16_t(b.kb_head + 2 == kBufferEnd ? kBufferStart : b.kb_head + 2);
        return code;
    }

    // A program that waits for keys (halt) and reads them until the script runs out.
    bool run_reader(int polls_before_reading = 0) {
        try {
            for (;;) {
                if (!key_waiting()) {
                    ++input_points;
                    m.halt();
                    continue;
                }
                for (int i = 0; i < polls_before_reading; ++i) {
                    ++input_points;
                    m.idle();
                }
                key_times.push_back(m.now());
                keys.push_back(pop_key());
            }
        } catch (const pc::InputExhausted&) {
            return true;
        }
    }
};

TEST_F(Fixture, TokensArriveInOrderAndTheRunEndsWhenTheProgramWaits) {
    script("a text:bc Enter Shift-F4 Up");
    ASSERT_TRUE(run_reader());
    EXPECT_EQ(keys, (std::vector<uint8_t>{0x1E, 0x30, 0x2E, 0x1C, 0x3E, 0x48}));
    EXPECT_TRUE(host->spent());
}

TEST_F(Fixture, NothingIsDeliveredWhileAKeyWaits) {
    script("a b c");
    // The program polls ten times with a key in the buffer before it reads it: the next token must
    // not arrive meanwhile.
    try {
        for (int round = 0; round < 3; ++round) {
            while (!key_waiting()) m.halt();
            for (int i = 0; i < 10; ++i) m.idle();
            const pc::BiosData& b = pc::BiosData::at(m.memory());
            EXPECT_EQ(b.kb_tail - b.kb_head, 2) << "exactly one key in the buffer, round " << round;
            keys.push_back(pop_key());
        }
        m.halt();
        FAIL() << "a wait with a spent script must end the run";
    } catch (const pc::InputExhausted&) {
    }
    EXPECT_EQ(keys, (std::vector<uint8_t>{0x1E, 0x30, 0x2E}));
}

TEST_F(Fixture, PollsWithASpentScriptDoNothing) {
    script("a");
    while (!key_waiting()) m.halt();
    pop_key();
    for (int i = 0; i < 1000; ++i) m.idle();  // an animation that polls goes on
    EXPECT_THROW(m.halt(), pc::InputExhausted);
}

TEST_F(Fixture, WaitHoldsTheNextTokensBackForThatManyTicks) {
    script("a wait:5 b wait:0 c");
    ASSERT_TRUE(run_reader());
    ASSERT_EQ(keys, (std::vector<uint8_t>{0x1E, 0x30, 0x2E}));
    uint64_t gap = key_times[1] - key_times[0];
    EXPECT_GE(gap, 5 * pc::kTickPeriod);
    EXPECT_LT(gap, 6 * pc::kTickPeriod);
    EXPECT_LT(key_times[2] - key_times[1], pc::kTickPeriod);
    EXPECT_GE(pc::BiosData::at(m.memory()).timer_ticks, 5u);
}

TEST_F(Fixture, AScriptEndingInAWaitRunsOutOnlyAfterIt) {
    script("a wait:3");
    ASSERT_TRUE(run_reader());
    EXPECT_GE(m.now() - key_times[0], 3 * pc::kTickPeriod);
}

TEST_F(Fixture, AClickIsAPressAtOneInputPointAndTheReleaseAtTheNext) {
    script("click:10,3 move:20,4");
    ASSERT_TRUE(run_reader());
    ASSERT_EQ(mouse_events.size(), 3u);
    EXPECT_EQ(mouse_events[0].ax, 0x03);  // moved there and pressed
    EXPECT_EQ(mouse_events[0].bx, 1);
    EXPECT_EQ(mouse_events[0].cx, 80);
    EXPECT_EQ(mouse_events[0].dx, 24);
    EXPECT_EQ(mouse_events[1].ax, 0x04);  // released
    EXPECT_EQ(mouse_events[1].bx, 0);
    EXPECT_EQ(mouse_events[2].ax, 0x01);
    EXPECT_EQ(mouse_events[2].cx, 160);
    EXPECT_GT(input_points_at_event[1], input_points_at_event[0]);
    EXPECT_GT(input_points_at_event[2], input_points_at_event[1]);
}

// A program woken by its event source's output takes it before its next wait, however long the
// source was busy before: output seen unread at that wait holds the next step back (it is not a
// program gone into a pop-up), and the step comes once the source is read and quiet again.
TEST_F(Fixture, OutputJustSeenUnreadHoldsTheNextStepBackAfterALongBusyStretch) {
    script("a b");
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    bool busy = false;
    std::shared_ptr<pc::Machine::EventSource> source = m.add_event_source(pipe_ends[0], [&] { return !busy; });
    while (!key_waiting()) m.halt();
    keys.push_back(pop_key());
    busy = true;  // the child works on the key for longer than the unread bound
    for (uint64_t start = real_now_ns(); real_now_ns() - start < 2 * kUnreadBound;) m.halt();
    ASSERT_FALSE(key_waiting());
    ASSERT_EQ(write(pipe_ends[1], "x", 1), 1);
    m.idle();  // the program's look at its keyboard sees the output come
    ASSERT_TRUE(source->ready);
    m.halt();  // its wait before it reads the output
    EXPECT_FALSE(key_waiting()) << "the next step came while the output was unread";
    char taken = 0;
    ASSERT_EQ(read(pipe_ends[0], &taken, 1), 1);
    source->ready = false;
    busy = false;
    ASSERT_TRUE(run_reader());
    EXPECT_EQ(keys, (std::vector<uint8_t>{0x1E, 0x30}));
    m.remove_event_source(source);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

TEST_F(Fixture, ConsoleOutputIsUtf8WithCrLfAsNewline) {
    script("");
    for (uint8_t c : {uint8_t('A'), uint8_t(0x0D), uint8_t(0x0A), uint8_t(0xC4), uint8_t(0x0D), uint8_t('B'),
                      uint8_t(0x0A), uint8_t(0x0D)})
        host->console_output(m, c);
    host->flush_console();
    EXPECT_EQ(console.str(), "A\n\u2500\rB\n\r");
}

}  // namespace
}  // namespace host
