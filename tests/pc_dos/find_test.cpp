// Find first/next through the disk transfer area: wildcards, attributes, aliases, the found-file
// fields, and the state kept in the DTA itself.
#include <fcntl.h>
#include <sys/stat.h>

#include <set>

#include "dos_fixture.h"

namespace pc::dos::test {
namespace {

// Checks the DOS directory search as a program sees it, against a small tree of files laid out
// afresh before each test. A search goes through the disk transfer area (DTA): 1Ah selects the
// area, 4Eh starts a search and leaves the first match there, and 4Fh goes on from what the area
// holds. The area therefore has to be selected before 4Eh and be the current one again at each
// 4Fh. One helper runs a whole search and gathers its names; the last two tests make the calls
// themselves, to look at the area between them.
class Find : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        put_file("readme.txt", "12345");
        put_file("notes.txt", "1");
        put_file("Program.exe", "");
        // Needs an alias: the spaces go, six letters and ~1 remain, and the extension is cut to
        // three, giving ALONGN~1.MAN.
        put_file("a long name.manual", "");
        put_file(".hidden", "");
        put_file("sub/inner.ox", "x");
        fs::create_directories(root / "empty");
    }
    // Every name find first/next returns for `pattern` and `attr`, with the DTA at kBuf:0800.
    std::set<std::string> names(const std::string& pattern, uint16_t attr) {
        Cpu dta = ah(0x1A);
        dta.ds = kBuf;
        dta.dx = 0x800;
        dos(dta);
        std::set<std::string> out;
        Cpu c = with_path(ah(0x4E), pattern);
        c.cx = attr;
        // The first pass takes the match from 4Eh, later ones from 4Fh. The name sits at offset
        // 1Eh and needs at most 13 bytes: 8 + 1 + 3 and the closing zero.
        for (c = dos(c); !c.carry(); c = dos(ah(0x4F)))
            out.insert(m->memory().read_string(linear(kBuf, 0x800 + 0x1E), 13));
        // 12h means no more files. A pattern without a match ends here too, with the error coming
        // from 4Eh itself.
        EXPECT_EQ(c.ax, 0x12);
        return out;
    }
};

TEST_F(Find, PatternsAndAttributes) {
    using Set = std::set<std::string>;
    struct Case {
        const char* pattern;
        // Goes into CX. Bits 10h and 02h add directories and hidden files to the plain ones, so
        // 12h adds both.
        uint16_t attr;
        Set expected;
    } cases[] = {
        {"*.*", 0, {"README.TXT", "NOTES.TXT", "PROGRAM.EXE", "ALONGN~1.MAN"}},
        {"*.*", 0x10, {"README.TXT", "NOTES.TXT", "PROGRAM.EXE", "ALONGN~1.MAN", "SUB", "EMPTY"}},
        {"*.*", 0x12, {"README.TXT", "NOTES.TXT", "PROGRAM.EXE", "ALONGN~1.MAN", "SUB", "EMPTY", "HIDDEN~1"}},
        {"*.TXT", 0, {"README.TXT", "NOTES.TXT"}},
        {"c:/*.txt", 1, {"README.TXT", "NOTES.TXT"}},
        {"?OTES.*", 0, {"NOTES.TXT"}},
        {"*", 0x10, {"SUB", "EMPTY"}},
        {"SUB\\*.OX", 1, {"INNER.OX"}},
        {"SUB\\*.*", 0x10, {".", "..", "INNER.OX"}},
        {"EMPTY\\*.*", 0, {}},
        {"README.TXT", 0, {"README.TXT"}},
        {"*.*", 0x08, {}},  // no volume labels on mapped drives
    };
    run([&](Machine&, Cpu&) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.pattern + std::string(" ") + std::to_string(c.attr));
            EXPECT_EQ(names(c.pattern, c.attr), c.expected);
        }
        // A missing directory answers 3, path not found, where names() insists on 12h, so this
        // call is made directly.
        Cpu missing = with_path(ah(0x4E), "NODIR\\*.*");
        missing = dos(missing);
        EXPECT_TRUE(missing.carry());
        EXPECT_EQ(missing.ax, 3);
    });
}

TEST_F(Find, FoundFileFieldsAndTheDefaultTransferArea) {
    struct tm when{};
    when.tm_year = 2021 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 14;
    when.tm_hour = 15;
    when.tm_min = 9;
    // Even on purpose: DOS keeps seconds in units of two, so 26 is stored as 13.
    when.tm_sec = 26;
    when.tm_isdst = -1;
    time_t t = mktime(&when);
    struct timespec times[2] = {{t, 0}, {t, 0}};
    utimensat(AT_FDCWD, (root / "readme.txt").c_str(), times, 0);
    fs::permissions(root / "readme.txt", fs::perms::owner_read);
    run([&](Machine&, Cpu& cpu) {
        Cpu get = dos(ah(0x2F));
        EXPECT_EQ(get.es, cpu.ds);  // a program starts with its DTA at PSP:0080
        EXPECT_EQ(get.bx, 0x80);
        Cpu c = dos(with_path(ah(0x4E), "README.TXT"));
        ASSERT_FALSE(c.carry());
        uint32_t dta = linear(cpu.ds, 0x80);
        EXPECT_EQ(m->memory().read8(dta + 0x15), 0x21);  // archive, read-only
        EXPECT_EQ(m->memory().read16(dta + 0x16), (15 << 11) | (9 << 5) | 13);
        // The year counts from 1980: 41 << 9 is 5200h, month 3 adds 60h and day 14 adds 0Eh,
        // giving 526Eh.
        EXPECT_EQ(m->memory().read16(dta + 0x18), ((2021 - 1980) << 9) | (3 << 5) | 14);
        EXPECT_EQ(m->memory().read32(dta + 0x1A), 5u);
        EXPECT_EQ(m->memory().read_string(dta + 0x1E), "README.TXT");
    });
}

TEST_F(Find, TheSearchLivesInTheTransferArea) {
    run([&](Machine&, Cpu&) {
        // Two searches, each in its own DTA, interleaved.
        auto set_dta = [&](uint16_t off) {
            Cpu d = ah(0x1A);
            d.ds = kBuf;
            d.dx = off;
            dos(d);
        };
        auto name_at = [&](uint16_t off) { return m->memory().read_string(linear(kBuf, uint16_t(off + 0x1E))); };
        set_dta(0x800);
        ASSERT_FALSE(dos(with_path(ah(0x4E), "*.TXT")).carry());
        std::string a1 = name_at(0x800);
        set_dta(0x900);
        Cpu sub = with_path(ah(0x4E), "SUB\\*.*");
        sub.cx = 0x10;
        ASSERT_FALSE(dos(sub).carry());
        EXPECT_EQ(name_at(0x900), ".");
        set_dta(0x800);
        ASSERT_FALSE(dos(ah(0x4F)).carry());
        std::string a2 = name_at(0x800);
        // Compared as a set, because the order in which the two files turn up is not fixed.
        EXPECT_EQ((std::set<std::string>{a1, a2}), (std::set<std::string>{"README.TXT", "NOTES.TXT"}));
        Cpu end = dos(ah(0x4F));
        EXPECT_TRUE(end.carry());
        EXPECT_EQ(end.ax, 0x12);
        set_dta(0x900);
        // The second search resumes after "." although the first has run to its end in between.
        ASSERT_FALSE(dos(ah(0x4F)).carry());
        EXPECT_EQ(name_at(0x900), "..");
    });
}

}  // namespace
}  // namespace pc::dos::test
