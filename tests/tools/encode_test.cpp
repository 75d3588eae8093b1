// Encoding cases of the compiler: line codes, page records, narrow/wide choice, setup and header.
#include <gtest/gtest.h>

#include "ox/line_codec.h"
#include "ox/reader.h"
#include "ox_test_util.h"

namespace {

using ox_test::Bytes;
using ox_test::compile_ok;
using ox_test::record;
using ox_test::with_required;

// Takes ints so that values such as 0xFF need no cast at the call, and keeps zero bytes, at which
// a string built from a plain literal would end.
std::string bytes_of(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(char(b));
    return s;
}

// Words are numbered from 1, so "files" is 2. Codes 02h to 05h stand for a word, a word and a
// space, and the same two capitalised, each followed by the number. A run is 01h, count, byte:
// three bytes, so it gains from four equal literals on, but already from two bytes that would each
// need an FFh escape.
TEST(LineEncoding, ShortestCodesForEachCase) {
    const std::vector<std::string> dict = {"manual", "files", "a"};
    const ox::WordIndex index(dict);
    struct Case {
        const char* what;
        std::string text;
        // A title must not start with FFh, because in that place a page record has its
        // column-search marker. The encoder then writes a run of length 1 instead of an escape.
        bool title;
        std::string want;
    } cases[] = {
        {"word", "files", false, bytes_of({0x02, 2, 0})},
        {"word and space", "manual files", false, bytes_of({0x03, 1, 0x02, 2, 0})},
        {"capitalised word", "Manual", false, bytes_of({0x04, 1, 0})},
        {"capitalised word and space", "Files here", false, bytes_of({0x05, 2, 'h', 'e', 'r', 'e', 0})},
        {"word inside a longer word", "filesize", false, bytes_of({0x02, 2, 'i', 'z', 'e', 0})},
        {"one-letter word does not pay", "a b", false, bytes_of({'a', ' ', 'b', 0})},
        {"run of ten", "----------", false, bytes_of({0x01, 10, '-', 0})},
        {"three equal bytes stay literal", "---", false, bytes_of({'-', '-', '-', 0})},
        {"four equal bytes make a run", "----", false, bytes_of({0x01, 4, '-', 0})},
        {"escaped 01h", "\x01", false, bytes_of({0xFF, 0x01, 0})},
        {"escaped 00h", std::string("x\0y", 3), false, bytes_of({'x', 0xFF, 0x00, 'y', 0})},
        {"escaped FFh", "\xFF", false, bytes_of({0xFF, 0xFF, 0})},
        {"two escaped bytes make a run", "\x03\x03", false, bytes_of({0x01, 2, 0x03, 0})},
        {"title never starts with FFh", "\x01 Hi", true, bytes_of({0x01, 1, 0x01, ' ', 'H', 'i', 0})},
        {"escape later in a title is fine", "Hi\x01", true, bytes_of({'H', 'i', 0xFF, 0x01, 0})},
        {"empty line", "", false, bytes_of({0})},
    };
    for (const Case& c : cases) EXPECT_EQ(ox::encode_line(c.text, index, c.title), c.want) << c.what;
}

TEST(LineEncoding, DecoderReadsEveryCodeBack) {
    const std::vector<std::string> dict = {"manual", "files"};
    const ox::WordIndex index(dict);
    // The last text encodes as the run 01 05 05, where count and byte both look like the code for
    // a capitalised word and a space. The decoder must take them as operands.
    for (std::string text : {std::string("The manual files ---------- \x01\x02\xFF end"), std::string("Manual Files."),
                             std::string("\x05\x05\x05\x05\x05")}) {
        std::string enc = ox::encode_line(text, index, false);
        size_t pos = 0;
        std::string out, err;
        ASSERT_TRUE(ox::decode_line(reinterpret_cast<const uint8_t*>(enc.data()), pos, enc.size(), dict, out, err));
        EXPECT_EQ(out, text);
        // The decoder must also step over the closing 00h, since the next line of a record starts
        // right behind it.
        EXPECT_EQ(pos, enc.size());
    }
}

TEST(PageRecord, LinksHilitesAndMarkerInStoredOrder) {
    Bytes db = compile_ok(with_required(
        "@column-search\n"
        " Go {there|main} now\n"
        "{*red*} and {**blue**} and {*{x|exit}*}\n"));
    Bytes r = record(db, 2);
    // kind FEh, two links: (col 4, line 0, W 4, topic 2) and (col 17, line 1, W 0, exit).
    Bytes head(r.begin(), r.begin() + 10);
    // A narrow link takes four bytes: column, line, width less one, target. "there" is five
    // characters wide, hence W 4. The column counts the line's leading space.
    EXPECT_EQ(head, (Bytes{0xFE, 2, 4, 0, 4, 2, 17, 1, 0, 0xFF}));
    // Three hilites on line 1: col 0 len 3 colour 1; col 8 len 4 colour 2; col 17 len 1 colour 1.
    Bytes hil(r.begin() + 10, r.begin() + 10 + 13);
    // A hilite is column, line in two bytes, then the length, with 80h added for colour 2: "blue"
    // gives 84h.
    EXPECT_EQ(hil, (Bytes{3, 0, 1, 0, 3, 8, 1, 0, 0x84, 17, 1, 0, 1}));
    // Line count 2, then the column-search marker.
    EXPECT_EQ(r[23], 2);
    // Offset 23 follows from 2 + 2 * 4 bytes of links and 1 + 3 * 4 bytes of hilites. The marker
    // is FFh and the byte given to the directive, 00h when none is given.
    EXPECT_EQ(r[24], 0xFF);
    EXPECT_EQ(r[25], 0x00);
}

// The kind byte tells whether a hilite table follows the links: FEh with one, FFh without. A
// reader has to know this before it can find the line count.
TEST(PageRecord, PlainPageAndForcedHiliteTable) {
    Bytes plain = record(compile_ok(with_required(" text\n")), 2);
    EXPECT_EQ(plain[0], 0xFF);
    EXPECT_EQ(plain[1], 0);  // no links
    EXPECT_EQ(plain[2], 1);  // one line, no marker
    // Without a marker the title starts here, and a title's first byte is never FFh, which is how
    // the two are told apart.
    EXPECT_NE(plain[3], 0xFF);
    Bytes forced = record(compile_ok(with_required("@hilite-table\n@column-search 7Ah\n text\n")), 2);
    // The forced table is present but empty, so its count of 0 sits between the link count and the
    // line count.
    EXPECT_EQ(Bytes(forced.begin(), forced.begin() + 6), (Bytes{0xFE, 0, 0, 1, 0xFF, 0x7A}));
}

TEST(PageRecord, ExplicitRecordsAreSortedAndPlacedByNumber) {
    Bytes db = compile_ok(with_required(
        "@link 1023 3 2 main\n"
        "@link 0 9 1 main\n"
        "@link 0 2 64 back\n"
        "@hilite 300 1 127 2\n"
        "@hilite 0 5 1 1\n"
        " x\n"));
    Bytes r = record(db, 2);
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 14),
              (Bytes{0xFE, 3, 2, 0, 63, 0xFE, 9, 0, 0, 2, 3, 0xFF, 0xC1, 2}));
    EXPECT_EQ(Bytes(r.begin() + 14, r.begin() + 23), (Bytes{2, 5, 0, 0, 1, 1, 0x2C, 0x01, 0xFF}));
}

TEST(PageRecord, NarrowCommandTargets) {
    Bytes r = record(compile_ok(with_required(" {a|exit}{b|back}{c|previous}{d|next}{e|#251}\n")), 2);
    // Targets are the last byte of each four-byte link, at 5, 9, 13, 17 and 21. Commands -1 to -4
    // take FFh down to FCh, which leaves 0 to 251 for topics.
    EXPECT_EQ(r[1], 5);
    EXPECT_EQ(r[5], 0xFF);
    EXPECT_EQ(r[9], 0xFE);
    EXPECT_EQ(r[13], 0xFD);
    EXPECT_EQ(r[17], 0xFC);
    EXPECT_EQ(r[21], 251);
}

TEST(Layout, NarrowOrWideChosenByNeed) {
    auto topics = [](int n) {
        std::string s;
        // Counting starts at 3 because with_required already supplies topics 0 to 2. The narrow
        // limit of 252 topics follows from 251 being the highest topic number a one-byte target
        // can name.
        for (int i = 3; i < n; ++i) s += "@topic t" + std::to_string(i) + " T\n";
        return s;
    };
    std::string lines255, many_lines, many_links;
    for (int i = 0; i < 255; ++i) lines255 += "x\n";
    many_lines = lines255 + "x\n";
    // One "{x|main}" is 8 characters, so substr(0, 64 * 8) cuts cleanly after 64 links, whose
    // visible text stays under the 78-character line limit.
    for (int i = 0; i < 256; ++i) many_links += "{x|main}";
    struct Case {
        const char* what;
        std::string source;
        bool wide;
    } cases[] = {
        {"252 topics", with_required("", topics(252)), false},
        {"253 topics", with_required("", topics(253)), true},
        {"255 lines", with_required(lines255), false},
        {"256 lines", with_required(many_lines), true},
        {"256 links over four lines",
         with_required(many_links.substr(0, 64 * 8) + "\n" + many_links.substr(0, 64 * 8) + "\n" +
                       many_links.substr(0, 64 * 8) + "\n" + many_links.substr(0, 64 * 8) + "\n{y|main}\n"),
         true},
        {"command -5", with_required(" {Functions|functions}\n"), true},
        {"command -8 by number", with_required(" {Options|-8}\n"), true},
        {"forced wide", "@format wide\n" + with_required(""), true},
    };
    for (const Case& c : cases) {
        ox::CompileResult r = ox::compile_source(c.source);
        ASSERT_TRUE(r.ok()) << c.what << "\n" << r.messages();
        // No case but the last asks for a format, so the others show what the compiler picks by
        // itself.
        EXPECT_EQ(ox_test::layout_of(r.bytes).wide, c.wide) << c.what;
    }
}

TEST(Layout, WideRecordsAndCounts) {
    std::string src = "@format wide\n" + with_required(" {Options|options} {Main|main}\n");
    Bytes db = compile_ok(src);
    ox_test::Layout l = ox_test::layout_of(db);
    Bytes r = record(db, 2);
    // kind, 16-bit link count 2, then 5-byte records with 16-bit targets: -8 is F8h FFh.
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 13), (Bytes{0xFF, 2, 0, 1, 0, 6, 0xF8, 0xFF, 9, 0, 3, 2, 0}));
    EXPECT_EQ(r[13], 1);  // 16-bit line count 1
    EXPECT_EQ(r[14], 0);
    // The topic table of 3 * 4 bytes ends the header, so the two-byte count lies just before it.
    EXPECT_EQ(db[l.header_size - 3 * 4 - 2], 3);  // 16-bit topic count 3
    EXPECT_EQ(db[l.header_size - 3 * 4 - 1], 0);
}

TEST(Header, SetupLeadingTextAndNameAsStated) {
    Bytes db = compile_ok(
        "@leading\nLine one\nLast{noeol}\n@end\n"
        "@name Über Manual\n"
        "@mono 07 70 0F 70 07 0F 01 00\n"
        "@colour text=1Fh link=0x1E\n"
        "@options snow no-zoom\n@printer-filter on\n@flags plain-wait show-leading\n@setup-spare 5Ah\n"
        "@format 253\n@dictionary\n@end\n"
        "@topic a A\n@topic b B\n {B|b}\n@topic c C\n");
    // The {noeol} mark drops the CR LF after "Last", FDh is the 253 of @format, and 9Ah is Ü in
    // code page 437. The literal is split after \x9A because "be" would otherwise be read as more
    // hexadecimal digits.
    const std::string leading = "Line one\r\nLast\x1A\xFD\x9A" "ber Manual";
    ASSERT_GE(db.size(), leading.size() + 1);
    EXPECT_EQ(std::string(db.begin(), db.begin() + long(leading.size())), leading);
    // One byte on, past the 00h that ends the name. From there come eight @mono bytes, eight
    // colour bytes, four more ending in the spare 5Ah, and the dictionary's word count of 0.
    size_t setup = leading.size() + 1;
    EXPECT_EQ(Bytes(db.begin() + long(setup), db.begin() + long(setup) + 21),
              (Bytes{0x07, 0x70, 0x0F, 0x70, 0x07, 0x0F, 0x01, 0x00, 0x1F, 0x70, 0x1E, 0x70, 0x17, 0x1B, 0x1A, 0x00,
                     0x05, 0x01, 0x05, 0x5A, 0}));
}

TEST(Header, DefaultLeadingTextIsTheName) {
    Bytes db = compile_ok(with_required(""));
    EXPECT_EQ(std::string(db.begin(), db.begin() + 7), "Test\r\n\x1A");
}

TEST(Dictionary, ChosenWordsShrinkTheFileAndDecodeTheSame) {
    std::string body;
    for (int i = 0; i < 40; ++i) body += " The manual describes every command of the manual.\n";
    Bytes chosen = compile_ok(with_required(body));
    // An explicit but empty block keeps the compiler from choosing words, giving a plain file to
    // measure against.
    Bytes none = compile_ok("@dictionary\n@end\n" + with_required(body));
    EXPECT_LT(chosen.size() * 2, none.size());
    ox::ReadResult a = ox::read_database(chosen), b = ox::read_database(none);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_GT(a.manual.dictionary->size(), 3u);
    EXPECT_EQ(a.manual.topics[2].lines, b.manual.topics[2].lines);
}

TEST(Dictionary, ChoiceKeepsTheHeaderWithinTheProbe) {
    // Many long distinct words, each repeated enough to pay: the dictionary must stop at the budget.
    std::string body;
    for (int w = 0; w < 255; ++w) {
        // The first two letters spell w in base 26, so the 255 words differ: w = 27 starts with
        // "bb", w = 28 with "cb". Taken whole, they would need 255 * 61 = 15,555 bytes with their
        // end bytes.
        std::string word(60, char('a' + w % 26));
        word[1] = char('a' + (w / 26) % 26);
        word[2] = char('a' + w / 26 / 26);
        for (int k = 0; k < 3; ++k) body += word + "\n";
    }
    ox::CompileResult r = ox::compile_source(with_required(body));
    ASSERT_TRUE(r.ok()) << r.messages();
    // Strictly less, because the first byte of the first page must fit in the probe as well.
    EXPECT_LT(ox_test::layout_of(r.bytes).header_size, ox::kProbeBytes);
    EXPECT_LT(r.stats.dictionary_words, 255u);
}

TEST(Characters, UnicodeMapsToCodePage437) {
    Bytes db = compile_ok(with_required(" ╔═╗ ☺ → é ⌂ {{x}} {#00}\n"));
    ox::ReadResult rr = ox::read_database(db);
    ASSERT_TRUE(rr.ok) << rr.error;
    // The length 18 is needed because the text ends in a NUL from {#00}. The arrow becomes 1Ah,
    // which page text may hold although leading text may not.
    EXPECT_EQ(rr.manual.topics[2].lines[0], std::string(" \xC9\xCD\xBB \x01 \x1A \x82 \x7F {x} \0", 18));
}

}  // namespace
