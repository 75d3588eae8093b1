// ORVEX.EXE run whole on the virtual PC: the banner, the no-database message, argument splitting and
// every option with its messages. Runs without manuals end after option parsing with the
// no-database message, and the data segment they leave behind is inspected.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc_run.h"

namespace orvex {
namespace {

using test::PcRun;

// A run without manuals prints this text only once its options have been accepted, so the tests
// below take it as proof of that. The exit code cannot tell, since it is 1 for a refused option
// too.
const char kNoDatabases[] =
    "\r\nCan't find any hypertext database files.\r\n"
    "Place the '.OX' file(s) in a directory on the DOS path.\r\n"
    " -OR-\r\nUse the DOS command:\r\n\r\n    SET HELPPATH=d:\\help_dirname\r\n\r\n"
    "before running this program.\r\n";
const char kUnknownOption[] = "\r\nOrvex Engine: Unknown command line option.\r\n";
const char kInvalidK[] = "\r\nOrvex Engine: Invalid value in /K option.\r\n";

// The argument table holds offsets from the start of the data segment, not host pointers, so each
// one is added to the segment's base. The strings are copied, so the result outlives the next run.
std::vector<std::string> arguments(PcRun& run) {
    DataSegment& g = run.segment();
    std::vector<std::string> out;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&g);
    for (int i = 0; i < g.startup.argument_count; ++i)
        out.emplace_back(reinterpret_cast<const char*>(base + g.startup.arguments[i]));
    return out;
}

TEST(Startup, VersionBannerEndsWithExitCodeOne) {
    PcRun run;
    EXPECT_EQ(run.orvex(" /V"), 1);
    EXPECT_EQ(run.console.out,
              "\r\nOrvex Display Engine Version 4.12\r\n"
              "Written from scratch by the Orvex developers; free to use and share.\r\n");
    // /V /P: the banner, and /P is never looked at.
    EXPECT_EQ(run.orvex(" /V /P"), 1);
    // /P sets stay_resident to 1 when it is read, as the splitting test shows, so 0 here means
    // that parsing stopped at /V.
    EXPECT_EQ(run.segment().startup.options.stay_resident, 0);
}

TEST(Startup, NoManualAnywhereGivesTheEightLineMessage) {
    PcRun run("WORK", {{"HELPPATH", "C:\\NOWHERE"}, {"PATH", "C:\\DOS"}});
    EXPECT_EQ(run.orvex(""), 1);
    EXPECT_EQ(run.console.out, kNoDatabases);
}

TEST(Startup, DosOneEndsAtOnceWithoutAMessage) {
    PcRun run;
    run.config.dos_major = 1;
    run.config.dos_minor = 10;
    // /Z is an unknown option and would otherwise give a message and exit code 1. Code 0 and an
    // empty console show that the DOS version is checked before a bad option is reported.
    EXPECT_EQ(run.orvex(" /Z"), 0);
    EXPECT_EQ(run.console.out, "");
}

TEST(Startup, EntrySizesTheSegmentAndKeepsProcessValues) {
    PcRun run;
    run.config.dos_major = 3;
    run.config.dos_minor = 30;
    EXPECT_EQ(run.orvex(" /K=30"), 1);
    // Segment numbers count 16-byte paragraphs, and the program lies in memory as PSP, code, data,
    // so adding the first two sizes to the PSP's segment gives the data segment.
    const uint16_t ds = uint16_t(run.last_psp + startup::kPspParagraphs + startup::kCodeParagraphs);
    // 64 KiB of data segment: the PSP's memory top is the segment's end.
    EXPECT_EQ(run.m->memory().read16(run.last_psp, 2), uint16_t(ds + 0x1000));
    DataSegment& g = run.segment();
    EXPECT_EQ(g.startup.psp_segment, run.last_psp);
    // DOS reports the major version in the low byte and the minor in the high byte: 30 is 1Eh, so
    // version 3.30 reads 1E03h.
    EXPECT_EQ(g.startup.dos_version, 0x1E03);
    EXPECT_EQ(g.services.env_segment, run.m->memory().read16(run.last_psp, 0x2C));
    EXPECT_EQ(g.services.arena_b.limit, 0xFFFF);
    EXPECT_STREQ(g.startup.command_tail, " /K=30");
}

TEST(Startup, AManualOnTheCurrentDirectoryIsOpenedWithItsColours) {
    PcRun run("DOCS");
    run.put_manual("DOCS/GUIDE.OX",
                   test::compile(test::manual_source("Guide", "@colour text=1Fh inverse=70h link=1Eh cursor=70h "
                                                              "border=17h hilite1=1Bh hilite2=1Ah\n")));
    // With a manual found, the program goes on past startup, and as no keys are supplied the run
    // stops where it waits for input. The segment is then inspected as it stands at that moment.
    EXPECT_EQ(run.orvex(""), test::kWaitsForInput);
    DataSegment& g = run.segment();
    EXPECT_EQ(g.database.manual_count, 1);
    EXPECT_STREQ(g.database.db.manual_name, "Guide");
    EXPECT_GT(g.database.db.database_handle, 0);
    EXPECT_EQ(g.database.colours.text_attr, 0x1F);
    EXPECT_EQ(g.database.colours.hilite2_attr, 0x1A);
}

// A '/' starts a new argument even without a blank before it, except right after another '/', so
// "a//e" gives "A" and "//E". A tab does not separate and stays inside its argument. Letters come
// back in upper case, and arguments after the eighth are dropped.
TEST(Startup, SplittingSeparatesOptionsAndKeepsEightArguments) {
    struct Case {
        const char* tail;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {" /p/q", {"/P", "/Q"}},
        {" /P /Q", {"/P", "/Q"}},
        {"/P/Q", {"/P", "/Q"}},
        {"   word  /e", {"WORD", "/E"}},
        {" a//e", {"A", "//E"}},
        {" a\tb c", {"A\tB", "C"}},
        {" a b c d e f g h i j", {"A", "B", "C", "D", "E", "F", "G", "H"}},
        {"", {}},
    };
    PcRun run;
    for (const Case& c : cases) {
        EXPECT_EQ(run.orvex(c.tail), 1) << c.tail;
        EXPECT_EQ(arguments(run), c.args) << c.tail;
    }
    run.orvex(" /p/q");
    EXPECT_EQ(run.segment().startup.options.stay_resident, 1);
    EXPECT_EQ(run.segment().startup.options.quiet, 1);
}

TEST(Startup, TheLastWordIsLookedUpAndALongWordIsCut) {
    PcRun run;
    run.orvex(" first second");
    EXPECT_STREQ(run.segment().startup.options.lookup_word, "SECOND");
    EXPECT_EQ(run.segment().startup.options.word_given, 1);
    // Splitting drops "ninth" before the word is chosen, so the last of the eight arguments kept,
    // "H", is the one looked up.
    run.orvex(" a b c d e f g h ninth");
    EXPECT_STREQ(run.segment().startup.options.lookup_word, "H");
    // The 36 characters are cut to 31: the 26 letters and the digits 0 to 4.
    run.orvex(" abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_STREQ(run.segment().startup.options.lookup_word, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
}

TEST(Startup, ATailTooLongForTheSplitBufferIsRefused) {
    // DOS passes the tail with its leading blank; each '/' after it gets one more.
    struct Case {
        std::string tail;
        bool fits;
        int arguments;
    };
    // The limit is 79 characters, counted after the blanks are inserted. A blank, 75 letters and
    // "/E" make 78, and the blank put before the '/' makes 79, which fits; with 76 letters it is
    // 80 and is refused.
    const Case cases[] = {
        {" " + std::string(78, 'w'), true, 1},
        {" " + std::string(79, 'w'), false, 0},
        {" " + std::string(75, 'w') + "/E", true, 2},
        {" " + std::string(76, 'w') + "/E", false, 0},
        {" " + std::string(75, 'w') + "//", true, 2},  // the second '/' gets no blank
    };
    PcRun run;
    for (const Case& c : cases) {
        EXPECT_EQ(run.orvex(c.tail), 1) << c.tail.size();
        if (c.fits) {
            EXPECT_NE(run.console.out, "\r\nOrvex Engine: Command line too long.\r\n") << c.tail.size();
            EXPECT_EQ(run.segment().startup.argument_count, c.arguments) << c.tail.size();
        } else {
            EXPECT_EQ(run.console.out, "\r\nOrvex Engine: Command line too long.\r\n") << c.tail.size();
        }
    }
}

TEST(Startup, KOptionValuesAndTheirNames) {
    struct Case {
        const char* tail;
        bool valid;
        // The third number uses the BIOS shift flags: 1 is the right Shift, 2 the left Shift, 4
        // Ctrl and 8 Alt. A mask of 3 therefore means both Shift keys together.
        startup::TriggerKeys keys;
        const char* names;
    };
    // The defaults are 35, 38 and 8. A first number left empty, or later numbers left out, keep
    // the value so far, so /K=32 after /K=30,31,4 changes only the 30. The character after K is
    // skipped even when it is a digit: /K35,38 reads 5. 99 is stored as given, while 100 and 200
    // leave the defaults. An empty third number after its comma counts as 0 and is refused.
    const Case cases[] = {
        {" /K=30", true, {30, 38, 8}, "Alt-A or Alt-L"},
        {" /K=0,0,4", true, {35, 38, 4}, "Ctrl-H or Ctrl-L"},
        {" /K=35,38,3", true, {35, 38, 3}, "Shift(Rt)-Shift(Lft)-H or Shift(Rt)-Shift(Lft)-L"},
        {" /K=99", true, {99, 38, 8}, "Alt-(none) or Alt-L"},
        {" /K35,38", true, {5, 38, 8}, "Alt-4 or Alt-L"},
        {" /K:100,200", true, {35, 38, 8}, "Alt-H or Alt-L"},
        {" /K=30,31,4 /K=32", true, {32, 31, 4}, "Ctrl-D or Ctrl-S"},
        {" /K=,31", true, {35, 31, 8}, "Alt-H or Alt-S"},
        {" /K", true, {35, 38, 8}, "Alt-H or Alt-L"},
        {" /K=95", false, {95, 38, 8}, "Alt- or Alt-L"},
        {" /K=35,38", true, {35, 38, 8}, "Alt-H or Alt-L"},
        {" /K=35,38,", false, {35, 38, 0}, "H or L"},
        {" /K=35,38,16", false, {35, 38, 16}, "H or L"},
    };
    PcRun run;
    for (const Case& c : cases) {
        EXPECT_EQ(run.orvex(c.tail), 1) << c.tail;
        EXPECT_EQ(run.console.out, c.valid ? std::string(kNoDatabases) : std::string(kInvalidK)) << c.tail;
        // These checks run for refused tails too: the numbers and the key names are left in the
        // segment even when the option is invalid. /K=95, for example, leaves 95 and the name
        // "Alt-".
        const startup::StartupGlobals& s = run.segment().startup;
        EXPECT_EQ(s.parsed_keys.resume_scan, c.keys.resume_scan) << c.tail;
        EXPECT_EQ(s.parsed_keys.lookup_scan, c.keys.lookup_scan) << c.tail;
        EXPECT_EQ(s.parsed_keys.shift_mask, c.keys.shift_mask) << c.tail;
        EXPECT_EQ(s.trigger_keys.resume_scan, c.keys.resume_scan) << c.tail;
        EXPECT_EQ(s.trigger_keys.shift_mask, c.keys.shift_mask) << c.tail;
        EXPECT_STREQ(s.key_names, c.names) << c.tail;
    }
}

TEST(Startup, FlagOptionsAndUnknownOptions) {
    struct Case {
        const char* tail;
        bool known;
        uint8_t quiet, window_mode, exit_after_lookup, stay_resident;
    };
    // The character after /Q selects window_mode, and only 1 and 2 are accepted; text after that
    // digit is ignored, as is text after /E and /P. So /Q1x acts as /Q1, but /Q3 and /QX are
    // refused.
    const Case cases[] = {
        {" /Q", true, 1, 0, 0, 0},      {" /Q1", true, 1, 1, 0, 0},   {" /q2", true, 1, 2, 0, 0},
        {" /Q1x", true, 1, 1, 0, 0},    {" /Eanything", true, 0, 0, 1, 0}, {" /Pxyz /E", true, 0, 0, 1, 1},
        {" /Q3", false, 0, 0, 0, 0},    {" /QX", false, 0, 0, 0, 0},  {" /Z", false, 0, 0, 0, 0},
        {" /", false, 0, 0, 0, 0},      {" /1", false, 0, 0, 0, 0},
    };
    PcRun run;
    for (const Case& c : cases) {
        EXPECT_EQ(run.orvex(c.tail), 1) << c.tail;
        EXPECT_EQ(run.console.out, c.known ? kNoDatabases : kUnknownOption) << c.tail;
        if (!c.known) continue;
        const startup::StartOptions& o = run.segment().startup.options;
        EXPECT_EQ(o.quiet, c.quiet) << c.tail;
        EXPECT_EQ(o.window_mode, c.window_mode) << c.tail;
        EXPECT_EQ(o.exit_after_lookup, c.exit_after_lookup) << c.tail;
        EXPECT_EQ(o.stay_resident, c.stay_resident) << c.tail;
    }
}

TEST(Startup, ShellTails) {
    // A plain shell gets a tail of one blank: count 1, the blank, then the CR, which the count
    // leaves out.
    const std::string plain("\x01\x20\x0D", 3);
    struct Case {
        const char* tail;
        std::string shell_tail;  // count byte, text, CR
    };
    // Only the first word of the command is put in upper case, and a trailing blank is dropped.
    // DOS alone, in either case, means a plain shell, while DOSKEY is a command. The count covers
    // "/c " as well: "/c DOSKEY" has 9 characters, hence 09h.
    const Case cases[] = {
        {" /X", plain},
        {" /X=DOS", plain},
        {" /x=dos", plain},
        {" /X:DOS", plain},
        {" /X=DOSKEY", "\x09/c DOSKEY\r"},
        {" /X=dir *.txt", "\x0C/c DIR *.txt\r"},
        {" /X=dir /w Ab", "\x0C/c DIR /w Ab\r"},
        {" word /X=type a.txt", "\x0D/c TYPE a.txt\r"},
        // The command reaches the shell as typed: no blank before its '/', its blanks kept.
        {" /X=echo a/b c", "\x0D/c ECHO a/b c\r"},
        {"/X=ls -d repro/../repro", "\x17/c LS -d repro/../repro\r"},
        {" /p/X=echo  /x=a//b ", "\x10/c ECHO  /x=a//b\r"},
    };
    PcRun run;
    for (const Case& c : cases) {
        EXPECT_EQ(run.orvex(c.tail), 1) << c.tail;
        const startup::StartOptions& o = run.segment().startup.options;
        EXPECT_EQ(o.shell_mode, 1) << c.tail;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(o.shell_tail)), c.shell_tail) << c.tail;
    }
    // The /X words are not taken as the word to look up.
    run.orvex(" /X=dir *.txt");
    EXPECT_EQ(run.segment().startup.options.word_given, 0);
    // The command's words are not arguments of the engine: a ninth word is not dropped, and the
    // options before /X= are still read.
    run.orvex(" /Q /X=echo 2 3 4 5 6 7 8 9");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(run.segment().startup.options.shell_tail)),
              "\x17/c ECHO 2 3 4 5 6 7 8 9\r");
    EXPECT_EQ(run.segment().startup.options.quiet, 1);
}

TEST(Startup, AShellCommandTooLongForTheTailIsRefused) {
    PcRun run;
    // The command tail's 79 characters leave room for 73 command characters after "  /X=".
    const std::string fits = " /X=" + std::string(73, 'c');
    EXPECT_EQ(run.orvex(fits), 1);
    EXPECT_EQ(run.console.out, kNoDatabases);
    // The count is 3 for "/c " plus the 73 command characters.
    EXPECT_EQ(run.segment().startup.options.shell_tail[0], 76);
    // A tail without the leading blank (as a program may pass it through load-and-execute) has room
    // for a command longer than shell_tail holds: 76 characters after "/X=" make 79 text bytes.
    run.console.out.clear();
    // The splitter is run alone on a tail written straight into the segment. At 79 characters the
    // tail is within the split limit, so it is the /X check that refuses it. The console was
    // cleared first because the message is compared whole.
    run.in_engine([](Engine& e) {
        std::strcpy(e.g.startup.command_tail, ("/X=" + std::string(76, 'c')).c_str());
        startup::split_arguments(e);
    });
    EXPECT_EQ(run.console.out, "\r\nOrvex Engine: Command in /X option too long.\r\n");
}

}  // namespace
}  // namespace orvex
