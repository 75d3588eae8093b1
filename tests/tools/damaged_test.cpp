// Damaged databases: the reader and oxdump refuse them with a message and never read out of bounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <fstream>
#include <functional>
#include <iterator>

#include "ox/reader.h"
#include "ox_test_util.h"
#include "tests/support/scratch_dir.h"

namespace {

using ox_test::Bytes;

// Four topics, numbered 0 to 3. The damage cases below rely on this shape: topic 2 holds exactly
// one link and one hilite, and topic 3 is the last record, so editing this text can move the bytes
// they patch.
Bytes sample() {
    return ox_test::compile_ok(
        "@name Damage\n@topic t Title\n Title text\n@topic i Index\n {COPY|c}\n {PRINT|c}\n"
        "@topic m Main Menu\n {*Go*} to {the copy page|c}, the copy page\n@topic c Copy\n Copy the files.\n");
}

// Stores v low byte first, as the topic table keeps its offsets: 8139 (1FCBh) becomes CB 1F 00 00.
// Nothing checks the range, so b must already hold at + 4 bytes.
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(DamagedDatabase, EveryTruncationIsRefused) {
    const Bytes good = sample();
    // The whole sample must be accepted first, or the refusals in the loop would prove nothing
    // about truncation.
    ASSERT_TRUE(ox::read_database(good).ok);
    // Starts at 0, so the empty input is tried too, where data() may be null.
    for (size_t n = 0; n < good.size(); ++n) {
        // A copy of exactly n bytes, so that a read past the end is a read past the allocation.
        Bytes cut(good.begin(), good.begin() + long(n));
        ox::ReadResult r = ox::read_database(cut.data(), cut.size());
        EXPECT_FALSE(r.ok) << "truncated to " << n;
        EXPECT_FALSE(r.error.empty()) << "truncated to " << n;
    }
}

TEST(DamagedDatabase, EachFaultHasItsMessage) {
    const Bytes good = sample();
    const ox_test::Layout l = ox_test::layout_of(good);
    // The topic table closes the header with 4 bytes a topic, so four topics put it 16 bytes
    // before the header's end. The byte just before it is the narrow topic count, which one case
    // raises to 200.
    const size_t table = l.header_size - 4 * l.offsets.size();
    // Finds the 1Ah that ends the leading text; the format byte and then the name follow it. The
    // leading text defaults to the name and CR LF, so for "Damage" the mark is at offset 8. The
    // loop has no bound and relies on the mark being there.
    size_t mark = 0;
    while (good[mark] != 0x1A) ++mark;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* want;
    } cases[] = {
        {"bad format byte", [&](Bytes& b) { b[mark + 1] = 0xFA; }, "format byte FAh"},
        {"no end mark anywhere", [&](Bytes& b) { b.assign(600, 'A'); }, "format byte 41h at offset 513"},
        {"name without its NUL", [&](Bytes& b) { b.resize(mark + 2); b.insert(b.end(), 60, 'N'); },
         "not ended by 00h within 50 bytes"},
        {"topic count beyond the file", [&](Bytes& b) { b[table - 1] = 200; }, "ends inside the topic table"},
        {"offsets not ascending", [&](Bytes& b) { put32(b, table + 8, l.offsets[1] - 1); }, "does not ascend"},
        {"offset beyond the end", [&](Bytes& b) { put32(b, table + 12, uint32_t(b.size() + 5)); }, "beyond the end"},
        {"first record not after the table", [&](Bytes& b) { put32(b, table, l.offsets[0] + 1); },
         "not right after the topic table"},
        {"bad kind byte", [&](Bytes& b) { b[l.offsets[2]] = 0x00; }, "kind byte 00h"},
        {"link table past the record", [&](Bytes& b) { b[l.offsets[2] + 1] = 40; }, "ends inside its link table"},
        {"word number beyond the dictionary",
         [&](Bytes& b) {
             // Replace the last page by one whose text uses word 255.
             b.resize(l.offsets[3]);
             // Kind FFh, no links, one line, the title "C", then a line made of code 02h (a word)
             // with number 255.
             b.insert(b.end(), {0xFF, 0, 1, 'C', 0, 0x02, 0xFF, 0});
         },
         "uses word 255"},
        {"hilite of length 0", [&](Bytes& b) { b[l.offsets[2] + 1 + 1 + 4 + 1 + 3] = 0x00; }, "length 0"},
        {"header past the probe",
         [&](Bytes& b) {
             // One dictionary word of 8,100 letters pushes the topic table past the probe.
             b = {0x1A, 0xFB, 'H', 0};
             b.insert(b.end(), 20, 0);
             b.push_back(1);
             b.insert(b.end(), 8100, 'w');
             b.push_back(0);
             b.push_back(3);
             // The first record must start right after the table of three 4-byte offsets. With
             // 8,127 bytes written so far, that is 8139.
             const uint32_t first = uint32_t(b.size() + 12);
             for (uint32_t t = 0; t < 3; ++t) {
                 b.resize(b.size() + 4);
                 put32(b, b.size() - 4, first + 4 * t);
             }
             // The smallest narrow record: kind FFh, no links, no lines and an empty title. Its
             // four bytes are why the offsets above step by 4.
             for (int t = 0; t < 3; ++t) b.insert(b.end(), {0xFF, 0, 0, 0});
         },
         "the engine reads only 8,096 bytes"},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.damage(b);
        // Shrinking a vector keeps its old capacity, so a read past the end of b could still land
        // in its own memory. The fresh copy is allocated for the damaged size.
        Bytes exact(b);
        ox::ReadResult r = ox::read_database(exact.data(), exact.size());
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.want), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST(DamagedDatabase, CorruptedBytesNeverCrashTheReader) {
    const Bytes good = sample();
    uint32_t seed = 12345;
    auto next = [&] {
        // The seed is fixed, so a failing round comes back on the next run. The low bits of such a
        // generator repeat after short cycles, hence the shift.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    size_t refused = 0;
    for (int round = 0; round < 5000; ++round) {
        Bytes b = good;
        // Changes one to three bytes. The right side of an assignment is evaluated first, so the
        // value is drawn before the position.
        for (int k = 0, n = 1 + int(next() % 3); k < n; ++k) b[next() % b.size()] = uint8_t(next());
        ox::ReadResult r = ox::read_database(b.data(), b.size());
        // Acceptance is no failure here: a changed letter in the text still leaves a valid
        // database.
        if (!r.ok) {
            EXPECT_FALSE(r.error.empty());
            ++refused;
        }
    }
    EXPECT_GT(refused, 0u);
}

TEST(DamagedDatabase, OxdumpRefusesWithAMessage) {
    const orvex::test::ScratchDir dir;
    const std::string bad = dir / "damaged.OX", err = dir / "damaged.err";
    Bytes b = sample();
    b.resize(b.size() / 2);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // oxdump opens it.
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
    const std::string cmd = std::string(OXDUMP_PATH) + " " + bad + " >/dev/null 2>" + err;
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    // Status 1 is the tool's own refusal; a shell reports a child killed by a signal with a status
    // above 128.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(err);
    std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find("damaged database: "), std::string::npos) << message;
}

}  // namespace
