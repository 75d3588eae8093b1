// Topic look-up: the word under a saved cursor, the first index entry that starts with the word, the
// first line recorded for going back to the index, and a whole look-up run to a far topic and back.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/database/lookup.h"
#include "engine/database/page_record.h"
#include "manuals.h"
#include "runs_fixture.h"
#include "engine/services/arena.h"
#include "engine/video/adapter.h"
#include "engine/video/screen_save.h"
#include "engine/video/text_output.h"
#include "engine/viewer/lookup_manuals.h"

namespace orvex::test {
namespace {

// An index whose entries lead to topics 3 to 8, in this order.
const std::string kIndexManual =
    "@name Index Test\n"
    "@topic title Title\n Title\n"
    "@topic index Index\n"
    " {COPY|copy}\n"
    " {FILES|files}\n"
    " {FILE.TXT|filetxt}\n"
    " {FORMAT|format}\n"
    " {PRINT|print}\n"
    " see {PRINTER|printer}S\n"
    "@topic main Main Menu\n Menu\n"
    "@topic copy Copy\n Copy\n"
    "@topic files Files\n Files\n"
    "@topic filetxt File.txt\n File.txt\n"
    "@topic format Format\n Format\n"
    "@topic print Print\n Print\n"
    "@topic printer Printer\n Printer\n";
constexpr int16_t kCopy = 3, kFiles = 4, kFileTxt = 5, kFormat = 6, kPrint = 7, kPrinter = 8;

TEST(Lookup, TheWordUnderTheSavedCursor) {
    struct Case {
        const char* row;
        int column;
        const char* word;  // as looked up (upper-cased)
        int16_t topic;
    };
    const std::string forty = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ";
    const Case cases[] = {
        {"COPY FILES, NOW", 5, "FILES", kFiles},         // the comma ends the word
        {"COPY FILES, NOW", 4, "COPY", kCopy},           // just after a word still takes it
        {"COPY FILES, NOW", 10, "FILES", kFiles},        // on the comma after it too
        {"TYPE file.txt", 11, "FILE.TXT", kFileTxt},     // the full stop belongs to the word
        {"C:\\DOS\\FORMAT", 7, "FORMAT", kFormat},       // the backslash ends it
        {"   COPY", 0, "", 0},                           // column 0 on a blank
        {",,, COPY", 2, "", 0},                          // only delimiters to the left
        {"COPY", 6, "COPY", kCopy},                      // two blanks after: the word to the left
        {forty.c_str(), 20, "ABCDEFGHIJABCDEFGHIJABCDEFGHIJA", 0},  // the first 31 letters
    };
    EngineRun r;
    r.put_source(kIndexManual);
    std::vector<std::pair<std::string, int16_t>> got;
    EXPECT_EQ(r.run_body("", [&](Engine& e) {
        video::video_detect(e);
        const uint16_t save = services::mem_alloc(e, video::screen_save_size(e));
        e.g.video.current_save = save;
        for (const Case& c : cases) {
            video::clear_screen(e, 0x07);
            video::put_string(e, c.row, 5, 0, 0x07);
            video::set_cursor(e, 5, uint16_t(c.column));
            video::save_screen(e, save);
            e.g.viewer.history_depth = 0;
            const int16_t t = viewer::word_at_cursor(e);
            got.emplace_back(e.g.startup.options.lookup_word, t);
        }
    }), 0);
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, cases[i].word) << cases[i].row << " @" << cases[i].column;
        EXPECT_EQ(got[i].second, cases[i].topic) << cases[i].row << " @" << cases[i].column;
    }
}

TEST(Lookup, TheFirstEntryThatStartsWithTheWord) {
    struct Case {
        const char* word;
        int16_t topic;
    };
    const Case cases[] = {
        {"PRINT", kPrint}, {"PRINTE", kPrinter}, {"print", kPrint}, {"PRINTERS", kPrinter},
        {"PRINTERSX", 0},  {"FIL", kFiles},      {"ZIP", 0},        {"", 0},
    };
    EngineRun r;
    r.put_source(kIndexManual);
    std::vector<int16_t> topics;
    std::vector<uint16_t> pushed;
    EXPECT_EQ(r.run_body("", [&](Engine& e) {
        for (const Case& c : cases) {
            char word[32];
            std::strcpy(word, c.word);
            e.g.viewer.history_depth = 0;
            topics.push_back(viewer::lookup_topic(e, word));
            pushed.push_back(e.g.viewer.history_depth);
        }
    }), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(topics.at(i), cases[i].topic) << cases[i].word;
        EXPECT_EQ(pushed.at(i), cases[i].topic ? 1 : 0) << cases[i].word;
    }
}

// An index of `lines` lines with entry A on line 10 and, when there is one, entry B on line 90.
std::string long_index(int lines) {
    std::string s = "@name Long\n@topic title Title\n Title\n@topic index Index\n";
    for (int i = 0; i < lines; ++i) s += i == 10 ? " {AAA|main}\n" : i == 90 ? " {BBB|main}\n" : " -\n";
    return s + "@topic main Main Menu\n Menu\n";
}

TEST(Lookup, TheIndexIsRecordedScrolledToShowTheEntry) {
    struct Case {
        int lines;
        const char* word;
        int16_t first_line;
    };
    for (const Case c : {Case{100, "BBB", 79}, Case{100, "AAA", 10}, Case{15, "AAA", 0}}) {
        SCOPED_TRACE(std::to_string(c.lines) + " " + c.word);
        EngineRun r;
        r.put_source(long_index(c.lines));
        viewer::HistoryEntry entry;
        uint16_t line = 0;
        EXPECT_EQ(r.run_body("", [&](Engine& e) {
            char word[32];
            std::strcpy(word, c.word);
            e.g.viewer.history_depth = 0;
            ASSERT_EQ(viewer::lookup_topic(e, word), 2);
            ASSERT_EQ(e.g.viewer.history_depth, 1);
            entry = e.g.viewer.history[0];
            line = database::link_line(e, uint16_t(e.g.viewer.page.page_buffer + entry.cursor));
        }), 0);
        EXPECT_EQ(entry.topic, 1);
        EXPECT_EQ(entry.first_line, c.first_line);
        EXPECT_EQ(line, std::string(c.word) == "AAA" ? 10 : 90);
    }
}

TEST(Lookup, AFarTopicAndBackToItsIndexEntry) {
    std::string s = "@name Far\n@topic title Title\n Title\n@topic index Index\n {ALPHA|main}\n {FIFTYSEVEN|#57}\n"
                    "@topic main Main Menu\n Menu\n";
    for (int t = 3; t <= 57; ++t) s += "@topic t" + std::to_string(t) + " Topic " + std::to_string(t) + "\n Text\n";
    OrvexRun r;
    r.put_source(s);
    EXPECT_EQ(r.run("fiftyseven", ""), 3);
    EXPECT_NE(r.row(1).find(" Topic 57 "), std::string::npos) << r.row(1);
    EXPECT_EQ(r.run("fiftyseven", "Esc"), 3);
    EXPECT_NE(r.row(1).find(" Index "), std::string::npos) << r.row(1);
    // The cursor stands on the entry: the link's cells are in the cursor colour, ALPHA's in the link colour.
    EXPECT_EQ(r.attr(4, 2), 0x70);
    EXPECT_EQ(r.attr(3, 2), 0x1E);
    EXPECT_EQ(r.run("fiftyseven", "Esc Esc"), 3);
    EXPECT_NE(r.row(1).find(" Main Menu "), std::string::npos) << r.row(1);
}

// Two manuals in the current directory: the first (AAA.OX) has no entry for TAR, the second has.
std::string small_manual(const std::string& name, const std::string& entries, const std::string& topics) {
    return "@name " + name + "\n@topic title Title\n Title\n@topic index Index\n" + entries +
           "@topic main Main Menu\n Menu of " + name + "\n" + topics;
}

TEST(Lookup, WithLookUpAllAWordTheActiveManualLacksOpensTheFirstOtherManualThatHasIt) {
    OrvexRun r;
    r.put_source(small_manual("First", " {LS|ls}\n", "@topic ls The ls page\n ls\n"), "AAA.OX");
    r.put_source(small_manual("Second", " {CP|cp}\n {TAR|tar}\n", "@topic cp Cp\n cp\n@topic tar The tar page\n tar\n"),
                 "BBB.OX");
    r.put_source(small_manual("Third", " {TAR|tar}\n", "@topic tar Third tar\n tar\n"), "CCC.OX");

    // Without the option the documented look-up: the active manual only, and the box.
    EXPECT_EQ(r.run("tar", ""), 3);
    bool box = false;
    for (const std::string& row : r.screen) box |= row.find("Unable to locate") != std::string::npos;
    EXPECT_TRUE(box);

    r.options = {"--lookup-all"};
    // The active manual still comes first.
    EXPECT_EQ(r.run("ls", ""), 3);
    EXPECT_NE(r.row(1).find(" The ls page "), std::string::npos) << r.row(1);
    // Then the others in list order: Second, not Third; its index is behind the page, then its Main Menu.
    EXPECT_EQ(r.run("tar", ""), 3);
    EXPECT_NE(r.row(1).find(" The tar page "), std::string::npos) << r.row(1);
    EXPECT_NE(r.row(0).find("Second"), std::string::npos) << r.row(0);
    EXPECT_EQ(r.run("tar", "Esc"), 3);
    EXPECT_NE(r.row(1).find(" Index "), std::string::npos) << r.row(1);
    EXPECT_EQ(r.attr(4, 2), 0x70);  // the cursor on the TAR entry, the second line of the index
    EXPECT_EQ(r.run("tar", "Esc Esc"), 3);
    EXPECT_NE(r.row(1).find(" Main Menu "), std::string::npos) << r.row(1);
    EXPECT_NE(r.row(3).find("Menu of Second"), std::string::npos) << r.row(3);
    // With /E going back from the page found ends the program, as in the first manual.
    EXPECT_EQ(r.run("/E tar", "Esc"), 0);
    // A word no manual has: the box, over the first manual.
    EXPECT_EQ(r.run("zip", ""), 3);
    box = false;
    for (const std::string& row : r.screen) box |= row.find("Unable to locate") != std::string::npos;
    EXPECT_TRUE(box);
    EXPECT_EQ(r.run("zip", "Enter Enter"), 3);
    EXPECT_NE(r.row(0).find("First"), std::string::npos) << r.row(0);
    EXPECT_NE(r.row(3).find("Menu of First"), std::string::npos) << r.row(3);
}

}  // namespace
}  // namespace orvex::test

namespace orvex::test {
namespace {

// Names as man(1) finds them: a whole entry in any manual before an entry the word only begins, a
// section when one is asked for, and the word under a pop-up's cursor with its section.
TEST(Lookup, AWholeEntryAnywhereBeforeAPrefixAndASectionWhenAsked) {
    OrvexRun r;
    r.put_source(small_manual("First", " {expand(1)|expand}\n {printf(1)|printf1}\n {Target directory|target}\n",
                              "@topic expand Expand one\n x\n@topic printf1 Printf one\n x\n@topic target Target dir\n x\n"),
                 "AAA.OX");
    r.put_source(small_manual("Second", " {ex(1)|ex}\n {printf(3)|printf3}\n {tar(1)|tar}\n {openssl(1ssl)|openssl}\n",
                              "@topic ex Ex one\n x\n@topic printf3 Printf three\n x\n@topic tar Tar one\n x\n"
                              "@topic openssl Openssl\n x\n"),
                 "BBB.OX");
    r.options = {"--lookup-all"};
    struct Case {
        const char* word;
        const char* title;
    };
    const Case cases[] = {
        {"ex", " Ex one "},              // not expand(1), which it only begins
        {"tar", " Tar one "},            // not "Target directory"
        {"printf", " Printf one "},      // the active manual's whole entry first
        {"printf(3)", " Printf three "}, // the section asked for
        {"PRINTF(1)", " Printf one "},
        {"openssl(1)", " Openssl "},     // a section with a suffix
        {"expa", " Expand one "},        // a prefix when no manual has the whole word
        {"targ", " Target dir "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(r.run(c.word, ""), 3);
        EXPECT_NE(r.row(1).find(c.title), std::string::npos) << r.row(1);
    }
}

TEST(Lookup, WholeEntries) {
    struct Case {
        const char* entry;
        const char* word;
        bool whole;
    };
    const Case cases[] = {
        {"TAR", "TAR", true},           {"TAR(1)", "TAR", true},        {"TAR(1)", "TAR(1)", true},
        {"TAR(1)", "TAR(8)", false},    {"TARGET", "TAR", false},       {"TAR-X(1)", "TAR", false},
        {"OPENSSL(1SSL)", "OPENSSL(1)", true}, {"OPENSSL(1SSL)", "OPENSSL(5)", false},
        {"PRINTF(3)", "PRINTF(", false}, {"A(B)(C)", "A", false},       {"LS", "LS(1)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(database::whole_entry(c.entry, c.word), c.whole) << c.entry << " " << c.word;
}

TEST(Lookup, TheWordUnderTheCursorKeepsItsSection) {
    struct Case {
        const char* row;
        int column;
        const char* word;
    };
    const Case cases[] = {
        {"see printf(3) here", 5, "printf(3)"},   // on the word
        {"see printf(3) here", 11, "printf(3)"},  // on the section
        {"see printf(3) here", 12, "printf(3)"},  // on its closing parenthesis
        {"see printf(3) here", 13, "printf(3)"},  // just after it
        {"call f(x, y)", 7, "x"},                 // not a section: the word under the cursor
        {"(3) alone", 1, "3"},
    };
    EngineRun r;
    r.put_source(kIndexManual);
    std::vector<std::string> got;
    EXPECT_EQ(r.run_body("", [&](Engine& e) {
        video::video_detect(e);
        const uint16_t save = services::mem_alloc(e, video::screen_save_size(e));
        e.g.video.current_save = save;
        for (const Case& c : cases) {
            video::clear_screen(e, 0x07);
            video::put_string(e, c.row, 5, 0, 0x07);
            video::set_cursor(e, 5, uint16_t(c.column));
            video::save_screen(e, save);
            database::take_word_at_cursor(e);
            got.emplace_back(e.g.startup.options.lookup_word);
        }
    }), 0);
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].word) << cases[i].row << " @" << cases[i].column;
}

}  // namespace
}  // namespace orvex::test
