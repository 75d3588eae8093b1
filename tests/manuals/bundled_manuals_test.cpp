// The bundled manuals: both compile with warnings as errors, every index entry is found by a look-up
// of its own text, every shell command is found by its name, the Main Menus reach every topic, and
// the title pages leave the rows the title screen draws over free.
//
// The look-up here follows the engine's rule for the index page: the entries are the links of
// topic 1 in table order, a word matches an entry when it equals, case ignored, the text that
// starts at the link's column (what follows the entry on its line counts for longer words), the
// first match wins, and only 31 characters of a word are used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "ox/compiler.h"
#include "ox/reader.h"
#include "tests/support/scratch_dir.h"

namespace {

ox::Manual compile_bundled(const std::string& stem) {
    std::ifstream in(std::string(ORVEX_SOURCE_DIR) + "/manuals/" + stem + ".oxs", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << stem << ".oxs not found";
    ox::CompileOptions options;
    options.file_name = stem + ".oxs";
    options.werror = true;
    ox::CompileResult compiled = ox::compile_source(text.str(), options);
    EXPECT_TRUE(compiled.ok()) << compiled.messages();
    EXPECT_TRUE(compiled.diagnostics.empty()) << compiled.messages();
    ox::ReadResult read = ox::read_database(compiled.bytes);
    EXPECT_TRUE(read.ok) << read.error;
    return read.manual;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

// The target of the first index entry the word matches, or 0 when none does.
int look_up(const ox::Manual& m, std::string word) {
    if (word.empty()) return 0;
    word = upper(word.substr(0, 31));
    const ox::Page& index = m.topics.at(1);
    for (const ox::Link& link : index.links) {
        std::string line = link.line < index.lines.size() ? upper(index.lines[link.line]) : "";
        if (line.compare(link.column, word.size(), word) == 0 && line.size() >= link.column + word.size())
            return link.target;
    }
    return 0;
}

std::string link_text(const ox::Page& page, const ox::Link& link) {
    return page.lines.at(link.line).substr(link.column, link.width + 1u);
}

// Every topic from 3 on is the target of a link on the Main Menu.
void expect_main_menu_reaches_every_topic(const ox::Manual& m) {
    std::set<int> reached;
    for (const ox::Link& link : m.topics.at(2).links) reached.insert(link.target);
    for (int t = 3; t < int(m.topics.size()); ++t)
        EXPECT_TRUE(reached.count(t)) << "the Main Menu has no link to \"" << m.topics[t].title << '"';
}

// The title screen writes the engine's lines on rows 21 and 22 and animates a frame on rows 17 to 20,
// columns 13 to 68, around rows 18 and 19; nothing of the title page may stand where they go.
void expect_title_page_clear_of_the_title_screen(const ox::Manual& m) {
    const std::vector<std::string>& rows = m.topics.at(0).lines;
    auto blank = [&](size_t row, size_t from, size_t to) {
        if (row >= rows.size()) return true;
        for (size_t col = from; col <= to && col < rows[row].size(); ++col)
            if (rows[row][col] != ' ') return false;
        return true;
    };
    EXPECT_LE(rows.size(), 21u) << "rows 21 and up are covered by the engine's lines and the prompt";
    EXPECT_TRUE(blank(17, 13, 68)) << "row 17 holds the frame's top line";
    EXPECT_TRUE(blank(20, 13, 68)) << "row 20 holds the frame's bottom line";
    for (size_t row : {18u, 19u}) {
        EXPECT_TRUE(blank(row, 13, 13)) << "row " << row << " column 13 holds a side of the frame";
        EXPECT_TRUE(blank(row, 68, 68)) << "row " << row << " column 68 holds a side of the frame";
    }
}

TEST(BundledManuals, EveryIndexEntryIsFoundByItsOwnText) {
    for (const char* stem : {"orvex", "shell"}) {
        ox::Manual m = compile_bundled(stem);
        ASSERT_GE(m.topics.size(), 3u);
        const ox::Page& index = m.topics[1];
        ASSERT_FALSE(index.links.empty()) << stem;
        for (const ox::Link& link : index.links) {
            std::string entry = link_text(index, link);
            EXPECT_GE(link.target, 0) << stem << ": index entry \"" << entry << "\" names a command";
            EXPECT_EQ(look_up(m, entry), link.target) << stem << ": \"" << entry << "\" finds another entry";
            EXPECT_EQ(look_up(m, upper(entry)), link.target) << stem << ": " << entry;
        }
    }
}

TEST(BundledManuals, EveryShellCommandIsFoundByItsName) {
    ox::Manual m = compile_bundled("shell");
    EXPECT_GE(m.topics.size(), 3u + 60u) << "fewer than 60 commands";
    for (int t = 3; t < int(m.topics.size()); ++t) {
        // A command page's title begins with its name: "ls: list directory contents",
        // "jobs, fg, bg: control the jobs of the shell".
        const std::string& title = m.topics[t].title;
        std::string name = title.substr(title.find_first_not_of(' '));
        name = name.substr(0, name.find_first_of(":,"));
        ASSERT_FALSE(name.empty()) << title;
        EXPECT_EQ(look_up(m, name), t) << "looking up " << name;
    }
    // Names that begin other names, and aliases, find their own pages.
    auto topic_titled = [&](const std::string& start) {
        for (int t = 3; t < int(m.topics.size()); ++t)
            if (m.topics[t].title.find_first_not_of(' ') == m.topics[t].title.find(start)) return t;
        return -1;
    };
    struct Case { const char* word; const char* page; };
    for (Case c : {Case{"rm", "rm:"}, Case{"rmdir", "rmdir:"}, Case{"ss", "ss:"}, Case{"ssh", "ssh:"},
                   Case{"ssh-keygen", "ssh-keygen:"}, Case{"su", "su:"}, Case{"SUDO", "sudo:"},
                   Case{"gunzip", "gzip:"}, Case{"fg", "jobs,"}, Case{"vi", "vim:"}, Case{"Vim", "vim:"}})
        EXPECT_EQ(look_up(m, c.word), topic_titled(c.page)) << c.word;
    EXPECT_EQ(look_up(m, "nosuchcommand"), 0);
}

TEST(BundledManuals, GuideLookUpsFindTheirChapters) {
    ox::Manual m = compile_bundled("orvex");
    auto topic_titled = [&](const std::string& title) {
        for (int t = 0; t < int(m.topics.size()); ++t)
            if (m.topics[t].title.find(title) != std::string::npos) return t;
        return -1;
    };
    struct Case { const char* word; const char* chapter; };
    for (Case c : {Case{"F1", "instruction screens"}, Case{"F10", "Leaving"}, Case{"print", "Printing"},
                   Case{"printing", "Printing"}, Case{"HELPPATH", "where they are found"},
                   Case{"manuals", "where they are found"}, Case{"resident", "Resident mode"},
                   Case{"Alt-L", "Resident mode"}, Case{"upper", "Window sizes"}, Case{"Up", "Moving"},
                   Case{"shift-f4", "Printing"}, Case{"trigger", "trigger keys"}})
        EXPECT_EQ(look_up(m, c.word), topic_titled(c.chapter)) << c.word;
}

TEST(BundledManuals, MainMenusReachEveryTopicAndTitlePagesFitTheTitleScreen) {
    for (const char* stem : {"orvex", "shell"}) {
        SCOPED_TRACE(stem);
        ox::Manual m = compile_bundled(stem);
        expect_main_menu_reaches_every_topic(m);
        expect_title_page_clear_of_the_title_screen(m);
    }
}

}  // namespace

// The dumper and the compiler as a user runs them: oxdump of each bundled database compiles back
// with oxc into the same bytes.
TEST(BundledManuals, OxdumpRoundTripsByteForByte) {
    const std::string build = ORVEX_BUILD_DIR;
    const orvex::test::ScratchDir dir;
    for (const std::string name : {"ORVEX", "SHELL"}) {
        const std::string db = build + "/manuals/" + name + ".OX";
        const std::string source = dir / (name + ".oxs"), again = dir / (name + ".OX");
        ASSERT_EQ(std::system(("'" + build + "/tools/oxdump' '" + db + "' > '" + source + "'").c_str()), 0) << db;
        ASSERT_EQ(std::system(("'" + build + "/tools/oxc' --werror -o '" + again + "' '" + source + "'").c_str()), 0);
        auto slurp = [](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string original = slurp(db);
        EXPECT_FALSE(original.empty()) << db;
        EXPECT_EQ(slurp(again), original) << name;
    }
}
