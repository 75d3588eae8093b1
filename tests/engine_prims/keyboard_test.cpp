// Key codes, the calibrated delay that gives way to a waiting key, the bell, and the wait for any
// key or click, with scan codes and mouse reports fed at the engine's input points.
#include "engine/mouse/driver_calls.h"
#include "engine/mouse/menu_input.h"
#include "prims_fixture.h"
#include "engine/services/delay.h"
#include "engine/services/keyboard.h"

namespace orvex::test {
namespace {

using namespace scan;

// The Alt rows type a character code in decimal on the keypad: 2, 0, 0 gives 200, and 2, 5, 5
// gives 255, with 0x4C as the keypad 5. The code comes out as one key once Alt is released, so the
// digits must not show up as keys of their own.
TEST(ReadKey, KeyCodes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> codes;
        services::KeyCode key;
    } cases[] = {
        {"grey Up", {kGrey, kUp, kGrey, kUp | kRelease}, services::kKeyUp},
        {"keypad 8 without NumLock", {kUp, kUp | kRelease}, services::kKeyUp},
        {"a", {kA, kA | kRelease}, 'a'},
        {"F1", {kF1, kF1 | kRelease}, services::kKeyF1},
        {"Alt with keypad 2 0 0", {kAlt, kKeypad2, kKeypad2 | kRelease, kKeypad0, kKeypad0 | kRelease, kKeypad0,
                                   kKeypad0 | kRelease, kAlt | kRelease}, 200},
        {"Alt with keypad 2 5 5", {kAlt, kKeypad2, kKeypad2 | kRelease, 0x4C, 0x4C | kRelease, 0x4C, 0x4C | kRelease,
                                   kAlt | kRelease}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case, so that no held key or half-typed Alt number carries over
        // into the next.
        Prims p;
        p.port.codes(c.codes);
        EXPECT_EQ(services::read_key(p.e()), c.key);
        EXPECT_EQ(services::key_waiting(p.e()), 0);
    }
}

TEST(KeyWaiting, LeavesTheKey) {
    Prims p;
    p.port.key(kA);
    // The key is queued at the port, but this check does not poll for input, so it still finds
    // nothing.
    EXPECT_EQ(services::bios_key_pending(p.e()), 0);
    // The first poll delivers the key; the check that follows sees it.
    while (!services::key_waiting(p.e())) {
    }
    EXPECT_EQ(services::bios_key_pending(p.e()), 1);
    // Asking twice gives the same answer, because only read_key takes the key out.
    EXPECT_EQ(services::key_waiting(p.e()), 1);
    EXPECT_EQ(services::read_key(p.e()), 'a');
    EXPECT_EQ(services::bios_key_pending(p.e()), 0);
}

TEST(Delay, CalibratesOnceEvenForZero) {
    Prims p;
    // Zero loops marks a delay that is not calibrated yet; the first call sets the count even when
    // asked for 0 ms.
    EXPECT_EQ(p.g().services.delay_loops, 0);
    EXPECT_EQ(services::delay_ms(p.e(), 0), 0);
    const uint16_t loops = p.g().services.delay_loops;
    EXPECT_GT(loops, 0);
    // Calibration takes at most two ticks.
    EXPECT_LE(p.m().now(), 3 * pc::kTickPeriod);
    const uint64_t t = p.m().now();
    EXPECT_EQ(services::delay_ms(p.e(), 0), 0);
    // The clock has not moved, so the second call did not calibrate again.
    EXPECT_EQ(p.m().now(), t);
    EXPECT_EQ(p.g().services.delay_loops, loops);
    // A delay of 200 ms spans between two and four ticks of the BIOS timer.
    services::Ticks before, after;
    services::read_ticks(p.e(), before);
    EXPECT_EQ(services::delay_ms(p.e(), 200), 0);
    services::read_ticks(p.e(), after);
    // A tick is about 55 ms, so 200 ms is roughly 3.6 ticks; the bounds leave room for where in a
    // tick the delay starts.
    EXPECT_GE(after.value() - before.value(), 2u);
    EXPECT_LE(after.value() - before.value(), 4u);
}

TEST(Delay, KeyWaitingCutsItShort) {
    Prims p;
    // Calibrates first, so that its ticks do not count in the time measured below.
    services::delay_ms(p.e(), 0);
    p.port.key(kA);
    while (!services::key_waiting(p.e())) {
    }
    const uint64_t t = p.m().now();
    EXPECT_EQ(services::delay_ms(p.e(), 1000), 1);
    EXPECT_LT(p.m().now() - t, pc::kNanosPerMs / 10);
    EXPECT_EQ(services::read_key(p.e()), 'a');
}

TEST(Delay, KeyArrivingDuringTheDelayEndsIt) {
    Prims p;
    services::delay_ms(p.e(), 0);
    // The pause is in timer ticks: the key comes after two, and the delay must end before three,
    // where 5000 ms would take about 91.
    p.port.pause(2).key(kA);
    const uint64_t t = p.m().now();
    EXPECT_EQ(services::delay_ms(p.e(), 5000), 1);
    EXPECT_LT(p.m().now() - t, 3 * pc::kTickPeriod);
    EXPECT_EQ(services::read_key(p.e()), 'a');
}

TEST(Beep, RingsTheBell) {
    Prims p;
    services::beep(p.e());
    EXPECT_EQ(p.port.bells, 1);
}

TEST(WaitAnyInput, HeldButtonReturnsAfterRelease) {
    Prims p;
    mouse::mouse_reset(p.e());
    mouse::mouse_install(p.e(), mouse::kEventMaskAll);
    p.port.mouse(10, 10, 1).pause(5).mouse(10, 10, 0);
    mouse::wait_any_input(p.e());
    EXPECT_EQ(p.g().mouse.state.mouse_buttons, 0);
    // The press alone must not end the wait: the release comes five ticks later, and the clock
    // shows that the wait lasted until then.
    EXPECT_GE(p.m().now(), 5 * pc::kTickPeriod);
    EXPECT_EQ(services::bios_key_pending(p.e()), 0);
    EXPECT_EQ(services::key_waiting(p.e()), 0);
}

TEST(WaitAnyInput, KeyIsRemoved) {
    Prims p;
    mouse::mouse_reset(p.e());
    mouse::mouse_install(p.e(), mouse::kEventMaskAll);
    p.port.pause(3).key(kA);
    mouse::wait_any_input(p.e());
    EXPECT_EQ(services::bios_key_pending(p.e()), 0);
}

TEST(WaitAnyInput, WaitsWithInterruptsEnabledAndPutsTheFlagBack) {
    Prims p;
    mouse::mouse_reset(p.e());
    // With interrupts left off the key could not arrive, so the wait has to enable them itself and
    // then restore the caller's disabled state.
    p.m().cli();
    p.port.pause(3).key(kA);
    mouse::wait_any_input(p.e());
    EXPECT_FALSE(p.m().interrupts_enabled());
    EXPECT_EQ(services::bios_key_pending(p.e()), 0);
    p.m().sti();
}

TEST(WaitAnyInput, WithoutMouseOnlyAKeyEndsIt) {
    Prims p(pc::Adapter::vga, false);
    mouse::mouse_reset(p.e());
    ASSERT_EQ(p.g().mouse.state.mouse_present, 0);
    p.port.mouse(10, 10, 1).mouse(10, 10, 0).key(kF1);
    mouse::wait_any_input(p.e());
    EXPECT_TRUE(p.port.steps.empty());  // the clicks went by, the key ended the wait
    EXPECT_EQ(services::bios_key_pending(p.e()), 0);
}

}  // namespace
}  // namespace orvex::test
