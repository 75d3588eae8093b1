// Printing, read back from the printer file of whole ORVEX.EXE runs: the layout with its continuation
// headers for F4 and Shift-F4, the filter on and off, a page with no lines, a long title, and a printer
// that is not ready.
#include <gtest/gtest.h>

#include <string>

#include "menus_fixture.h"

namespace orvex::viewer {
namespace {

using test::MenuRun;

// A manual whose Main Menu (the first page shown) is the page to print.
std::string manual(const std::string& title, const std::string& lines, const std::string& header = "") {
    return "@name Print Test\n" + header + "@topic title Title\n x\n@topic index Index\n x\n@topic main " + title + "\n" +
           lines + "@end\n";
}

std::string numbered_lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

// The page title as the viewer keeps it: centred in 78 columns, the odd blank on the right.
std::string centred(const std::string& t) {
    const size_t before = (78 - t.size()) / 2;
    return std::string(before, ' ') + t + std::string(78 - t.size() - before, ' ');
}

const std::string kOpening = " \r\n \r\n \r\n";
const std::string kAfterTitle = "\r\n \r\n";

std::string print(MenuRun& run, const std::string& source, const std::string& key = "F4") {
    run.put_source(source);
    run.options = {"--printer", run.path("PRN.TXT").string()};
    EXPECT_EQ(run.run_orvex(key + " F9"), 0);
    return run.file("PRN.TXT");
}

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST(Print, PageWithNoLinesIsOpeningTitleAndClosing) {
    MenuRun run;
    EXPECT_EQ(print(run, manual("Empty", "")), kOpening + centred("Empty") + kAfterTitle + "\f");
}

TEST(Print, TwoLinesExactly) {
    MenuRun run;
    EXPECT_EQ(print(run, manual("Two", "first\n  second\n")),
              kOpening + centred("Two") + kAfterTitle + "first\r\n  second\r\n\f");
}

TEST(Print, ContinuationHeadersFallAfterEachPrintedPage) {
    struct Case {
        int lines;
        const char* key;
        int headers;  // continuation headers expected
    } cases[] = {{55, "F4", 0}, {56, "F4", 1}, {111, "F4", 2}, {77, "Shift-F4", 0}, {78, "Shift-F4", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, " + c.key);
        MenuRun run;
        const std::string printed = print(run, manual("Numbers", numbered_lines(c.lines)), c.key);
        const int n = std::string(c.key) == "F4" ? 55 : 77;
        const std::string header = "\f \r\n \r\n \r\n" + centred("Numbers").substr(0, 65) + "  ...continued" + kAfterTitle;
        EXPECT_EQ(int(count(printed, "...continued")), c.headers);
        for (int h = 1; h <= c.headers; ++h)
            EXPECT_NE(printed.find("line " + std::to_string(h * n - 1) + "\r\n" + header + "line " + std::to_string(h * n) + "\r\n"),
                      std::string::npos);
        EXPECT_EQ(int(count(printed, "\f")), c.headers + 1);
        EXPECT_EQ(printed.substr(printed.size() - 1), "\f");
    }
}

TEST(Print, FilterOnAndOff) {
    // ═ (CDh), é (82h), a tab, a bell (07h), ► (10h) and a plain letter.
    const std::string line = "{#CD}{#CD} {#82} {#09} {#07} {#10} z\n";
    struct Case {
        const char* filter;
        std::string printed;
    } cases[] = {
        {"on", "== * * o > z"},
        {"off", "\xCD\xCD \x82     \x10 z"},  // tab and bell become blanks
        {"02", "\xCD\xCD \x82 \x09 \x07 \x10 z"},  // any other value sends every byte unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        MenuRun run;
        const std::string printed =
            print(run, manual("Filter", line, std::string("@printer-filter ") + c.filter + "\n"));
        EXPECT_EQ(printed, kOpening + centred("Filter") + kAfterTitle + c.printed + "\r\n\f");
    }
}

TEST(Print, LongTitleIsCutTo65BeforeContinued) {
    const std::string title(87, 'T');  // the viewer shows 75 of it and "..."
    MenuRun run;
    const std::string printed = print(run, manual(title, numbered_lines(56)));
    const std::string shown = std::string(75, 'T') + "...";
    EXPECT_EQ(printed.substr(kOpening.size(), 78), shown);
    EXPECT_NE(printed.find("\f \r\n \r\n \r\n" + std::string(65, 'T') + "  ...continued\r\n \r\n"), std::string::npos);
}

TEST(Print, ThePageOnTheScreenDoesNotChange) {
    const std::string source = manual("Same", "{#CD} line\n", "@printer-filter on\n");
    MenuRun plain, printed;
    plain.put_source(source);
    plain.run_orvex("");
    printed.put_source(source);
    printed.options = {"--printer", printed.path("PRN.TXT").string()};
    printed.run_orvex("F4");
    EXPECT_EQ(printed.file("PRN.TXT").find("= line"), kOpening.size() + 78 + kAfterTitle.size());
    EXPECT_EQ(printed.screen, plain.screen);
    EXPECT_EQ(printed.attrs, plain.attrs);
}

TEST(Print, PrinterNotReadyShowsTheBoxRetryPrintsCancelBeeps) {
    const std::string source = manual("Ready", "one line\n");
    {
        SCOPED_TRACE("no printer: the box waits for an answer");
        MenuRun run;
        run.put_source(source);
        EXPECT_EQ(run.run_orvex("F4"), host::kExitInputRanOut);
        EXPECT_EQ(run.cells(10, 22, 36), "║ ** Error with disk or printer ** ║");
    }
    {
        SCOPED_TRACE("the fault clears: R prints the whole page");
        MenuRun run;
        run.put_source(source);
        run.options = {"--printer", run.path("PRN.TXT").string(), "--fault", "PRN:notready:1"};
        EXPECT_EQ(run.run_orvex("F4 r F9"), 0);
        EXPECT_EQ(run.file("PRN.TXT"), kOpening + centred("Ready") + kAfterTitle + "one line\r\n\f");
    }
    {
        SCOPED_TRACE("C: nothing printed, the bell, the page as it was");
        MenuRun run, plain;
        run.put_source(source);
        plain.put_source(source);
        plain.run_orvex("");
        run.options = {"--printer", run.path("PRN.TXT").string(), "--fault", "PRN:outofpaper"};
        EXPECT_EQ(run.run_orvex("F4 c"), host::kExitInputRanOut);
        EXPECT_EQ(run.file("PRN.TXT"), "");
        EXPECT_EQ(run.bells, 2);  // the box's own bell, then the failed print's
        EXPECT_EQ(run.screen, plain.screen);
    }
}

}  // namespace
}  // namespace orvex::viewer
