// The page record and the line decoder: decode_line over a table of stored lines (the bounds on bad
// data included, with canaries behind the output buffer), parsing compiled pages into PageState,
// line_at, and the link record fields in narrow and wide databases.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/database/decode_line.h"
#include "engine/database/page_record.h"
#include "engine/services/dos.h"
#include "viewer_fixture.h"

namespace orvex::viewer {
namespace {

using test::ViewerRun;
using Bytes = std::vector<uint8_t>;

// Words 1-3 of the dictionary are "apple", "pear" and the empty word.
const std::string kDecodeManual =
    "@name Decode\n"
    "@dictionary\napple\npear\n{}\n@end\n"
    "@topic title Title\n"
    "@topic index Index\n {A|main}\n"
    "@topic main Main Menu\n Hello\n";

struct DecodeCase {
    const char* what;
    Bytes line;
    std::string shown;  // up to the first NUL of the output
    // Stored bytes used, the closing 00h included. Adding this to the line's address gives the
    // start of the next line.
    uint16_t consumed;
};

TEST(DecodeLine, CodesTable) {
    // 01h repeats a character: the count comes first, then the character. 02h to 05h name a
    // dictionary word by number; 03h and 05h add a space, 04h and 05h capitalise. FFh takes the
    // next byte as it is. A number outside the dictionary decodes as an empty word but keeps its
    // space: 03h with 9 shows one blank, as there are only three words.
    const std::vector<DecodeCase> cases = {
        {"plain text", {'a', 'b', 0}, "ab", 3},
        {"empty line", {0}, "", 1},
        {"run of 0", {0x01, 0, '-', 'x', 0}, "x", 5},
        {"run of 5", {0x01, 5, '-', 0}, "-----", 4},
        {"word", {0x02, 1, 0}, "apple", 3},
        {"word and space", {0x03, 1, 0}, "apple ", 3},
        {"capital word", {0x04, 1, 0}, "Apple", 3},
        {"capital word and space", {0x05, 2, 'x', 0}, "Pear x", 4},
        {"escaped 01h is a glyph", {0xFF, 0x01, 0}, "\x01", 3},
        {"escaped FFh", {0xFF, 0xFF, 0}, "\xFF", 3},
        {"bytes above 05h stand alone", {0x06, 0x1F, 0xFE, 0}, "\x06\x1F\xFE", 4},
        {"escaped 00h ends the display, not the line", {'a', 'b', 'c', 0xFF, 0, 'd', 'e', 'f', 0}, "abc", 9},
        {"word 0 is empty", {0x02, 0, 'x', 0}, "x", 4},
        {"word above the dictionary is empty, its space stays", {0x03, 9, 'x', 0}, " x", 4},
        {"empty word capitalised writes nothing", {0x04, 3, 'x', 0}, "x", 4},
        {"empty word capitalised with space", {0x05, 3, 'x', 0}, " x", 4},
    };
    ViewerRun r;
    r.put_source(kDecodeManual);
    r.run("", [&](Engine& e) {
        for (const DecodeCase& c : cases) {
            char out[kLineBufferSize];
            const uint16_t n = database::decode_line(e, c.line.data(), c.line.data() + c.line.size(), out);
            EXPECT_EQ(std::string(out), c.shown) << c.what;
            EXPECT_EQ(n, c.consumed) << c.what;
        }
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

struct BoundCase {
    const char* what;
    Bytes line;
    // This may be less than the line holds. Only this many bytes are handed to the decoder, so in
    // the first case the 'c' is in the table but must not be shown.
    size_t limit;  // bytes the decoder may read
    std::string shown;
    uint16_t consumed;
};

TEST(DecodeLine, NeverReadsPastTheRecordNorWritesPastItsBuffer) {
    // A code cut off by the limit shows nothing, yet its bytes count as consumed. Text past 99
    // characters is dropped while decoding goes on to the 00h: two runs of 255 ask for 510
    // characters, and still all 8 bytes are consumed. That way the line after an overlong one is
    // still found.
    const std::vector<BoundCase> cases = {
        {"line cut off by the record's end", {'a', 'b', 'c'}, 2, "ab", 2},
        {"escape as the last byte", {'a', 0xFF, 'x'}, 2, "a", 2},
        {"run without its operands", {0x01, 5, '-'}, 2, "", 2},
        {"word code without its number", {'a', 0x02, 1}, 2, "a", 2},
        {"two runs of 255 fill 99 cells", {0x01, 255, 'A', 0x01, 255, 'B', 'z', 0}, 8, std::string(99, 'A'), 8},
        {"words past 99 cells", [] {
             Bytes b;
             // Thirty two-byte codes and the 00h make the 61 bytes. Each gives the 6 characters
             // "Apple ", so 180 are asked for and 99 are kept.
             for (int i = 0; i < 30; ++i) b.insert(b.end(), {0x05, 1});
             b.push_back(0);
             return b;
         }(),
         61, [] {
             std::string s;
             for (int i = 0; i < 30; ++i) s += "Apple ";
             return s.substr(0, 99);
         }(),
         61},
    };
    ViewerRun r;
    r.put_source(kDecodeManual);
    r.run("", [&](Engine& e) {
        for (const BoundCase& c : cases) {
            // The line sits at the end of an exactly sized block; the output has canaries behind it.
            std::vector<uint8_t> bytes(c.line.begin(), c.line.begin() + ptrdiff_t(c.limit));
            // The buffer is eight bytes longer than the decoder may use. They are filled with 5Ah,
            // so a write past kLineBufferSize would change one of them.
            char out[kLineBufferSize + 8];
            std::memset(out, 0x5A, sizeof out);
            const uint16_t n = database::decode_line(e, bytes.data(), bytes.data() + bytes.size(), out);
            EXPECT_EQ(std::string(out), c.shown) << c.what;
            EXPECT_EQ(n, c.consumed) << c.what;
            for (size_t i = kLineBufferSize; i < sizeof out; ++i) EXPECT_EQ(out[i], 0x5A) << c.what << " canary " << i;
        }
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(DecodeLine, AWordAtTheEndOfTheHeaderStopsThere) {
    ViewerRun r;
    r.put_source(kDecodeManual);
    r.run("", [&](Engine& e) {
        // Word 2 made to point at the last byte of header_buffer, which is not a NUL.
        database::DatabaseState& db = e.g.database.db;
        // Dictionary entries are offsets in the data segment. A word is read up to its NUL or up
        // to this end, whichever comes first.
        const uint16_t header_end = uint16_t(db.header_buffer + e.g.database.manual_list[0].header_size + 10);
        *e.at(uint16_t(header_end - 1)) = 'q';
        db.dictionary[2] = uint16_t(header_end - 1);
        // The line asks for word 2, then word 1: the first stops after "q" at the buffer's end,
        // and decoding carries on with "apple", using all 5 bytes.
        const Bytes line{0x02, 2, 0x02, 1, 0};
        char out[kLineBufferSize];
        EXPECT_EQ(database::decode_line(e, line.data(), line.data() + line.size(), out), 5);
        EXPECT_EQ(std::string(out), "qapple");
        // The word now starts at the end itself, so no character is left for it and it counts as
        // empty.
        db.dictionary[2] = header_end;
        database::decode_line(e, line.data(), line.data() + line.size(), out);
        EXPECT_EQ(std::string(out), "apple");
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

// The pages of the parse tests: 3 plain, 4 FEh with no hilite records, 5 column search and hilites, 6
// the long title, 7 the NUL line.
const std::string kPagesManual =
    "@name Pages\n"
    "@topic title Title\n"
    "@topic index Index\n {A|main}\n"
    "@topic main Main Menu\n"
    "@topic plain Plain\n"
    " {One|main} and {two|next}\n"
    "\n"
    " {three|previous}\n"
    "@topic empty-hilites Empty hilites\n"
    "@hilite-table\n"
    " text\n"
    "@topic columns Columns\n"
    "@column-search\n"
    " {*A*} {B|main}\n"
    "@topic long " + std::string(87, 'T') + "\n"
    "@topic nul Nul\n"
    "abc{#00}def\n"
    "ghi\n"
    "{#01}x\n";

TEST(PageRecord, ParsesCompiledPages) {
    ViewerRun r;
    r.put_source(kPagesManual);
    r.run("", [&](Engine& e) {
        // This refers to the live page state, which the next successful load_page overwrites, so
        // the checks on one page must come before the next is loaded.
        const PageState& p = e.g.viewer.page;
        // With a window of two rows, topic 3 with its three lines sets more_than_window and topic
        // 4 with one line does not.
        e.g.viewer.window.text_rows = 2;

        ASSERT_EQ(database::load_page(e, 2), 1);
        EXPECT_EQ(p.link_count, 0);
        EXPECT_EQ(p.line_count, 0);
        EXPECT_FALSE(p.has_hilites);
        // The title is centred in 78 cells: "Main Menu" leaves 69 blanks, 34 go to the left and
        // the odd one to the right.
        EXPECT_EQ(std::string(p.page_title), std::string(34, ' ') + "Main Menu" + std::string(35, ' '));
        // line_at accepts line_count itself and gives the place just after the last line, which on
        // a page without lines is first_text_line. Any higher number gives 0.
        EXPECT_EQ(database::line_at(e, 0), p.first_text_line);
        EXPECT_EQ(database::line_at(e, 1), 0);

        ASSERT_EQ(database::load_page(e, 3), 1);
        EXPECT_EQ(p.link_count, 3);
        EXPECT_EQ(p.link_size, 4);
        // last_link is the offset of the last record, not of the end of the table: the third
        // 4-byte record starts at 2 * 4 = 8.
        EXPECT_EQ(p.last_link, p.link_table + 8);
        EXPECT_EQ(p.line_count, 3);
        EXPECT_TRUE(p.more_than_window);
        EXPECT_FALSE(p.column_search);
        // A topic link holds the topic's number, here 2 for main, while the reserved words are
        // negative: next is -4 and previous is -3.
        EXPECT_EQ(database::link_target(e, p.link_table), 2);
        EXPECT_EQ(database::link_target(e, uint16_t(p.link_table + 4)), -4);
        EXPECT_EQ(database::link_target(e, p.last_link), -3);
        EXPECT_EQ(database::link_column(e, uint16_t(p.link_table + 4)), 9);
        // The width is one less than the number of cells: "two" covers columns 9 to 11, counted
        // from 0, and gives 2.
        EXPECT_EQ(database::link_width(e, uint16_t(p.link_table + 4)), 2);
        EXPECT_EQ(database::link_line(e, p.last_link), 2);
        EXPECT_EQ(database::link_target(e, 0), 0);
        char out[kLineBufferSize];
        database::decode_page_line(e, database::line_at(e, 2), out);
        EXPECT_EQ(std::string(out), " three");
        EXPECT_NE(database::line_at(e, 3), 0);
        EXPECT_EQ(*e.at(uint16_t(database::line_at(e, 3) - 1)), 0);  // just after the last line's 00h
        EXPECT_EQ(database::line_at(e, 4), 0);

        ASSERT_EQ(database::load_page(e, 4), 1);
        // An empty hilite table still sets the flag, so has_hilites does not promise that
        // hilite_count is above 0.
        EXPECT_TRUE(p.has_hilites);
        EXPECT_EQ(p.hilite_count, 0);
        EXPECT_EQ(p.line_count, 1);
        EXPECT_FALSE(p.more_than_window);
        database::decode_page_line(e, p.first_text_line, out);
        EXPECT_EQ(std::string(out), " text");

        ASSERT_EQ(database::load_page(e, 5), 1);
        EXPECT_TRUE(p.column_search);
        EXPECT_TRUE(p.has_hilites);
        EXPECT_EQ(p.hilite_count, 1);
        EXPECT_EQ(std::string(p.page_title).find("Columns"), 35u);

        ASSERT_EQ(database::load_page(e, 6), 1);
        // The 87 characters do not fit the 78 cells, so 75 are kept and three dots fill the rest.
        EXPECT_EQ(std::string(p.page_title), std::string(75, 'T') + "...");

        ASSERT_EQ(database::load_page(e, 7), 1);
        const uint16_t l0 = p.first_text_line;
        const uint16_t n0 = database::decode_page_line(e, l0, out);
        EXPECT_EQ(std::string(out), "abc");
        EXPECT_EQ(l0 + n0, database::line_at(e, 1));
        database::decode_page_line(e, uint16_t(l0 + n0), out);
        EXPECT_EQ(std::string(out), "ghi");
        database::decode_page_line(e, database::line_at(e, 2), out);
        EXPECT_EQ(std::string(out), "\x01x");

        // The manual has topics 0 to 7, so 8 is the first number past the end. Both it and -1 are
        // refused with 0.
        EXPECT_EQ(database::load_page(e, 8), 0);  // topic_count
        EXPECT_EQ(database::load_page(e, -1), 0);
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(PageRecord, NarrowTargets251And252) {
    std::string src = "@name Many\n@topic title Title\n@topic index Index\n {A|main}\n@topic main Main\n"
                      " {to 251|#251} {next|next} {exit|exit} {back|back}\n";
    // The topics go up to 251, the highest number a one-byte target can hold beside the four
    // reserved ones: 252 to 255 stand for -4 to -1.
    for (int t = 3; t <= 251; ++t) src += "@topic t" + std::to_string(t) + " T" + std::to_string(t) + "\n";
    ViewerRun r;
    r.put_source(src);
    r.run("", [&](Engine& e) {
        ASSERT_EQ(e.g.database.db.wide, 0);
        ASSERT_EQ(database::load_page(e, 2), 1);
        const PageState& p = e.g.viewer.page;
        const std::vector<int> want{251, -4, -1, -2};
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(database::link_target(e, uint16_t(p.link_table + i * 4)), want[i]) << i;
        // Byte 3 of a narrow record is the target. For next it holds 256 - 4 = 252, which reads
        // back as -4, while 251 is still read as a topic.
        EXPECT_EQ(*e.at(uint16_t(p.link_table + 4 + 3)), 252);
        ASSERT_EQ(database::load_page(e, 251), 1);
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(PageRecord, WideTargetsAndALinkOnLine1023) {
    std::string src = "@name Wide\n@format wide\n@topic title Title\n@topic index Index\n {A|main}\n"
                      "@topic main Main\n {prev|previous} {opts|options}\n@topic far Far\n@link 1023 1 3 main\n";
    for (int i = 0; i < 1024; ++i) src += " line " + std::to_string(i) + "\n";
    ViewerRun r;
    r.put_source(src);
    r.run("", [&](Engine& e) {
        ASSERT_EQ(e.g.database.db.wide, 1);
        const PageState& p = e.g.viewer.page;
        ASSERT_EQ(database::load_page(e, 2), 1);
        EXPECT_EQ(p.link_size, 5);
        EXPECT_EQ(database::link_target(e, p.link_table), -3);
        // A wide target takes two bytes, low byte first: FDh FFh is FFFDh, which is -3 as a signed
        // word.
        EXPECT_EQ(*e.at(uint16_t(p.link_table + 3)), 0xFD);
        EXPECT_EQ(*e.at(uint16_t(p.link_table + 4)), 0xFF);
        EXPECT_EQ(database::link_target(e, p.last_link), -8);

        ASSERT_EQ(database::load_page(e, 3), 1);
        EXPECT_EQ(p.line_count, 1024);
        EXPECT_EQ(database::link_line(e, p.link_table), 1023);
        // A line number takes ten bits: the low eight are in this byte and the top two in bits 6
        // and 7 of the next. 1023 is 3FFh, so all ten are set; it is the highest line a link can
        // name.
        EXPECT_EQ(*e.at(uint16_t(p.link_table + 1)), 0xFF);
        EXPECT_EQ(*e.at(uint16_t(p.link_table + 2)) & 0xC0, 0xC0);
        EXPECT_EQ(database::link_column(e, p.link_table), 1);
        EXPECT_EQ(database::link_width(e, p.link_table), 2);
        char out[kLineBufferSize];
        database::decode_page_line(e, database::line_at(e, 1023), out);
        EXPECT_EQ(std::string(out), " line 1023");
        EXPECT_EQ(database::line_at(e, 1024), p.page_end);
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

// Byte offset of topic t's record in a compiled database.
size_t record_offset(const Bytes& b, size_t t) {
    // The walk to the offset table passes the 1Ah, the format byte, a NUL-ended string, 21 bytes,
    // a counted list of NUL-ended strings and a field of one or two bytes. The scans stop only at
    // the bytes they look for, so b must be a complete compiled database.
    size_t p = 0;
    while (b[p] != 0x1A) ++p;
    const bool wide = b[++p] == 0xFC;
    ++p;
    while (b[p]) ++p;
    p += 21;
    for (size_t w = b[p++]; w; --w) {
        while (b[p]) ++p;
        ++p;
    }
    p += wide ? 2 : 1;
    p += t * 4;
    // The offset is stored low byte first. The top byte is widened before its shift, because a
    // value of 80h or more shifted by 24 would not fit a 32-bit int.
    return b[p] | b[p + 1] << 8 | b[p + 2] << 16 | size_t(b[p + 3]) << 24;
}

TEST(PageRecord, BadRecordsPrintTheFormatMessageAndWaitForAKey) {
    Bytes b = test::compile(kPagesManual);
    b[record_offset(b, 3)] = 0x00;  // a kind byte that is not a page
    b[record_offset(b, 4) + 1] = 200;  // 200 links in a record of a few bytes
    ViewerRun r;
    r.put_manual(b);
    int second = 0, third = 0;
    r.run("a b c", [&](Engine& e) {
        EXPECT_EQ(database::load_page(e, 3), 0);
        EXPECT_EQ(database::load_page(e, 4), 0);
        EXPECT_EQ(database::load_page(e, 5), 1);
        // Function 0 of INT 16h waits for a key and returns it in AL. It gets 'c' only if the two
        // refused records took exactly one key each and the good page took none.
        e.g.services.regs.ax = 0;
        services::call_interrupt(e, 0x16);
        third = e.g.services.regs.al();
        // This is set last, so the check after the run shows that the lambda got to its end.
        second = 1;
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 'c');  // one key was awaited for each refused record
    const std::string message = "\nOrvex Engine: Data file format or other file error.\n";
    EXPECT_EQ(r.out, message + message);
}

TEST(PageRecord, ALineRunningPastTheEndOfItsRecordIsAFormatError) {
    const Bytes whole = test::compile(kPagesManual);
    const size_t plain = record_offset(whole, 3);
    const size_t plain_line_count = plain + 2 + 4 * whole[plain + 1];  // kind, link count, the links
    Bytes one_more_line = whole;
    // The record of topic 3 now claims four lines but holds three, so looking for the fourth runs
    // past the record's end.
    ++one_more_line[plain_line_count];
    // Topic 7 has the last record in the database, and its last line is stored as FFh 01h 'x' 00h.
    // Cutting one byte removes the closing 00h; cutting three leaves the FFh without the byte it
    // escapes.
    const struct {
        const char* what;
        Bytes bytes;
        int16_t topic;
    } cases[] = {
        {"the last line without its 00h", Bytes(whole.begin(), whole.end() - 1), 7},
        {"cut inside an escape of the last page", Bytes(whole.begin(), whole.end() - 3), 7},
        {"a line more than the record holds", one_more_line, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun r;
        r.put_manual(c.bytes);
        // One key is enough, because only the first of the two loads is refused and waits.
        r.run("a", [&](Engine& e) {
            EXPECT_EQ(database::load_page(e, c.topic), 0);
            EXPECT_EQ(database::load_page(e, 2), 1);  // the other pages still load
        });
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "\nOrvex Engine: Data file format or other file error.\n");
    }
    // Whole, every page loads.
    ViewerRun r;
    r.put_manual(whole);
    r.run("", [&](Engine& e) {
        for (int16_t t = 0; t <= 7; ++t) EXPECT_EQ(database::load_page(e, t), 1) << t;
    });
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace orvex::viewer
