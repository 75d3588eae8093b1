// The kernel's interrupt routines through whole headless runs: which keys pop up and which reach the
// interrupted program, where each pop-up comes from (the keyboard, the timer or DOS's idle call), the
// disk guard, the multiplex interface's answers and OXPOP's requests, and the kernel idle again after
// every pop-up.
#include <gtest/gtest.h>

#include "resident_fixture.h"

namespace orvex::test {
namespace {

constexpr uint8_t kIntTimer = 0x08, kIntKeyboard = 0x09, kIntIdle = 0x28, kIntDos = 0x21;

// Alt-H and Alt-L pop up whatever the lock keys say; H, Ctrl-Alt-H and Alt-Shift-L are the program's.
TEST(Triggers, AltHAndAltLPopUpWithTheLocksOnOrOff) {
    struct Case {
        const char* locks;
        const char* trigger;
    };
    for (const Case c : {Case{"", "Alt-H"}, Case{"CapsLock", "Alt-H"}, Case{"NumLock", "Alt-L"}, Case{"CapsLock NumLock", "Alt-L"}}) {
        SCOPED_TRACE(std::string(c.locks) + " " + c.trigger);
        ResidentPc pc;
        const std::string locks = *c.locks ? std::string(c.locks) + " " : "";
        const bool lookup = c.trigger[4] == 'L';  // a blank under the cursor: the box waits for a key first
        EXPECT_EQ(pc.run("APP.COM", "READ", locks + c.trigger + (lookup ? " Space" : "") + " F9 Esc"), 0) << pc.fault;
        ASSERT_FALSE(pc.popup_looks().empty());
        ResidentPc shown;
        EXPECT_EQ(shown.run("APP.COM", "READ", locks + c.trigger), 3);
        std::string all;
        for (const std::string& row : shown.screen) all += row + "\n";
        EXPECT_NE(all.find(lookup ? "Unable to locate" : "Main Menu"), std::string::npos) << all;
        EXPECT_EQ(pc.app_keys, (std::vector<uint16_t>{0x011B})) << "the trigger was swallowed";
        EXPECT_EQ(pc.segment().resident.popups, 1u);
        pc.expect_idle();
    }
}

TEST(Triggers, OtherKeysReachTheProgramUnchanged) {
    const std::string keys = "h Ctrl-Alt-H Alt-Shift-L Shift-Alt-H Esc";
    ResidentPc without;
    without.install.clear();
    EXPECT_EQ(without.run("APP.COM", "READ", keys), 0) << without.fault;
    ResidentPc with;
    EXPECT_EQ(with.run("APP.COM", "READ", keys), 0) << with.fault;
    EXPECT_EQ(with.app_keys, without.app_keys);
    EXPECT_EQ(with.app_keys.size(), 5u);
    EXPECT_TRUE(with.popup_looks().empty());
    EXPECT_EQ(with.segment().resident.popups, 0u);
}

// Where a pop-up starts: at once in the keyboard interrupt while a program computes; at the first
// tick after DOS returns when the trigger came inside a DOS call; from DOS's idle call at the prompt.
TEST(Triggers, EachPopUpStartsAtTheFirstSafeMoment) {
    struct Case {
        const char* program;
        const char* tail;
        const char* keys;
        uint8_t inside;
    };
    for (const Case c : {Case{"APP.COM", "COMPUTE", "Alt-H", kIntKeyboard}, Case{"APP.COM", "INDOS", "Alt-H", kIntTimer},
                         Case{"COMMAND.COM", "", "text:DIR Alt-H", kIntIdle}}) {
        SCOPED_TRACE(c.tail);
        ResidentPc pc;
        EXPECT_EQ(pc.run(c.program, c.tail, c.keys), 3) << pc.fault;
        ASSERT_FALSE(pc.looks.empty());
        const Look& up = pc.looks.back();  // the viewer waiting for a key
        EXPECT_TRUE(up.popped_up);
        EXPECT_NE(pc.screen[1].find("Main Menu"), std::string::npos);
        EXPECT_TRUE(ResidentPc::runs_inside(up, c.inside));
        for (uint8_t other : {kIntTimer, kIntKeyboard, kIntIdle})
            if (other != c.inside) {
                EXPECT_FALSE(ResidentPc::runs_inside(up, other)) << int(other);
            }
        if (c.inside == kIntTimer) {
            EXPECT_FALSE(ResidentPc::runs_inside(up, kIntDos)) << "DOS had returned";
        }
        // And the program goes on afterwards.
        ResidentPc done;
        EXPECT_EQ(done.run(c.program, c.tail, std::string(c.keys) + " F9" + (c.tail[0] ? "" : " Enter text:EXIT Enter")), 0)
            << done.fault;
        EXPECT_EQ(done.segment().resident.popups, 1u);
        done.expect_idle();
    }
}

TEST(Triggers, ATriggerDuringADiskCallIsSwallowedAndForgotten) {
    ResidentPc pc;
    EXPECT_EQ(pc.run("APP.COM", "DISK", "Alt-H"), 0) << pc.fault;
    ASSERT_FALSE(pc.looks.empty());
    EXPECT_TRUE(ResidentPc::runs_inside(pc.looks.front(), 0x13)) << "the trigger came during int 13h";
    EXPECT_EQ(pc.segment().resident.popups, 0u);
    EXPECT_EQ(pc.state().disk_busy, 0);
    pc.expect_idle();
}

// A pop-up pending at the prompt (the trigger came after DOS's idle call) is up before the next key
// is given, and a trigger as the script's last key, right after a pop-up ended, is served before the
// run ends: in both, DOS halts with the pop-up waiting for its next idle call.
TEST(Triggers, APendingPopUpComesBeforeTheNextKeyAndBeforeTheRunEnds) {
    ResidentPc pc;
    EXPECT_EQ(pc.run("COMMAND.COM", "", "Alt-H F9 Alt-H"), 3) << pc.fault;
    EXPECT_EQ(pc.segment().resident.popups, 2u);
    ASSERT_FALSE(pc.looks.empty());
    EXPECT_TRUE(pc.looks.back().popped_up);
    EXPECT_NE(pc.screen[1].find("Main Menu"), std::string::npos);
    // F9 was the viewer's key, not the prompt's: the prompt line is empty.
    ResidentPc ended;
    EXPECT_EQ(ended.run("COMMAND.COM", "", "Alt-H F9 text:EXIT Enter"), 0) << ended.fault;
    EXPECT_EQ(ended.segment().resident.popups, 1u);
    ended.expect_idle();
}

// During a pop-up the kernel is out of the keyboard chain: a second Alt-H is the viewer's key.
TEST(Triggers, ATriggerDuringAPopUpIsAnOrdinaryKey) {
    ResidentPc pc;
    EXPECT_EQ(pc.run("APP.COM", "READ", "Alt-H Alt-H F9 Esc"), 0) << pc.fault;
    EXPECT_EQ(pc.segment().resident.popups, 1u);
    EXPECT_EQ(pc.app_keys, (std::vector<uint16_t>{0x011B}));
    pc.expect_idle();
}

// The multiplex interface seen from a program: the presence check's registers, 0001h for an unknown
// request, and every other function passed on with all registers as the rest of the chain leaves them.
TEST(Triggers, MultiplexAnswersAndPassesOtherFunctionsOn) {
    auto ask = [](ResidentPc& pc, uint16_t ax) {
        pc::Cpu c;
        c.ax = ax;
        c.bx = 0x1111;
        c.cx = 0x2222;
        c.dx = 0x3333;
        c.ds = 0x4444;
        c.si = 0x5555;
        pc.m->interrupt(0x2F, c);
        return c;
    };
    ResidentPc without;
    without.install.clear();
    without.run("COMMAND.COM", "", "");
    ResidentPc with;
    with.install = "/P /Q /K=30,31,4";
    with.run("COMMAND.COM", "", "");
    const pc::Cpu presence = ask(with, 0xEE00);
    EXPECT_EQ(presence.ax, 0x00FF);
    EXPECT_EQ(presence.bx, 30);
    EXPECT_EQ(presence.cx, 31);
    EXPECT_EQ(presence.dx, 4);
    EXPECT_EQ(ask(with, 0xEE07).ax, 0x0001);
    EXPECT_EQ(ask(with, 0xEEFF).ax, 0x0001);
    for (uint16_t ax : {0x1200, 0x4300, 0xED00, 0xEF01}) {
        const pc::Cpu a = ask(with, ax), b = ask(without, ax);
        EXPECT_EQ(a.ax, b.ax) << ax;
        EXPECT_EQ(a.bx, b.bx);
        EXPECT_EQ(a.cx, b.cx);
        EXPECT_EQ(a.dx, b.dx);
        EXPECT_EQ(a.flags & pc::kFlagCarry, b.flags & pc::kFlagCarry);
    }
    with.expect_idle();
}

// While no pop-up waits, the kernel's timer routine does nothing a tick late could change, so a host
// may sleep through the ticks; a request waiting for a safe tick makes every tick count again.
TEST(Triggers, TheTimerRoutineNeedsItsTicksOnlyWhileAPopUpWaits) {
    ResidentPc pc;
    pc.install = "/P /Q";
    pc.run("COMMAND.COM", "", "");
    EXPECT_TRUE(pc.m->tick_quiet_routine(pc.m->vector(0x08)));
    pc::Cpu c;
    c.ax = 0xEE05;  // resume: pending until a safe moment
    pc.m->interrupt(0x2F, c);
    EXPECT_EQ(c.ax, 0);
    EXPECT_FALSE(pc.m->tick_quiet_routine(pc.m->vector(0x08)));
    pc.segment().resident.state.popup_pending = 0;
    EXPECT_TRUE(pc.m->tick_quiet_routine(pc.m->vector(0x08)));
}

// A second start finds the resident copy and names its keys; nothing more stays resident.
TEST(Triggers, ASecondStartSaysItIsAlreadyInstalled) {
    for (const char* option : {"/P", "/X"}) {
        SCOPED_TRACE(option);
        ResidentPc pc;
        pc.install = "/P /Q /K=30,31,4";
        EXPECT_EQ(pc.run("COMMAND.COM", "", std::string("text:ORVEX Space text:") + option + " Enter"), 3) << pc.fault;
        ASSERT_GE(pc.screen.size(), 3u);
        EXPECT_EQ(pc.screen[1].rfind("Orvex Engine is already installed.", 0), 0u) << pc.screen[1];
        EXPECT_EQ(pc.screen[2].rfind("Use Ctrl-A or Ctrl-S to pop up.", 0), 0u) << pc.screen[2];
        EXPECT_EQ(pc::dos::resident_programs(*pc.m).size(), 1u);
        EXPECT_EQ(pc.bells, 1);
    }
}

// Requests from the prompt through OXPOP: a named topic, a number, a block, and the messages.
TEST(Triggers, OxpopMakesEveryRequestAndSaysWhenNoEngineAnswers) {
    ResidentPc none;
    none.install.clear();
    EXPECT_EQ(none.run("OXPOP.COM", "CHECK", ""), 1);
    EXPECT_NE(none.screen[0].find("No Orvex Engine is resident"), std::string::npos) << none.screen[0];

    ResidentPc pc;
    pc.install = "/P /Q /K=30,31,4";
    EXPECT_EQ(pc.run("OXPOP.COM", "CHECK", ""), 0);
    EXPECT_NE(pc.screen[0].find("keys 1Eh and 1Fh with shift state 04h"), std::string::npos) << pc.screen[0];

    struct Case {
        const char* tail;
        const char* title;  // the title row of the first pop-up screen
    };
    for (const Case c : {Case{"TOPIC spade", "The spade"}, Case{"NUMBER 5", "The hoe"}, Case{"NUMBER 0", "Main Menu"},
                         Case{"BLOCK - rake -", "The rake"}, Case{"BLOCK - #4 -", "The spade"},
                         Case{"TOPIC shovel", "Main Menu"}, Case{"RESUME", "Main Menu"}}) {
        SCOPED_TRACE(c.tail);
        ResidentPc r;
        EXPECT_EQ(r.run("OXPOP.COM", c.tail, ""), 3) << r.fault;
        EXPECT_NE(r.screen[1].find(c.title), std::string::npos) << r.screen[1];
        for (const std::string& row : r.screen) EXPECT_EQ(row.find("Unable"), std::string::npos);
        ASSERT_FALSE(r.looks.empty());
        EXPECT_TRUE(ResidentPc::runs_inside(r.looks.back(), kIntTimer)) << "served at a tick while OXPOP computes";
        ResidentPc done;
        EXPECT_EQ(done.run("OXPOP.COM", c.tail, "F9"), 0) << done.fault;
        done.expect_idle();
    }
}

}  // namespace
}  // namespace orvex::test
