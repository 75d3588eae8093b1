// The critical-error stub and its box, and break_exit: DOS calls of the test's own program meeting
// injected faults, with the keys the user gives the box, under DOS 5 and DOS 2; Ctrl-Break during the
// title screen of a whole run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menus_fixture.h"
#include "engine/services/files.h"
#include "engine/video/text_output.h"

namespace orvex::screens {
namespace {

using test::MenuRun;

// The smallest manual the runs here need: run_body expects to find at least one database on C: and
// to open it before the test's own body starts.
const std::string kManual = "@name Critical\n@topic title T\n x\n@topic index I\n x\n@topic main M\n x\n";

// Only bit 0 of `flags`, the carry, is ever compared. The defaults read as a failure with code 0,
// a pair that no test expects, so a body that stops early cannot pass by accident.
struct Result {
    uint16_t flags = 0xFFFF;
    uint16_t ax = 0;
};

// Opens TEST.OX on C: for `access`, then adds `fault` and reads (or writes) 10 bytes through dos_call.
Result access_with_fault(Engine& e, pc::FaultSpec fault, bool write) {
    // The path takes 11 bytes with its terminating zero, so it fits in the 16 allocated.
    const uint16_t name = services::mem_alloc(e, 16);
    std::strcpy(e.text(name), "C:\\TEST.OX");
    const services::DosResult opened = services::file_open(e, name, write ? services::kAccessReadWrite : services::kAccessRead);
    EXPECT_FALSE(opened.failed);
    const uint16_t handle = opened.value;
    fault.drive = 'C';
    // The fault is added only after the open has succeeded, so the transfer below is the first
    // access to meet it.
    pc::dos::add_fault(e.m, fault);
    const uint16_t buffer = services::mem_alloc(e, 16);
    Result r;
    // The write sets the registers itself, and its flags come back as DOS left them. The read goes
    // through file_read, whose result is folded into the same form: 1 or 0 for the carry, and the
    // error code or byte count as ax.
    if (write) {
        services::Regs& regs = e.g.services.regs;
        regs.bx = handle;
        regs.cx = 10;
        regs.dx = buffer;
        r.flags = services::dos_call(e, services::kDosWrite);
        r.ax = e.g.services.regs.ax;
    } else {
        const services::DosResult read = services::file_read(e, handle, buffer, 10);
        r.flags = read.failed ? 1 : 0;
        r.ax = read.failed ? read.error : read.value;
    }
    return r;
}

using Kind = pc::FaultSpec::Kind;

TEST(CriticalError, TheBoxAsDrawn) {
    MenuRun run;
    run.put_source(kManual);
    // With no keys in the script and a fault that never clears, the run ends while the box still
    // waits for an answer, which leaves it on the screen to be read.
    EXPECT_EQ(run.run_body("", [](Engine& e) { access_with_fault(e, {Kind::not_ready, 'C', -1}, false); }),
              host::kExitInputRanOut);
    const char* rows[] = {
        "                                        ",
        "  ╔═ Error ══════════════════════════╗  ",
        "  ║ ** Error with disk or printer ** ║  ",
        "  ║ Fix the problem and Retry    [R] ║  ",
        "  ║ OR Cancel the operation      [C] ║  ",
        "  ║ Retry or Cancel?  (Press R or C) ║  ",
        "  ╚══════════════════════════════════╝  ",
        "                                        ",
    };
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(run.cells(8 + k, 20, 40), rows[k]) << "row " << 8 + k;
        for (int c = 20; c < 60; ++c) {
            // The R and C inside the parentheses. The text starts at column 24 and the letters are
            // its characters 25 and 30, hence columns 49 and 54; 0x8F is the box's 0x0F with the
            // blink bit set.
            const bool letter = k == 5 && (c == 49 || c == 54);
            EXPECT_EQ(run.attr(8 + k, c), letter ? 0x8F : 0x0F) << "row " << 8 + k << " column " << c;
        }
    }
    EXPECT_EQ(run.bells, 1);
}

// Each showing of the box rings once and so does each key it refuses: "Esc Enter F1 c" gives 1 + 3
// = 4. On success ax is the 10 bytes asked for, on failure the error code.
TEST(CriticalError, RetryAfterTheFaultClearsCancelFailsWithTheCode) {
    struct Case {
        const char* keys;
        int count;  // failing accesses before the fault clears (-1 never)
        uint16_t flags, ax;
        int bells;
    } cases[] = {
        {"r", 1, 0, 10, 1},      // the read is retried and succeeds
        {"R", 1, 0, 10, 1},
        {"c", -1, 1, 2, 1},      // fails with "drive not ready"
        {"C", -1, 1, 2, 1},
        {"Esc Enter F1 c", -1, 1, 2, 4},  // other keys, extended ones included, only beep
        {"r c", 2, 1, 2, 2},     // a retry that fails again brings the box back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuRun run;
        run.put_source(kManual);
        Result r;
        EXPECT_EQ(run.run_body(c.keys, [&](Engine& e) { r = access_with_fault(e, {Kind::not_ready, 'C', c.count}, false); }), 0);
        EXPECT_EQ(r.flags & 1, c.flags);
        EXPECT_EQ(r.ax, c.ax);
        EXPECT_EQ(run.bells, c.bells);
    }
}

TEST(CriticalError, TheRowsUnderTheBoxComeBackExactly) {
    MenuRun run;
    run.put_source(kManual);
    std::vector<uint8_t> before, after;
    auto rows = [](Engine& e) {
        const uint8_t* v = e.m.memory().data(pc::linear(e.g.video.video_segment, 0));
        // Rows 7 to 16 at 160 bytes each, 80 cells of character and attribute: the rows the box
        // test checks, 8 to 15, and one more on either side.
        return std::vector<uint8_t>(v + 7 * 160, v + 17 * 160);
    };
    // The x is refused and leaves the box up, so the rows are put back after a beep as well as
    // after the answer.
    run.run_body("x c", [&](Engine& e) {
        // Neighbouring cells differ in both character and attribute, so rows restored one place
        // off would show. Row 8, column 20 gets 'A' + 76 % 26 = 'Y' with attribute 0x84. In row 16
        // the attribute passes 255 and wraps to 0x00 to 0x0F.
        for (uint16_t r = 7; r < 17; ++r)
            for (uint16_t c = 0; c < 80; ++c) video::put_cell(e, uint8_t('A' + (r * 7 + c) % 26), r, c, uint8_t(r * 16 + c % 16));
        before = rows(e);
        access_with_fault(e, {Kind::not_ready, 'C', -1}, false);
        after = rows(e);
    });
    EXPECT_EQ(after, before);
}

TEST(CriticalError, WithoutMemoryForTheBoxTwoBeepsAndCancel) {
    MenuRun run;
    run.put_source(kManual);
    Result r;
    run.run_body("", [&](Engine& e) {
        const uint16_t name = services::mem_alloc(e, 16);
        std::strcpy(e.text(name), "C:\\TEST.OX");
        const uint16_t handle = services::file_open(e, name, services::kAccessRead).value;
        const uint16_t buffer = services::mem_alloc(e, 16);
        // Uses up the memory until mem_alloc returns 0. The name, the handle and the buffer are
        // obtained beforehand, so they do not depend on what is left.
        while (services::mem_alloc(e, 256)) {
        }
        pc::dos::add_fault(e.m, {Kind::not_ready, 'C', -1});
        const services::DosResult read = services::file_read(e, handle, buffer, 10);
        r.flags = read.failed ? 1 : 0;
        r.ax = read.failed ? read.error : read.value;
    });
    // The script is empty, so a wait for a key would have ended the run with kExitInputRanOut;
    // status 0 shows that the cancel came without one.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(r.flags & 1, 1);
    EXPECT_EQ(r.ax, 2);
    EXPECT_EQ(run.bells, 2);
    EXPECT_FALSE(run.screen_has("Error with disk"));
}

TEST(CriticalError, CancelUnderDos2IgnoresAndDos3Fails) {
    struct Case {
        const char* version;
        Kind kind;
        bool write;
        uint16_t flags, ax;
    } cases[] = {
        {"2.11", Kind::not_ready, false, 1, 2},     // ignored, and still reported with its code
        {"2.11", Kind::write_protect, true, 0, 10}, // code 0: the write counts as done
        {"5.0", Kind::write_protect, true, 1, 0x53},  // DOS's own failure: fail on int 24h
        {"3.3", Kind::not_ready, false, 1, 2},
    };
    for (const Case& c : cases) {
        // The version alone would not tell the two 2.11 cases apart.
        SCOPED_TRACE(std::string(c.version) + (c.write ? " write" : " read"));
        MenuRun run;
        run.put_source(kManual);
        // The options have to be set before run_body, which builds the machine from them; its
        // start-up then asks DOS for the version.
        run.options = {"--dos-version", c.version};
        Result r;
        EXPECT_EQ(run.run_body("c", [&](Engine& e) { r = access_with_fault(e, {c.kind, 'C', -1}, c.write); }), 0);
        EXPECT_EQ(r.flags & 1, c.flags);
        EXPECT_EQ(r.ax, c.ax);
    }
}

TEST(BreakExit, CtrlBreakDuringTheTitleAnimationClearsAndEndsWithZero) {
    MenuRun plain, run;
    plain.put_source(kManual);
    run.put_source(kManual);
    uint16_t saved_shape = 0;
    // The expected cursor shape is taken from the start-up copy of a separate run, since run_body
    // saves the screen before it calls the body.
    plain.run_body("", [&](orvex::Engine& e) { saved_shape = video::screen_save(e, e.g.startup.startup_screen).cursor_shape; });
    // The empty tail replaces the fixture's default /Q.
    EXPECT_EQ(run.run_orvex("wait:3 Ctrl-Break", ""), 0);
    EXPECT_EQ(run.video.cursor_row, 0);
    EXPECT_EQ(run.video.cursor_column, 0);
    EXPECT_EQ(run.video.cursor_shape, saved_shape);
    EXPECT_TRUE(run.video.cursor_visible);
    for (size_t r = 0; r < run.screen.size(); ++r) {
        EXPECT_EQ(run.screen[r], std::string(80, ' ')) << "row " << r;
        // The attribute dump has two hex digits per cell, so a cleared row is "07" 80 times.
        std::string blank;
        for (int c = 0; c < 80; ++c) blank += "07";
        EXPECT_EQ(run.attrs[r], blank) << "row " << r;
    }
}

}  // namespace
}  // namespace orvex::screens
