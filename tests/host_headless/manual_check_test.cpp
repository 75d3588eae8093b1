// Why the host says a manual was passed over or cannot be used: one compiled manual, damaged in each
// of the ways the engine's search and loader refuse, and the reason the host gives for each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/database/header.h"
#include "host/manual_check.h"
#include "ox/compiler.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

using orvex::test::ScratchDir;

std::vector<uint8_t> compiled(const std::string& source) {
    ox::CompileResult r = ox::compile_source(source);
    EXPECT_TRUE(r.ok()) << r.messages();
    return r.bytes;
}

const std::string kSmall = "@name Small\n@topic title T\n x\n@topic index I\n {Main|main}\n@topic main Main Menu\n"
                           " {Last|last}\n@topic last Last\n the last line\n";

void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Offset of the topic count, as the engine's header walk finds it: just before the topic table.
size_t topic_count_at(const std::vector<uint8_t>& b) {
    const orvex::database::HeaderLayout h = orvex::database::read_header(b.data(), uint16_t(b.size()));
    return size_t(h.topic_table) - (h.wide ? 2 : 1);
}

TEST(ManualCheck, EachRefusalOfTheSearchHasItsReason) {
    ScratchDir dir;
    const std::vector<uint8_t> good = compiled(kSmall);
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
        std::string reason;  // the start of it; empty: taken
    };
    const std::vector<Case> cases = {
        {"GOOD.OX", [&] { return good; }, ""},
        {"TWO.OX",
         [&] {
             // Two topics in the table, the page records as they were.
             auto b = good;
             const size_t count = topic_count_at(b);
             b[count] = 2;
             b.erase(b.begin() + long(count + 1 + 2 * 4), b.begin() + long(count + 1 + 4 * 4));
             return b;
         },
         "it has 2 topics; a manual needs at least 3: the title page, the index and the Main Menu"},
        {"FORMAT.OX",
         [&] {
             auto b = good;
             size_t p = 0;
             while (b[p] != 0x1A) ++p;
             b[p + 1] = 0x41;
             return b;
         },
         "it is not an Orvex manual: the byte after its leading text is 41h, not a format byte"},
        {"TEXT.OX", [] { return std::vector<uint8_t>(600, 'a'); },
         "it is not an Orvex manual: no end mark 1Ah closes a leading text within its first 513 bytes"},
        {"HEAD.OX", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 30); },
         "it is cut short: the file ends inside its header"},
        {"PAGES.OX",
         [&] { return std::vector<uint8_t>(good.begin(), good.end() - 40); },
         "it is cut short or damaged: topic "},
        {"NAME.OX",
         [&] {
             auto b = good;
             size_t p = 0;
             while (b[p] != 0x1A) ++p;
             b.insert(b.begin() + long(p + 2), 60, 'n');
             return b;
         },
         "it is damaged: its manual name is not ended within 50 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(dir / c.name, c.make());
        const std::string why = passed_over_because(dir / c.name);
        if (c.reason.empty())
            EXPECT_EQ(why, "");
        else
            EXPECT_EQ(why.substr(0, c.reason.size()), c.reason) << why;
    }
    EXPECT_EQ(passed_over_because(dir / "NONE.OX"), "it cannot be read (No such file or directory)");
}

// A wide manual whose topic table no longer fits the bytes the search reads: the limit is told in
// topics, for this manual's header.
TEST(ManualCheck, ATopicTablePastTheProbeNamesTheTopicLimit) {
    ScratchDir dir;
    std::vector<uint8_t> b = compiled("@format wide\n" + kSmall);
    const size_t count = topic_count_at(b);
    b[count] = 3000 & 0xFF;
    b[count + 1] = 3000 >> 8;
    b.resize(20000, 0);
    write(dir / "MANY.OX", b);
    const size_t room = (8096 - 1 - (count + 2)) / 4;
    ASSERT_GE(room, 1000u);
    std::string room_text = std::to_string(room);
    room_text.insert(room_text.size() - 3, ",");
    EXPECT_EQ(passed_over_because(dir / "MANY.OX"),
              "its header holds 3,000 topics, past the limit: the viewer reads the first 8,096 bytes of a file "
              "to try it, and this one's header has room there for " + room_text + " topics");
}

TEST(ManualCheck, LinesNameEveryFilePassedOverUpToALimit) {
    ScratchDir dir;
    const std::vector<uint8_t> good = compiled(kSmall);
    std::vector<std::string> files;
    write(dir / "GOOD.OX", good);
    files.push_back(dir / "GOOD.OX");
    for (size_t i = 0; i < kMostNamedRefusals + 2; ++i) {
        files.push_back(dir / ("BAD" + std::to_string(i) + ".OX"));
        write(files.back(), std::vector<uint8_t>(good.begin(), good.begin() + 20));
    }
    const std::vector<std::string> lines = passed_over_lines(files);
    ASSERT_EQ(lines.size(), kMostNamedRefusals + 1);
    EXPECT_EQ(lines[0], "orvex: " + dir / "BAD0.OX" + " was passed over: it is cut short: the file ends inside its header");
    EXPECT_EQ(lines.back(), "orvex: and 2 more .OX files that are not manuals");
}

// A manual the search takes but whose page the engine cannot read: the reader's account of the page.
TEST(ManualCheck, ADamagedPageIsNamedWithWhatIsWrong) {
    ScratchDir dir;
    std::vector<uint8_t> b = compiled(kSmall);
    b.pop_back();  // the closing 00h of the last line
    write(dir / "CUT.OX", b);
    EXPECT_EQ(passed_over_because(dir / "CUT.OX"), "");
    const std::string line = damaged_line(dir / "CUT.OX");
    EXPECT_EQ(line.rfind("orvex: " + dir / "CUT.OX" + " cannot be used: ", 0), 0u) << line;
    EXPECT_NE(line.find("topic 3"), std::string::npos) << line;
}

}  // namespace
}  // namespace host
