// Saving the setup into a file that changed on disk while the viewer had it open, and through writes
// that the host cuts short or fails: the save writes only into the file it read, finishes a short
// write, and never leaves a record that is neither the old nor the new one.
//
// The host's write() is replaced in this test program by one that follows a plan for writes to .OX
// files (short by a count, an I/O error, nothing written), as a full or failing disk would; with no
// plan armed it is the C library's write.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "menus_fixture.h"

namespace {

// What the n-th write to a .OX file does.
struct WriteStep {
    enum class Kind { whole, part, error, nothing } kind = Kind::whole;
    size_t bytes = 0;  // for part: how many bytes are written
};

struct WritePlan {
    bool armed = false;
    std::vector<WriteStep> steps;  // the first writes; every later one is whole
    size_t count = 0;
    std::vector<size_t> lengths;   // the lengths asked for, in order
    std::function<void()> before;  // run once, just before the first write to a .OX file
} g_plan;

bool is_ox(int fd) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    return n >= 3 && strncasecmp(path + n - 3, ".OX", 3) == 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t len) {
    using WriteFn = ssize_t (*)(int, const void*, size_t);
    static const WriteFn real = reinterpret_cast<WriteFn>(::dlsym(RTLD_NEXT, "write"));
    if (!g_plan.armed || !is_ox(fd)) return real(fd, buf, len);
    const size_t n = g_plan.count++;
    g_plan.lengths.push_back(len);
    if (g_plan.before) std::exchange(g_plan.before, nullptr)();
    const WriteStep step = n < g_plan.steps.size() ? g_plan.steps[n] : WriteStep{};
    switch (step.kind) {
    case WriteStep::Kind::whole: return real(fd, buf, len);
    case WriteStep::Kind::part: return real(fd, buf, std::min(len, step.bytes));
    case WriteStep::Kind::error: errno = EIO; return -1;
    case WriteStep::Kind::nothing: return 0;
    }
    return -1;
}

namespace orvex::screens {
namespace {

using test::MenuRun;

std::string manual(const std::string& name = "Save Test", const std::string& extra = "") {
    return "@name " + name + "\n@mono 07 70 0F 70 07 0F 01 00\n@colour 10 70 1E 70 17 1B 1A 00\n" +
           "@topic title Title\n x\n@topic index Index\n x\n@topic main Main Menu\n"
           " {First|other} text\n {Second|other} text\n@topic other Other\n x\n" + extra;
}

// Background 1 -> 2 in the colour editor, applied, then "save setup".
const char* const kSaveKeys = "F7 Enter Right Enter End Enter";
constexpr int kSavedBackground = 0x20;

std::string compiled(const std::string& source) {
    ox::CompileResult r = ox::compile_source(source);
    EXPECT_TRUE(r.ok()) << r.messages();
    return std::string(r.bytes.begin(), r.bytes.end());
}

// The file a run saves into, as a save that works leaves it (the same run without interference).
std::string saved_file() {
    MenuRun run;
    run.put_source(manual());
    run.run_orvex(kSaveKeys);
    EXPECT_EQ(run.bells, 0);
    return run.file("TEST.OX");
}

TEST(SetupSave, AFileReplacedTruncatedOrChangedMeanwhileIsRefusedAndLeftAsItIs) {
    const std::string original = compiled(manual());
    std::string header_changed = original;
    header_changed[8] = char(header_changed[8] ^ 0x01);  // a letter of the manual's name
    std::string page_changed = original;
    page_changed.back() = char(page_changed.back() ^ 0x01);  // the same size and header: the record fits
    const struct {
        const char* what;
        std::string replacement;
        bool saved;
    } cases[] = {
        {"recompiled", compiled(manual("Another Manual", "@topic more More\n y\n")), false},
        {"recompiled to the same size", compiled(manual("Save Tesu")), false},
        {"cut short", original.substr(0, original.size() - 1), false},
        {"cut inside the header", original.substr(0, 100), false},
        {"header changed in place", header_changed, false},
        {"replaced by one of the same size and header", page_changed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MenuRun run;
        run.put_source(manual());
        bool replaced = false;
        run.on_input_point = [&](pc::Machine&) {
            if (replaced) return;
            replaced = true;
            // A new file put in place, as an editor or a compiler does: the open handle keeps the old one.
            run.put_bytes("NEW.TMP", c.replacement);
            std::filesystem::rename(run.path("NEW.TMP"), run.path("TEST.OX"));
        };
        run.run_orvex(kSaveKeys);
        EXPECT_EQ(run.attr(4, 12), kSavedBackground);  // the colours applied stay
        if (c.saved) {
            EXPECT_EQ(run.bells, 0);
            EXPECT_NE(run.file("TEST.OX"), c.replacement);
        } else {
            EXPECT_EQ(run.bells, 1);  // the failure signal
            EXPECT_EQ(run.file("TEST.OX"), c.replacement);
        }
    }
}

// The same changes made at the last moment, between the save's checks and its write (inside the
// host's write call): a replaced file keeps the replacement, with a beep, and the file the handle
// held gets its old record back; a file cut short keeps no byte of the new record.
TEST(SetupSave, AFileChangedJustBeforeTheWriteKeepsNothingOfTheSave) {
    const std::string original = compiled(manual());
    const std::string replacement = compiled(manual("Another Manual", "@topic more More\n y\n"));
    const std::string saved = saved_file();
    size_t record_at = 0;  // where the save changes the file: the setup record's first changed byte
    while (record_at < original.size() && original[record_at] == saved[record_at]) ++record_at;
    ASSERT_LT(record_at, original.size());
    const struct {
        const char* what;
        size_t cut;  // 0: replaced by `replacement`, with the old file kept as OLD.OX
    } cases[] = {{"replaced", 0}, {"cut short behind the record", original.size() - 1}, {"cut inside the header", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MenuRun run;
        run.put_source(manual());
        g_plan = WritePlan{true, {}, 0, {}, [&] {
                               if (c.cut) {
                                   std::filesystem::resize_file(run.path("TEST.OX"), c.cut);
                                   return;
                               }
                               std::filesystem::create_hard_link(run.path("TEST.OX"), run.path("OLD.OX"));
                               run.put_bytes("NEW.TMP", replacement);
                               std::filesystem::rename(run.path("NEW.TMP"), run.path("TEST.OX"));
                           }};
        run.run_orvex(kSaveKeys);
        g_plan.armed = false;
        EXPECT_EQ(run.bells, 1);
        EXPECT_EQ(run.attr(4, 12), kSavedBackground);  // the colours applied stay
        const std::string now = run.file("TEST.OX");
        if (!c.cut) {
            EXPECT_EQ(now, replacement);
            EXPECT_EQ(run.file("OLD.OX"), original);
        } else if (c.cut > record_at) {
            EXPECT_EQ(now, original.substr(0, c.cut));
        } else {
            EXPECT_LE(now.size(), record_at);
            EXPECT_EQ(now.substr(0, c.cut), original.substr(0, c.cut));
            EXPECT_EQ(now.substr(c.cut), std::string(now.size() - c.cut, '\0'));
        }
    }
}

TEST(SetupSave, TwoSavesInOneRunBothLand) {
    MenuRun run;
    run.put_source(manual());
    run.run_orvex(std::string(kSaveKeys) + " F7 Enter Right Enter End Enter");  // background 2, then 3
    EXPECT_EQ(run.bells, 0);
    EXPECT_EQ(run.attr(4, 12), 0x30);
    run.run_orvex("");
    EXPECT_EQ(run.attr(4, 12), 0x30);
}

TEST(SetupSave, ShortAndFailedWritesLeaveTheOldOrTheNewRecordWhole) {
    using K = WriteStep::Kind;
    const std::string before = compiled(manual());
    const std::string after = saved_file();
    const struct {
        const char* what;
        std::vector<WriteStep> steps;
        bool saved;
    } cases[] = {
        {"a short write, finished", {{K::part, 7}}, true},
        {"every write short", {{K::part, 7}, {K::part, 7}, {K::part, 7}}, true},
        {"a short write, then an error; put back", {{K::part, 7}, {K::error}}, false},
        {"a short write, an error, a failed restore, then a restore", {{K::part, 7}, {K::error}, {K::error}}, false},
        {"a short write, then nothing written; put back", {{K::part, 12}, {K::nothing}}, false},
        {"an error at once", {{K::error}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MenuRun run;
        run.put_source(manual());
        g_plan = WritePlan{true, c.steps, 0, {}, {}};
        run.run_orvex(kSaveKeys);
        g_plan.armed = false;
        EXPECT_EQ(run.file("TEST.OX"), c.saved ? after : before);
        EXPECT_EQ(run.bells, c.saved ? 0 : 1);
        for (size_t len : g_plan.lengths) EXPECT_GT(len, 0u);  // a write of 0 bytes would cut the file
    }
}

}  // namespace
}  // namespace orvex::screens
