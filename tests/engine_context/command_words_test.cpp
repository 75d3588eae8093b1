// What the look-up over a shell reads from its command line: a row per case, the cursor marked by
// '^' in the line (the character after it is the one under the cursor; at the end: just after).
#include "engine/viewer/command_words.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex::viewer {
namespace {

using On = CommandWords::On;

// Runs parse_command_line over command lines with a marked cursor and compares what it reports
// with a table of expected words. Each row passes through read, which turns the mark into a cursor
// index, before its fields are checked. A second test feeds in one very long line to check that an
// option word stays within its size limit.
struct Case {
    const char* line;
    On on;
    const char* command;
    const char* subcommand;
    const char* option;
    const char* whole;
};

CommandWords read(const char* marked) {
    std::string line = marked;
    // The mark's index becomes the cursor once the mark is gone: "grep -^r foo" parses as "grep -r
    // foo" with cursor 6, the r. Every line needs a mark, since erase throws std::out_of_range
    // when find returns npos.
    const size_t cursor = line.find('^');
    line.erase(cursor, 1);
    return parse_command_line(line.data(), line.size(), cursor);
}

TEST(CommandWords, FindTheCommandSubcommandAndOptionUnderTheCursor) {
    // In a bundle such as -rf the cursor picks the letter: on the dash it is the first, just after
    // the end the last, and whole keeps the full word. A long name after a single dash is split
    // the same way, so "-na^me" expects -m with whole "-name".
    const Case cases[] = {
        {"grep -^r foo", On::option, "grep", "", "-r", "-r"},
        {"grep -r^ foo", On::option, "grep", "", "-r", "-r"},
        {"tar -x^", On::option, "tar", "", "-x", "-x"},
        {"git commit --am^end", On::option, "git", "commit", "--amend", "--amend"},
        {"ls --color=alw^ays", On::option, "ls", "", "--color", "--color"},
        {"rm -^rf dir", On::option, "rm", "", "-r", "-rf"},
        {"rm -r^f dir", On::option, "rm", "", "-f", "-rf"},
        {"rm ^-rf dir", On::option, "rm", "", "-r", "-rf"},
        {"rm -rf^ dir", On::option, "rm", "", "-f", "-rf"},
        {"find . -na^me x", On::option, "find", ".", "-m", "-name"},
        {"cat notes | sort -^n", On::option, "sort", "", "-n", "-n"},
        {"cat no^tes | sort -n", On::subcommand, "cat", "notes", "", ""},
        {"make && ./run^", On::command, "run", "", "", ""},
        {"a; b^ c", On::command, "b", "", "", ""},
        {"sudo apt-get inst^all vim", On::subcommand, "apt-get", "install", "", ""},
        {"sudo -u root ls -^l", On::option, "ls", "", "-l", "-l"},
        {"sudo -^u root ls -l", On::option, "sudo", "", "-u", "-u"},
        {"su^do ls", On::command, "sudo", "", "", ""},
        {"sudo l^s", On::command, "ls", "", "", ""},
        {"env LANG=C FOO=1 sort -^u", On::option, "sort", "", "-u", "-u"},
        {"time nice -n 5 make -^j4", On::option, "make", "", "-j", "-j4"},
        {"timeout 5s curl -^s url", On::option, "curl", "", "-s", "-s"},
        {"systemctl sta^tus", On::subcommand, "systemctl", "status", "", ""},
        {"ip route sh^ow", On::argument, "ip", "route", "", ""},
        {"/usr/bin/gr^ep x", On::command, "grep", "", "", ""},
        {"echo \"a | b\" | wc -^l", On::option, "wc", "", "-l", "-l"},
        {"ls -l ^", On::command, "ls", "", "", ""},
        {"ls $(which gr^ep)", On::subcommand, "which", "grep", "", ""},
        {"^", On::nothing, "", "", "", ""},
        {"   ^", On::nothing, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandWords w = read(c.line);
        EXPECT_EQ(w.on, c.on);
        EXPECT_STREQ(w.command, c.command);
        EXPECT_STREQ(w.subcommand, c.subcommand);
        // Other rows leave option and whole empty in the table without requiring the parser to do
        // so.
        if (c.on == On::option) {
            EXPECT_STREQ(w.option, c.option);
            EXPECT_STREQ(w.whole, c.whole);
        }
    }
}

TEST(CommandWords, LongWordsAreCutAndManyWordsDoNotOverrun) {
    std::string line = "cmd";
    // Each pass adds 63 characters, so the line grows to 3 + 200 * 63 = 12603, and the cursor ends
    // just after the last word.
    for (int i = 0; i < 200; ++i) line += " --" + std::string(60, char('a' + i % 26));
    const CommandWords w = parse_command_line(line.data(), line.size(), line.size());
    EXPECT_STREQ(w.command, "cmd");
    // Strictly less, so that the terminating NUL fits within kCommandWordSize too.
    EXPECT_LT(std::string(w.option).size(), kCommandWordSize);
}

}  // namespace
}  // namespace orvex::viewer
