// Host options to HostOptions: a table of good command lines and one of bad ones with their message.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/options.h"

namespace host {
namespace {

// Feeds argument lists to parse_host_options and checks the options, the error or the warnings
// that come back. The tests go through parse, which adds the fixed variables and the working
// directory /tmp given here, so the expected environments and file paths do not depend on who runs
// the tests or from where. The real host still shows through in two places: the directories given
// to --drive must exist, and --boot-time now reads the clock. Several tests are a table walked by
// one loop, so a new case there is one more row.
HostEnvironment test_env() {
    return {{{"PATH", "/usr/bin"}, {"HOME", "/home/u"}, {"TERM", "xterm"}}, "/tmp"};
}

// Takes the list by value so that a test can write it in braces, with {} for an empty command
// line. A test that needs other variables calls parse_host_options itself, as the HELPPATH test
// does.
ParsedOptions parse(std::vector<std::string> args) { return parse_host_options(args, test_env()); }

// COPY ends the host options, so the first --rows sets 43 while the second one and its x are only
// tail text. Were x still read as a row count, the parse would fail, as "4x" does among the bad
// command lines.
TEST(Options, HostOptionsEndAtTheFirstDosArgument) {
    ParsedOptions p = parse({"--headless", "--rows", "43", "COPY", "/E", "--rows", "x"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.machine.rows, 43);
    EXPECT_TRUE(p.options.rows_given);
    EXPECT_EQ(p.options.tail, "COPY /E --rows x");

    // The lone -- is dropped and what follows is tail even if it looks like an option. Of the two
    // blanks before "two", one joins the arguments and the other is the argument's own.
    p = parse({"--headless", "--", "--not-an-option", " two  blanks "});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.options.tail, "--not-an-option  two  blanks ") << "joined with single blanks, unchanged";

    p = parse({});
    ASSERT_TRUE(p.ok());
    EXPECT_FALSE(p.options.headless);
    EXPECT_EQ(p.options.program, "ORVEX.EXE");
    EXPECT_EQ(p.options.tail, "");
    EXPECT_EQ(p.options.machine.environment, test_env().variables);
    EXPECT_EQ(p.options.machine.host_cwd, "/tmp");
}

// Both spellings of a value, --name VALUE and --name=VALUE, are mixed on one command line, and
// some options are repeated to show whether the later one adds to the earlier or replaces it.
TEST(Options, EveryOptionReachesItsField) {
    ParsedOptions p = parse({"--headless", "--keys", "F1 Enter", "--keys=Esc", "--screen", "-", "--attrs=a.txt",
                             "--state", "/x/s.json", "--adapter", "EGA", "--rows=50", "--dos-version", "3.3",
                             "--drive", "d=/tmp", "--drive", "D=/", "--env", "HELPPATH=/h", "--env", "PATH=/bin",
                             "--unset", "HOME", "--printer", "lpt.txt", "--no-mouse", "--fault", "c:notready:2",
                             "--fault", "A:WriteProtect", "--fault", "PRN:notready", "--fault", "lpt1:OutOfPaper:1", "--program", "command.com"});
    ASSERT_TRUE(p.ok()) << p.error;
    const HostOptions& o = p.options;
    const pc::MachineConfig& mc = o.machine;
    // A repeated --keys adds to the script: "F1 Enter" and "Esc" are joined with a blank.
    EXPECT_EQ(o.keys, "F1 Enter Esc");
    // The dash stands for standard output and must not be turned into a path. The relative a.txt
    // below becomes /tmp/a.txt, while the absolute state file stays as given.
    EXPECT_EQ(o.screen_file, "-");
    EXPECT_EQ(o.attrs_file, "/tmp/a.txt");
    EXPECT_EQ(o.state_file, "/x/s.json");
    EXPECT_EQ(mc.adapter, pc::Adapter::ega);
    EXPECT_EQ(mc.rows, 50);
    EXPECT_EQ(mc.dos_major, 3);
    EXPECT_EQ(mc.dos_minor, 30);
    ASSERT_EQ(mc.drives.size(), 1u) << "a drive given twice keeps the last mapping";
    EXPECT_EQ(mc.drives[0].letter, 'D');
    EXPECT_EQ(mc.drives[0].host_dir, "/");
    using Env = std::vector<std::pair<std::string, std::string>>;
    // The comparison includes the order: PATH keeps its place with the new value, HOME is gone,
    // and HELPPATH, which was not there before, goes to the end.
    EXPECT_EQ(mc.environment, (Env{{"PATH", "/bin"}, {"TERM", "xterm"}, {"HELPPATH", "/h"}}));
    EXPECT_EQ(mc.printer_file, "/tmp/lpt.txt");
    EXPECT_FALSE(mc.mouse);
    ASSERT_EQ(mc.faults.size(), 4u);
    EXPECT_EQ(mc.faults[0].kind, pc::FaultSpec::Kind::not_ready);
    EXPECT_EQ(mc.faults[0].drive, 'C');
    EXPECT_EQ(mc.faults[0].count, 2);
    EXPECT_EQ(mc.faults[1].kind, pc::FaultSpec::Kind::write_protect);
    EXPECT_EQ(mc.faults[1].drive, 'A');
    // No count was given, which is stored as -1; a count of 0 is refused in the table of bad
    // command lines.
    EXPECT_EQ(mc.faults[1].count, -1);
    // The same word gives another kind on a printer: C:notready is not_ready, PRN:notready is
    // printer_not_ready. LPT1 is taken as a printer too, in either case of letters.
    EXPECT_EQ(mc.faults[2].kind, pc::FaultSpec::Kind::printer_not_ready);
    EXPECT_EQ(mc.faults[3].kind, pc::FaultSpec::Kind::printer_out_of_paper);
    EXPECT_EQ(mc.faults[3].count, 1);
    EXPECT_EQ(o.program, "COMMAND.COM");
}

// The minor version is held in hundredths, as DOS reports it, so a single digit counts as tens:
// 3.3 gives 30 and 7.1 gives 10, while 3.31 gives 31.
TEST(Options, DosVersions) {
    struct Case {
        const char* text;
        int major, minor;
    } cases[] = {{"2.0", 2, 0}, {"3.3", 3, 30}, {"3.31", 3, 31}, {"6.22", 6, 22}, {"5.0", 5, 0}, {"7.1", 7, 10}};
    for (const Case& c : cases) {
        ParsedOptions p = parse({"--dos-version", c.text});
        ASSERT_TRUE(p.ok()) << c.text << ": " << p.error;
        EXPECT_EQ(p.options.machine.dos_major, c.major) << c.text;
        EXPECT_EQ(p.options.machine.dos_minor, c.minor) << c.text;
    }
}

TEST(Options, BootTimes) {
    struct Case {
        const char* text;
        // The date is counted as it reads, with no time zone applied: 13:05:30 is exactly 30 more
        // than 13:05, and a date without a time means midnight.
        int64_t seconds;  // since 1970 of the PC's calendar
    } cases[] = {
        {"1980-01-01", 315'532'800},
        {"2027-01-02T13:05", 1'798'895'100},
        {"2027-01-02 13:05:30", 1'798'895'130},
        {"2024-02-29T23:59:59", 1'709'251'199},
        {"2107-12-31T23:59:59", 4'354'819'199},
    };
    for (const Case& c : cases) {
        ParsedOptions p = parse({"--boot-time", c.text});
        ASSERT_TRUE(p.ok()) << c.text << ": " << p.error;
        EXPECT_EQ(p.options.boot_time, c.seconds) << c.text;
    }
    EXPECT_FALSE(parse({}).options.boot_time.has_value());
    // The clock moves during the test, so "now" is checked against a reading taken before the
    // parse and one taken after it, not for equality.
    const int64_t before = host_local_time();
    ParsedOptions now = parse({"--boot-time=now"});
    ASSERT_TRUE(now.options.boot_time.has_value());
    EXPECT_GE(*now.options.boot_time, before);
    EXPECT_LE(*now.options.boot_time, host_local_time());
    // The first two lie one day outside the accepted range, 1980 to 2107; 2023-02-29 fails because
    // 2023 is no leap year. The others have a field out of range, a missing digit or minutes, a
    // trailing zone letter, or no date at all.
    for (const char* bad : {"1979-12-31", "2108-01-01", "2023-02-29", "2027-13-01", "2027-01-02T24:00",
                            "2027-01-02T12:60", "2027-1-2", "2027-01-02T12", "2027-01-02T12:00:00Z", "yesterday", ""}) {
        ParsedOptions p = parse({"--boot-time", bad});
        EXPECT_FALSE(p.ok()) << bad;
        EXPECT_NE(p.error.find("--boot-time " + std::string(bad) + ": give now, or a date"), std::string::npos) << p.error;
    }
}

TEST(Options, BadCommandLinesGiveOneMessageNamingTheProblem) {
    struct Case {
        std::vector<std::string> args;
        // Only a part of the error has to match, so a row can hold just the words that tell its
        // problem from the others.
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown host option --bogus"},
        {{"--rows"}, "--rows needs a value"},
        {{"--rows", "23"}, "--rows 23: the rows must be a number from 24 to 50"},
        {{"--rows", "51"}, "from 24 to 50"},
        {{"--rows", "4x"}, "--rows 4x"},
        {{"--adapter", "hercules"}, "--adapter hercules: choose mda, cga, ega or vga"},
        {{"--adapter", "cga", "--rows", "43"}, "MDA and CGA show 25 rows only"},
        {{"--dos-version", "5"}, "--dos-version 5:"},
        {{"--dos-version", "1.0"}, "--dos-version 1.0:"},
        {{"--dos-version", "5.123"}, "--dos-version 5.123:"},
        {{"--drive", "C"}, "--drive C: give X=DIR"},
        {{"--drive", "1=/tmp"}, "--drive 1=/tmp"},
        {{"--drive", "E=/no/such/dir"}, "/no/such/dir is not a directory"},
        {{"--env", "NOVALUE"}, "--env NOVALUE: give NAME=VALUE"},
        {{"--env", "=x"}, "--env =x"},
        {{"--unset", "A=B"}, "--unset A=B"},
        {{"--fault", "C:broken"}, "--fault C:broken"},
        {{"--fault", "C:notready:0"}, "--fault C:notready:0"},
        {{"--fault", "PRN:writeprotect"}, "--fault PRN:writeprotect"},
        {{"--fault", "CD:notready"}, "--fault CD:notready"},
        {{"--program", "C:\\X.EXE"}, "--program C:\\X.EXE"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--headless", "--keys", "F1 F13 Enter"}, "--keys: bad key script token \"F13\""},
        {{"--keys", "F1"}, "--keys needs --headless"},
        {{"--screen", "-"}, "--screen needs --headless"},
        {{"--headless", "--screen", ""}, "--screen needs a file name"},
        {{"--headless", std::string(127, 'x')}, "127 characters long; DOS holds 126"},
        // Control characters from an argument are shown, not sent to the terminal (found by fuzzing).
        {{"--he\n--f\x1b[2J"}, "unknown host option --he\\x0A--f\\x1B[2J (see --help)"},
        {{"--rows", "4\r5"}, "--rows 4\\x0D5:"},
        // Host options before --request are checked, then refused: the running orvex has its own.
        {{"--rows", "30", "--request", "check"}, "--rows has no effect on --request"},
        {{"--headless", "--request=topic", "x"}, "--headless has no effect on --request"},
        {{"--rows", "x", "--request", "check"}, "--rows x:"},
    };
    // The first argument labels a failure, so a row needs at least one. The checks for a newline
    // and an escape character run on each row, but matter most for those whose arguments contain
    // control characters.
    for (const Case& c : cases) {
        ParsedOptions p = parse(c.args);
        ASSERT_FALSE(p.ok()) << c.args[0];
        EXPECT_NE(p.error.find(c.message), std::string::npos) << "got: " << p.error;
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
        EXPECT_EQ(p.error.find('\x1b'), std::string::npos) << p.error;
    }
    // The other side of the limit: 126 characters pass where the table's 127 are refused.
    EXPECT_TRUE(parse({"--headless", std::string(126, 'x')}).ok());
}

// Without --headless, --keys F1 is an error in the table above; asking for help must still succeed
// with it on the line.
TEST(Options, HelpAndVersionWinOverMissingPieces) {
    ParsedOptions p = parse({"--help", "--keys", "F1"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_TRUE(p.options.help);
    EXPECT_NE(usage_text().find("--fault FAULT"), std::string::npos);
    EXPECT_TRUE(parse({"--version"}).options.version);
    EXPECT_EQ(version_text().rfind("orvex ", 0), 0u);
    p = parse({"-h", "--keys", "F1"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_TRUE(p.options.help) << "-h works like --help";
    EXPECT_EQ(parse({"--headless", "-h"}).options.tail, "") << "also after other host options";
    EXPECT_EQ(parse({"COPY", "-h"}).options.tail, "COPY -h") << "a DOS argument is passed on unchanged";
    for (const char* dos : {"/E", "/K", "/M", "/P", "/Q", "/V", "/X", "WORD", "HELPPATH"})
        EXPECT_NE(usage_text().find(dos), std::string::npos) << dos;
}

// A host option typed after a DOS argument goes to the program as DOS text, as the command line
// says, but the user is told; after a lone "--" the user asked for exactly that, so nothing is said.
TEST(Options, HostOptionsAmongDosArgumentsAreWarnedAbout) {
    struct Case {
        std::vector<std::string> args;
        std::string tail;
        // Also fixes the number of warnings: an empty list means that none may be given. F10 is
        // not listed because it is only the text after --keys, not an option.
        std::vector<std::string> warned;  // the arguments a warning names
    } cases[] = {
        {{"/Q", "--keys", "F10"}, "/Q --keys F10", {"--keys"}},
        {{"--headless", "COPY", "--rows=43", "/E", "--screen"}, "COPY --rows=43 /E --screen", {"--rows=43", "--screen"}},
        {{"--", "/Q", "--keys", "F10"}, "/Q --keys F10", {}},
        {{"/Q", "-", "--", "-x"}, "/Q - -- -x", {}},
        {{"/Q"}, "/Q", {}},
    };
    for (const Case& c : cases) {
        ParsedOptions p = parse(c.args);
        ASSERT_TRUE(p.ok()) << p.error;
        EXPECT_EQ(p.options.tail, c.tail);
        // Stops here on a different count, since the loop below indexes both lists together.
        ASSERT_EQ(p.warnings.size(), c.warned.size()) << c.tail;
        for (size_t i = 0; i < c.warned.size(); ++i) {
            // The comparison serves as an index, 0 or 1, that skips a leading --headless to reach
            // the first DOS argument: /Q in the first row, COPY in the second. A row with more
            // host options in front would need another way to find it.
            EXPECT_NE(p.warnings[i].find(c.warned[i] + " follows the DOS argument " + c.args[c.args[0] == "--headless"]),
                      std::string::npos)
                << p.warnings[i];
            EXPECT_EQ(p.warnings[i].find('\n'), std::string::npos);
        }
    }
}

// Whether the user chose a HELPPATH: in the host's environment (even empty), or with --env or --unset.
TEST(Options, HelppathGivenByTheUser) {
    EXPECT_FALSE(parse({"--headless"}).options.helppath_given);
    EXPECT_TRUE(parse({"--env", "HELPPATH=C:\\HELP"}).options.helppath_given);
    EXPECT_TRUE(parse({"--env", "helppath=/x"}).options.helppath_given);
    // HELPPATH is not in the test environment, so unsetting it changes no variable, yet it still
    // counts as the user's choice.
    EXPECT_TRUE(parse({"--unset", "HELPPATH"}).options.helppath_given);
    // The whole name has to match; HELP is a different variable.
    EXPECT_FALSE(parse({"--env", "HELP=/x"}).options.helppath_given);
    HostEnvironment env = test_env();
    env.variables.emplace_back("HELPPATH", "");
    EXPECT_TRUE(parse_host_options({}, env).options.helppath_given);
}

}  // namespace
}  // namespace host
