// Every compile error and warning names its source line; --werror turns warnings into errors.
#include <gtest/gtest.h>

#include "ox_test_util.h"

namespace {

using ox_test::with_required;

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Pseudo-random letters, which the dictionary cannot shorten.
std::string noise_line(unsigned& seed, size_t length) {
    std::string s;
    for (size_t i = 0; i < length; ++i) {
        // The caller's seed is advanced, so successive lines continue one sequence instead of
        // repeating. Unsigned arithmetic wraps without harm.
        seed = seed * 1103515245u + 12345u;
        // Uses the bits from 16 up, since the low ones repeat after short cycles.
        s.push_back(char('a' + (seed >> 16) % 26));
    }
    return s;
}

TEST(CompileErrors, PointAtTheSourceLine) {
    unsigned seed = 1;
    std::string huge_page;
    // 700 lines of 78 letters are 54,600 characters. Line length and line count stay within their
    // limits, so the size of the record is what fails.
    for (int i = 0; i < 700; ++i) huge_page += noise_line(seed, 78) + "\n";
    std::string many_topics;
    for (int i = 3; i < 2100; ++i) many_topics += "@topic t" + std::to_string(i) + "\n";
    struct Case {
        const char* what;
        std::string source;
        std::string want;  // expected in the messages, file name and line included
    } cases[] = {
        {"unknown target", with_required(" ok\n {Go|nowhere}\n"), "manual.oxs:7: unknown target 'nowhere'"},
        {"no code page 437 form", with_required(" ok\n price 5 \u20AC\n"),
         "manual.oxs:7: character '\u20AC' (U+20AC) has no code page 437 form"},
        {"text line over 78", with_required(std::string(79, 'x') + "\n"),
         "manual.oxs:6: text line of 79 characters; a line holds at most 78"},
        {"title over 87", "@name T\n@topic a A\n@topic b B\n {B|b}\n@topic c " + std::string(88, 'x') + "\n",
         "manual.oxs:5: the title of topic 'c' is 88 characters; a title holds at most 87"},
        {"missing topic 2", "@name T\n@topic a A\n@topic b B\n {B|b}\n",
         "manual.oxs:4: a manual needs topics 0 (title page), 1 (index) and 2 (Main Menu); this one has 2: topic 2 is missing"},
        {"missing topics 0-2", "@name T\n", "manual.oxs:1: a manual needs topics 0"},
        {"missing name", "@topic a A\n@topic b B\n {B|b}\n@topic c C\n", "manual.oxs:1: the manual has no @name line"},
        {"header over the probe", with_required("", many_topics),
         "manual.oxs:2017: the manual has 2100 topics; beside its name and leading text the header holds at most "
         "2014: the header is 8436 bytes without a dictionary, and with the first byte of the first page it must "
         "fit the 8,096 bytes the engine reads to probe a file (341 bytes too many)"},
        {"lines over a wide page's count", with_required(repeat(" x\n", 65536)),
         "manual.oxs:5: topic 'main' has 65536 lines; a page holds at most 65535"},
        {"page too large for the data segment", with_required(huge_page),
         "manual.oxs:5: the page record of topic 'main' is"},
        {"link over 64 characters", with_required(" {" + std::string(65, 'x') + "|main}\n"),
         "manual.oxs:6: a link of 65 characters; a link covers at most 64"},
        {"tab", with_required("\tindented\n"), "manual.oxs:6: a tab character"},
        {"single brace", with_required(" a } b\n"), "manual.oxs:6: a single '}'"},
        {"unclosed link", with_required(" {Go main\n"), "manual.oxs:6: a link without '|' and a target"},
        {"unclosed hilite", with_required(" {*red\n"), "manual.oxs:6: a hilite '{*' not closed by '*}'"},
        {"link in a link", with_required(" {a {b|main}|main}\n"), "manual.oxs:6: a link inside a link"},
        {"marks in a title", "@name T\n@topic a {A|b}\n@topic b B\n {B|b}\n@topic c C\n",
         "manual.oxs:2: links and hilites can stand only in page text"},
        {"duplicate label", with_required("", "@topic main Again\n"),
         "manual.oxs:6: label 'main' already names topic 2 (line 5)"},
        {"bad byte escape", with_required(" {#G0}\n"), "manual.oxs:6: '{#' must be followed by two hexadecimal digits"},
        {"end mark in leading text", "@leading\nA \u2192 B\n@end\n" + with_required(""),
         "manual.oxs:2: the leading text cannot hold"},
        {"leading text over 512", "@leading\n" + repeat(std::string(70, 'x') + "\n", 8) + "@end\n" + with_required(""),
         "manual.oxs:1: the leading text is 576 bytes; it holds at most 512"},
        {"name over 49", "@name " + std::string(50, 'n') + "\n@topic a A\n@topic b B\n {B|b}\n@topic c C\n",
         "manual.oxs:1: the manual name is 50 characters; it holds at most 49"},
        {"narrow forced with a wide command", "@format narrow\n" + with_required(" {Opt|options}\n"),
         "manual.oxs:7: link target -8 needs a wide database"},
        {"header directive after a topic", with_required("@name Late\n"), "manual.oxs:6: @name belongs before the first @topic"},
        {"explicit dictionary over the probe",
         "@dictionary\n" + repeat(std::string(40, 'w') + "\n", 200) + "@end\n" + with_required(""),
         "manual.oxs:1: the header is"},
        {"hilite colour", with_required("@hilite 0 0 1 3\n x\n"), "manual.oxs:6: the hilite colour is 1 or 2"},
        {"unclosed block", "@name T\n@leading\nx\n", "manual.oxs:2: @leading block not closed by @end"},
        {"directive inside a block", "@name T\n@dictionary\nword\n" + with_required(""),
         "manual.oxs:4: @name inside a @dictionary block (is its @end missing?"},
    };
    for (const Case& c : cases) {
        // Compiled with default options, under which messages name the source manual.oxs.
        ox::CompileResult r = ox::compile_source(c.source);
        EXPECT_FALSE(r.ok()) << c.what;
        // A substring is enough, as one fault may bring further messages with it.
        EXPECT_NE(r.messages().find(c.want), std::string::npos) << c.what << "\n" << r.messages();
    }
}

TEST(CompileErrors, PageBudgetSaysByHowMuch) {
    unsigned seed = 7;
    std::string page;
    for (int i = 0; i < 700; ++i) page += noise_line(seed, 78) + "\n";
    ox::CompileResult r = ox::compile_source(with_required(page));
    // Stops here if the page compiles, since there would be no budget message to look for.
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.messages().find("bytes too many)"), std::string::npos) << r.messages();
    // Half the page fits.
    std::string half = page.substr(0, page.size() / 2);
    // A line is 79 bytes with its newline, so half of 55,300 is 27,650, exactly 350 whole lines.
    // The limit thus lies between 350 and 700 such lines, and the failure above comes from size,
    // not from the kind of text.
    EXPECT_TRUE(ox::compile_source(with_required(half)).ok());
}

TEST(CompileErrors, AllFaultsReportedInOneRun) {
    ox::CompileResult r = ox::compile_source(with_required(" {a|x1}\n {b|x2}\n" + std::string(80, 'z') + "\n"));
    EXPECT_NE(r.messages().find("manual.oxs:6: unknown target 'x1'"), std::string::npos);
    EXPECT_NE(r.messages().find("manual.oxs:7: unknown target 'x2'"), std::string::npos);
}

// The sources are legal but doubtful. A title of 80 characters is under the hard limit of 87, and
// a raw number such as #40 is let through where an unknown label would be an error.
TEST(CompileWarnings, WerrorTurnsThemIntoErrors) {
    struct Case {
        const char* what;
        std::string source;
        std::string want;
    } cases[] = {
        {"index without links", "@name T\n@topic a A\n@topic b B\n@topic c C\n",
         "manual.oxs:3: warning: the index page (topic 1) has no links"},
        {"title cut by the viewer", with_required("", "@topic long " + std::string(80, 't') + "\n"),
         "manual.oxs:6: warning: the title of topic 'long' is 80 characters"},
        {"raw topic number with no topic", with_required(" {x|#40}\n"),
         "manual.oxs:6: warning: a link to topic 40, which the manual does not have"},
    };
    for (const Case& c : cases) {
        ox::CompileResult lenient = ox::compile_source(c.source);
        // By default a warning leaves the result good, yet its text is still in messages().
        EXPECT_TRUE(lenient.ok()) << c.what;
        EXPECT_NE(lenient.messages().find(c.want), std::string::npos) << c.what << "\n" << lenient.messages();
        ox::CompileOptions strict;
        strict.werror = true;
        ox::CompileResult r = ox::compile_source(c.source, strict);
        EXPECT_FALSE(r.ok()) << c.what;
        // Under werror the word "warning:" has to vanish from the messages too, so that nothing
        // that stopped the compilation is still labelled as harmless.
        EXPECT_EQ(r.messages().find("warning:"), std::string::npos) << c.what;
    }
}

TEST(CompileErrors, FileNameAppearsInMessages) {
    ox::CompileOptions o;
    // The source is passed as text, so this name serves as a label in the messages; the test
    // creates no such file.
    o.file_name = "guide.oxs";
    ox::CompileResult r = ox::compile_source(with_required(" {x|nope}\n"), o);
    EXPECT_NE(r.messages().find("guide.oxs:6: unknown target 'nope'"), std::string::npos) << r.messages();
}

}  // namespace
