// The int 33h mouse driver on a bare machine with a text mode recorded in the BIOS data area: the
// pointer in video memory, the hide counter, ranges, the user routine, state save/restore, and the
// answer of a PC without a driver.
#include <gtest/gtest.h>

#include "pc/bda.h"
#include "pc/bios/bios.h"
#include "pc/machine.h"
#include "pc/mouse/driver.h"
#include "pc/mouse/state.h"

namespace pc {
namespace {

constexpr uint16_t kColour = 0xB800, kMono = 0xB000;
constexpr FarAddress kRoutine{0x2000, 0x0100};

struct Event {
    uint16_t ax, bx, cx, dx, si, di;
};

struct MouseFixture : ::testing::Test {
    Machine m;
    std::vector<Event> events;

    void SetUp() override { text_mode(0x03, 25); }

    // Records a text mode the way the BIOS leaves it, then installs the driver.
    void text_mode(uint8_t mode, int rows) {
        BiosData& bda = BiosData::at(m.memory());
        bda.video_mode = mode;
        bda.video_columns = 80;
        bda.video_rows = uint8_t(rows - 1);
        mouse::install(m);
    }

    Cpu call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t es = 0) {
        Cpu cpu;
        cpu.ax = ax;
        cpu.bx = bx;
        cpu.cx = cx;
        cpu.dx = dx;
        cpu.es = es;
        m.interrupt(0x33, cpu);
        return cpu;
    }
    uint16_t cell(int column, int row, uint16_t seg = kColour) {
        return m.memory().read16(seg, uint16_t((row * 80 + column) * 2));
    }
    void set_cell(int column, int row, uint16_t v, uint16_t seg = kColour) {
        m.memory().write16(seg, uint16_t((row * 80 + column) * 2), v);
    }
    void report(int x, int y, unsigned buttons) {
        m.mouse_report(x, y, buttons);
        m.charge(kAccessCost);
    }
    void install_routine(uint16_t mask) {
        m.add_routine(kRoutine, "user routine", [this](Machine&, Cpu& c) {
            events.push_back({c.ax, c.bx, c.cx, c.dx, c.si, c.di});
        });
        call(0x0C, 0, mask, kRoutine.offset, kRoutine.segment);
    }
};

TEST_F(MouseFixture, ResetReportsTwoButtonsHiddenAndCentred) {
    Cpu r = call(0x00);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    Cpu p = call(0x03);
    EXPECT_EQ(p.cx, 320);
    EXPECT_EQ(p.dx, 96);  // 100 on the cell boundary
    set_cell(40, 12, 0x0741);
    call(0x04, 0, 320, 96);
    EXPECT_EQ(cell(40, 12), 0x0741) << "hidden after reset";

    // The range is the whole 640 x rows*8 screen.
    call(0x04, 0, 5000, 5000);
    p = call(0x03);
    EXPECT_EQ(p.cx, 632);
    EXPECT_EQ(p.dx, 192);
}

// The wheel: counted only once a program has asked for it (11h), given in BH of 03h and cleared
// there, forgotten at a reset; wheel_reports tells the host whether to send steps or arrow keys.
TEST_F(MouseFixture, TheWheelIsReportedOnlyToAProgramThatAskedForIt) {
    m.mouse_report(80, 40, 0, 1);
    m.charge(kAccessCost);
    EXPECT_EQ(call(0x03).bx >> 8, 0);
    EXPECT_FALSE(mouse::wheel_reports(m));
    Cpu w = call(0x11);
    EXPECT_EQ(w.ax, 0x574D);
    EXPECT_EQ(w.cx & 1, 1);
    EXPECT_TRUE(mouse::wheel_reports(m));
    for (int step : {-1, -1, -1, 1}) {
        m.mouse_report(80, 40, 0, step);
        m.charge(kAccessCost);
    }
    EXPECT_EQ(int8_t(call(0x03).bx >> 8), -2);
    EXPECT_EQ(call(0x03).bx >> 8, 0);  // cleared by the look
    call(0x00);
    EXPECT_FALSE(mouse::wheel_reports(m));
}

TEST_F(MouseFixture, ResetCentresOnA50RowScreen) {
    text_mode(0x03, 50);
    Cpu p = call(0x03);
    EXPECT_EQ(p.cx, 320);
    EXPECT_EQ(p.dx, 200);
    call(0x04, 0, 0, 1000);
    EXPECT_EQ(call(0x03).dx, 392);
}

TEST_F(MouseFixture, PointerMasksAreDrawnAndTheCellPutBack) {
    set_cell(10, 5, 0x1E41);  // 'A', yellow on blue
    set_cell(11, 5, 0x1E42);
    call(0x04, 0, 80, 40);
    call(0x0A, 0, 0xFFFF, 0x7700);  // invert the colours, keep the character
    call(0x01);
    EXPECT_EQ(cell(10, 5), 0x6941);

    call(0x0A, 0, 0xFF00, 0x7718);  // the character replaced by an arrow
    EXPECT_EQ(cell(10, 5), 0x6918);

    call(0x04, 0, 88, 40);  // moves one cell: the old one comes back
    EXPECT_EQ(cell(10, 5), 0x1E41);
    EXPECT_EQ(cell(11, 5), 0x6918);

    call(0x02);
    EXPECT_EQ(cell(11, 5), 0x1E42);
}

TEST_F(MouseFixture, DefaultMasksAndTheMonochromeSegment) {
    text_mode(0x07, 25);
    set_cell(0, 0, 0x8F41, kMono);  // blinking bright
    set_cell(0, 0, 0x0741, kColour);
    call(0x04, 0, 0, 0);
    call(0x01);
    EXPECT_EQ(cell(0, 0, kMono), 0x7041);  // (cell AND 77FFh) XOR 7700h
    EXPECT_EQ(cell(0, 0, kColour), 0x0741);
    call(0x02);
    EXPECT_EQ(cell(0, 0, kMono), 0x8F41);
}

TEST_F(MouseFixture, AProgramsWriteUnderThePointerIsNotUndone) {
    set_cell(3, 3, 0x0741);
    call(0x04, 0, 24, 24);
    call(0x01);
    set_cell(3, 3, 0x0758);  // written without hiding the pointer first
    call(0x04, 0, 32, 24);
    EXPECT_EQ(cell(3, 3), 0x0758);
}

TEST_F(MouseFixture, PointerIsDrawnOnTheActivePage) {
    BiosData::at(m.memory()).video_page_offset = 0x1000;
    m.memory().write16(kColour, 0x1000, 0x0741);
    call(0x04, 0, 0, 0);
    call(0x01);
    EXPECT_EQ(m.memory().read16(kColour, 0x1000), 0x7041);
    EXPECT_EQ(cell(0, 0), 0);
}

TEST_F(MouseFixture, HideCounterNests) {
    set_cell(0, 0, 0x0741);
    call(0x04, 0, 0, 0);
    struct Step {
        uint16_t function;
        bool visible;
    } steps[] = {
        {0x02, false},  // -2
        {0x01, false},  // -1
        {0x01, true},   // 0
        {0x01, true},   // stays 0
        {0x02, false},  // -1: one hide undoes any number of shows
        {0x01, true},
    };
    for (const Step& s : steps) {
        call(s.function);
        EXPECT_EQ(cell(0, 0) != 0x0741, s.visible) << "after function " << s.function;
    }
}

TEST_F(MouseFixture, UserRoutineGetsConditionsButtonsPositionAndMickeys) {
    install_routine(0x1F);
    report(80, 16, 0);  // moved
    report(80, 16, 1);  // left pressed
    report(96, 24, 1);  // moved while held
    report(96, 24, 3);  // right pressed
    report(96, 24, 0);  // both released
    report(96, 24, 4);  // middle: not in the mask
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].ax, 0x01);
    EXPECT_EQ(events[0].bx, 0);
    EXPECT_EQ(events[0].cx, 80);
    EXPECT_EQ(events[0].dx, 16);
    EXPECT_EQ(events[0].si, 80);  // 8 mickeys per 8 pixels horizontally
    EXPECT_EQ(events[0].di, 32);  // 16 per 8 vertically
    EXPECT_EQ(events[1].ax, 0x02);
    EXPECT_EQ(events[1].bx, 1);
    EXPECT_EQ(events[2].ax, 0x01);
    EXPECT_EQ(events[2].cx, 96);
    EXPECT_EQ(events[2].dx, 24);
    EXPECT_EQ(events[3].ax, 0x08);
    EXPECT_EQ(events[3].bx, 3);
    EXPECT_EQ(events[4].ax, 0x14);
    EXPECT_EQ(events[4].bx, 0);
    EXPECT_EQ(m.irq_in_service(), 0) << "EOI sent to both controllers";

    // A mask without movement: presses only.
    events.clear();
    call(0x0C, 0, 0x02, kRoutine.offset, kRoutine.segment);
    report(0, 0, 0);
    report(0, 0, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].ax, 0x02);
    EXPECT_EQ(events[0].cx, 0);
}

TEST_F(MouseFixture, ReportsMoveTheDrawnPointer) {
    set_cell(1, 1, 0x0741);
    set_cell(2, 2, 0x0742);
    call(0x01);
    report(8, 8, 0);
    EXPECT_EQ(cell(1, 1), 0x7041);
    report(16, 16, 0);
    EXPECT_EQ(cell(1, 1), 0x0741);
    EXPECT_EQ(cell(2, 2), 0x7042);
}

TEST_F(MouseFixture, PressAndReleaseData) {
    report(40, 8, 1);
    report(48, 16, 0);
    report(48, 16, 1);
    report(56, 24, 3);
    Cpu p = call(0x05, 0);  // left presses
    EXPECT_EQ(p.ax, 3);
    EXPECT_EQ(p.bx, 2);
    EXPECT_EQ(p.cx, 48);
    EXPECT_EQ(p.dx, 16);
    EXPECT_EQ(call(0x05, 0).bx, 0) << "the count clears when read";
    Cpu r = call(0x06, 0);  // left releases
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 48);
    EXPECT_EQ(r.dx, 16);
    Cpu right = call(0x05, 1);
    EXPECT_EQ(right.bx, 1);
    EXPECT_EQ(right.cx, 56);
}

TEST_F(MouseFixture, RangesClampSetAndReportedPositions) {
    call(0x07, 0, 400, 80);  // either order
    call(0x08, 0, 16, 64);
    Cpu p = call(0x03);
    EXPECT_EQ(p.cx, 320);
    EXPECT_EQ(p.dx, 64) << "moved inside the new range";
    call(0x04, 0, 0, 0);
    p = call(0x03);
    EXPECT_EQ(p.cx, 80);
    EXPECT_EQ(p.dx, 16);
    report(639, 199, 0);
    p = call(0x03);
    EXPECT_EQ(p.cx, 400);
    EXPECT_EQ(p.dx, 64);
    call(0x04, 0, 203, 21);  // text positions stay on cell boundaries
    p = call(0x03);
    EXPECT_EQ(p.cx, 200);
    EXPECT_EQ(p.dx, 16);
}

TEST_F(MouseFixture, MotionCountersAndSensitivity) {
    report(8, 0, 0);
    report(16, 8, 0);
    Cpu c = call(0x0B);
    EXPECT_EQ(int16_t(c.cx), 16);
    EXPECT_EQ(int16_t(c.dx), 16);
    EXPECT_EQ(call(0x0B).cx, 0);
    report(0, 0, 0);
    c = call(0x0B);
    EXPECT_EQ(int16_t(c.cx), -16);
    EXPECT_EQ(int16_t(c.dx), -16);

    call(0x1A, 30, 40, 60);
    Cpu s = call(0x1B);
    EXPECT_EQ(s.bx, 30);
    EXPECT_EQ(s.cx, 40);
    EXPECT_EQ(s.dx, 60);
    Cpu v = call(0x24);
    EXPECT_EQ(v.bx, 0x0820);
    EXPECT_EQ(v.ch(), 4);
}

TEST_F(MouseFixture, SwapRoutineReturnsThePreviousOne) {
    install_routine(0x1F);
    Cpu old = call(0x14, 0, 0x02, 0x0200, 0x3000);
    EXPECT_EQ(old.cx, 0x1F);
    EXPECT_EQ(old.dx, kRoutine.offset);
    EXPECT_EQ(old.es, kRoutine.segment);
    Cpu back = call(0x14, 0, old.cx, old.dx, old.es);
    EXPECT_EQ(back.dx, 0x0200);
    EXPECT_EQ(back.es, 0x3000);
    report(8, 8, 0);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(MouseFixture, SaveAndRestoreBringBackTheProgramsDriver) {
    constexpr uint16_t kBufferSegment = 0x3000;
    // The interrupted program: its routine, range, masks, a shown pointer at cell (5,2).
    install_routine(0x01);
    call(0x07, 0, 0, 320);
    call(0x0A, 0, 0xFF00, 0x7718);
    set_cell(5, 2, 0x0741);
    call(0x04, 0, 40, 16);
    call(0x01);
    ASSERT_EQ(cell(5, 2), 0x7018);

    uint16_t size = call(0x15).bx;
    ASSERT_GT(size, 0);
    m.memory().write8(linear(kBufferSegment, size), 0xCC);  // canary after the buffer
    call(0x16, 0, 0, 0, kBufferSegment);
    EXPECT_EQ(m.memory().read8(linear(kBufferSegment, size)), 0xCC);

    // A second program borrows the driver: it hides the pointer, takes other settings and routine.
    call(0x02);
    EXPECT_EQ(cell(5, 2), 0x0741);
    call(0x0C, 0, 0x1F, 0x0000, 0x0000);
    call(0x07, 0, 0, 639);
    call(0x0A, 0, 0xFFFF, 0x7700);
    call(0x04, 0, 600, 100);
    call(0x01);
    call(0x02);

    // Its screen restore puts the first screen back (with the pointer image), then the driver state.
    set_cell(5, 2, 0x7018);
    call(0x17, 0, 0, 0, kBufferSegment);
    Cpu p = call(0x03);
    EXPECT_EQ(p.cx, 40);
    EXPECT_EQ(p.dx, 16);
    call(0x04, 0, 600, 16);
    EXPECT_EQ(call(0x03).cx, 320) << "the range came back";
    EXPECT_EQ(cell(5, 2), 0x0741) << "the restored pointer knew what it covered";
    EXPECT_EQ(cell(40, 2), 0x7718) << "shown, with the restored masks";
    report(8, 8, 0);
    ASSERT_EQ(events.size(), 1u) << "the user routine came back";
    EXPECT_EQ(events[0].ax, 1);
}

TEST_F(MouseFixture, RestoreOfAGarbageBufferStaysInsideVideoMemory) {
    constexpr uint16_t kBufferSegment = 0x3000;
    uint16_t size = call(0x15).bx;
    for (uint16_t i = 0; i < size; ++i) m.memory().write8(linear(kBufferSegment, i), 0x5A);
    // The buffer claims a drawn pointer at 5A5A:5A5A covering 1234h; the word there is its image.
    m.memory().write16(linear(kBufferSegment, offsetof(mouse::PointerState, under_cell)), 0x1234);
    m.memory().write16(linear(0x5A5A, 0x5A5A), 0x5A5A);
    call(0x17, 0, 0, 0, kBufferSegment);
    call(0x02);
    call(0x04, 0, 0, 0);
    EXPECT_EQ(m.memory().read16(linear(0x5A5A, 0x5A5A)), 0x5A5A) << "no write outside video memory";
    Cpu p = call(0x03);
    EXPECT_EQ(p.cx, 0x5A58) << "the position stays inside the restored range, on a cell boundary";
}

TEST_F(MouseFixture, UnknownFunctionIsAFault) {
    EXPECT_THROW(call(0x4D), MachineFault);
}

TEST(MouseAbsent, ResetAnswersNoMouse) {
    Machine m;
    mouse::install_absent(m);
    Cpu cpu;
    m.interrupt(0x33, cpu);
    EXPECT_EQ(cpu.ax, 0);
    m.mouse_report(8, 8, 1);
    EXPECT_TRUE(m.mouse_idle()) << "no driver took the mouse line";
}

// With the real BIOS: the driver follows the mode and row count the BIOS sets.
TEST(MouseWithBios, FollowsTheBiosScreen) {
    struct Case {
        Adapter adapter;
        int rows;
        uint16_t segment;
    } cases[] = {{Adapter::vga, 50, kColour}, {Adapter::ega, 43, kColour}, {Adapter::mda, 25, kMono}};
    for (const Case& c : cases) {
        MachineConfig config;
        config.adapter = c.adapter;
        config.rows = c.rows;
        Machine m(config);
        bios::install(m);
        mouse::install(m);
        Cpu cpu;
        m.interrupt(0x33, cpu);
        ASSERT_EQ(cpu.ax, 0xFFFF);
        cpu = Cpu{};
        cpu.ax = 0x03;
        m.interrupt(0x33, cpu);
        EXPECT_EQ(cpu.dx, c.rows * 4 - (c.rows * 4) % 8) << c.rows;
        uint16_t last_row = uint16_t((c.rows - 1) * 80 * 2);
        uint16_t before = m.memory().read16(c.segment, last_row);
        cpu = Cpu{};
        cpu.ax = 0x04;
        cpu.dx = 0x7FFF;
        m.interrupt(0x33, cpu);
        cpu.ax = 0x01;
        m.interrupt(0x33, cpu);
        EXPECT_EQ(m.memory().read16(c.segment, last_row), uint16_t((before & 0x77FF) ^ 0x7700)) << c.rows;
    }
}

}  // namespace
}  // namespace pc
