// Round trips: source -> database -> oxdump's source -> database.
#include <gtest/gtest.h>

#include "ox/reader.h"
#include "ox/source_printer.h"
#include "ox_test_util.h"

namespace {

using ox_test::Bytes;
using ox_test::compile_ok;

// A manual that uses every feature of the source form, including the awkward corners of the markup.
const char* const kRichManual = R"(@# Every feature once.
@leading
Rich manual {{demo}}
@@ second line with trailing blanks  {}
no line end{noeol}
@end
@name {}  Rich ☺ Manual {}
@mono 07 70 0F 70 07 0F 01 33
@colour text=1Fh inverse=30h link=1Eh cursor=4Fh border=17h hilite1=1Bh hilite2=1Ah spare=00h
@options snow 80h
@printer-filter 03h
@flags no-engine-lines show-leading
@setup-spare 5Ah
@format 253
@topic title {}   Title with blanks   {}
╔══════════╗
║ {*Rich*} ║
╚══════════╝
{}
@topic index Index
 {COPY|copy}
 {>*.OX files|copy}
 {>#include|copy}
 {>>> prompt|copy}
@topic main Main Menu
@column-search 7Ah
@@at the start, and a | bar and * star
 {*see {the copy page|copy} now*} and {{braces}} and {#00} hidden
 {Link with {*hilite*} inside|copy} {>{**start**} hilite|copy}
 {*a {#2A} star*} {**two{#2A}**} {a{#7C}bar|copy}
 {Exit|exit} {Back|back} {Prev|previous} {Next|next} {Raw|#2}
 trailing blank {}
@topic copy Copy
@hilite-table
@link 40 0 5 main
@hilite 0 0 3 1
@hilite 0 1 3 2
 overlapping hilites, a link below the text
@end

@topic empty-last Ends with an empty row
 text
{}
)";

Bytes roundtrip(const Bytes& db, bool layout = true) {
    ox::ReadResult r = ox::read_database(db);
    EXPECT_TRUE(r.ok) << r.error;
    ox::PrintOptions o;
    o.layout = layout;
    std::string source = ox::print_source(r.manual, o);
    ox::CompileResult c = ox::compile_source(source);
    EXPECT_TRUE(c.ok()) << c.messages() << "\n" << source;
    return c.bytes;
}

// Compares what the engine would show: name, leading text, setup and every page's text and records.
void expect_same_pages(const Bytes& a, const Bytes& b) {
    ox::ReadResult ra = ox::read_database(a), rb = ox::read_database(b);
    ASSERT_TRUE(ra.ok) << ra.error;
    ASSERT_TRUE(rb.ok) << rb.error;
    EXPECT_EQ(ra.manual.name, rb.manual.name);
    EXPECT_EQ(ra.manual.leading, rb.manual.leading);
    EXPECT_EQ(ra.manual.setup, rb.manual.setup);
    ASSERT_EQ(ra.manual.topics.size(), rb.manual.topics.size());
    for (size_t t = 0; t < ra.manual.topics.size(); ++t) {
        const ox::Page &p = ra.manual.topics[t], &q = rb.manual.topics[t];
        EXPECT_EQ(p.title, q.title) << "topic " << t;
        EXPECT_EQ(p.lines, q.lines) << "topic " << t;
        EXPECT_EQ(p.links, q.links) << "topic " << t;
        EXPECT_EQ(p.hilites, q.hilites) << "topic " << t;
        EXPECT_EQ(p.column_search, q.column_search) << "topic " << t;
    }
}

TEST(RoundTrip, CompiledManualComesBackByteForByte) {
    Bytes db = compile_ok(kRichManual);
    ASSERT_FALSE(db.empty());
    EXPECT_EQ(roundtrip(db), db);
    // The rich fixture really exercised the corners: check a few decoded facts.
    ox::ReadResult r = ox::read_database(db);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.manual.name, "  Rich \x01 Manual ");
    EXPECT_EQ(r.manual.leading, "Rich manual {demo}\r\n@ second line with trailing blanks  \r\nno line end");
    EXPECT_EQ(r.manual.topics[1].lines[1], " *.OX files");
    EXPECT_EQ(r.manual.topics[1].links[1], (ox::Link{1, 1, 9, 3}));
    EXPECT_EQ(r.manual.topics[2].lines[0], "@at the start, and a | bar and * star");
    EXPECT_EQ(r.manual.topics[3].links[0], (ox::Link{40, 0, 4, 2}));
    EXPECT_EQ(r.manual.topics[4].lines.size(), 2u);
}

TEST(RoundTrip, WideAndAutoChosenLayoutsComeBackByteForByte) {
    std::string wide = "@name W\n@topic t T\n@topic i I\n {F|functions}\n@topic m M\n {Leave|leave} {Manuals|manuals}\n";
    for (int i = 0; i < 300; ++i) wide += "@topic p" + std::to_string(i) + " Page " + std::to_string(i) + "\n {Main|m}\n";
    Bytes db = compile_ok(wide);
    EXPECT_TRUE(ox_test::layout_of(db).wide);
    EXPECT_EQ(roundtrip(db), db);

    std::string prose = "@name P\n@topic t T\n@topic i I\n {M|m}\n@topic m Main Menu\n";
    for (int i = 0; i < 30; ++i) prose += " The viewer shows every page of the manual in its window.\n";
    Bytes p = compile_ok(prose);
    EXPECT_EQ(roundtrip(p), p);
    EXPECT_EQ(roundtrip(roundtrip(p, false)), roundtrip(p, false));
}

// A database built by hand, with a dictionary and codes the compiler would never choose: an empty
// word, a word with a blank inside and one at its end, a capitalised non-letter, zero-length runs,
// escapes of ordinary characters, a link that does not cover text and hilites that overlap it.
Bytes handmade_database() {
    Bytes b;
    auto s = [&](const std::string& t) { b.insert(b.end(), t.begin(), t.end()); };
    b.push_back(0x1A);
    b.push_back(0xFB);
    s("Hand");
    b.push_back(0);
    for (uint8_t v : {0x07, 0x70, 0x0F, 0x70, 0x07, 0x0F, 0x01, 0x00, 0x1F, 0x70, 0x1E, 0x70, 0x17, 0x1B, 0x1A, 0x00,
                      0x00, 0x00, 0x00, 0x00})
        b.push_back(v);
    b.push_back(5);
    for (const char* w : {"the ", "x", "", "zebra", "a b"}) {
        s(w);
        b.push_back(0);
    }
    b.push_back(3);
    const Bytes pages[3] = {
        // Title page: title "Zebra" (word 4 capitalised), a line of odd codes, a plain line.
        {0xFF, 0, 2, 0x04, 4, 0x00,
         0x01, 0x00, 'A', 0xFF, 'B', 0x02, 3, 0x03, 2, 0x05, 1, 0x01, 0x03, '-', 0x00,
         'o', 'k', 0x00},
        // Index: one link over "a b", a hilite overlapping its end and past it.
        {0xFE, 1, 0, 0, 2, 2, 1, 2, 0, 0, 0x83, 1, 0x00, 0x02, 5, ' ', 'q', 'q', 0x00},
        // Main Menu: a link on a line the page does not have, target exit; a second on its text.
        {0xFF, 2, 0, 0, 3, 2, 1, 5, 0, 0xFF, 1, 'M', 'M', 0x00, 'M', 'a', 'i', 'n', 0x00},
    };
    uint32_t offset = uint32_t(b.size() + 3 * 4);
    for (const Bytes& p : pages) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(offset >> (8 * i)));
        offset += uint32_t(p.size());
    }
    for (const Bytes& p : pages) b.insert(b.end(), p.begin(), p.end());
    return b;
}

TEST(RoundTrip, HandMadeDictionaryGivesTheSamePages) {
    Bytes hand = handmade_database();
    ox::ReadResult r = ox::read_database(hand);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.manual.topics[0].title, "Zebra");
    EXPECT_EQ(r.manual.topics[0].lines[0], "Bx The  ---");
    EXPECT_EQ(r.manual.topics[2].links[1], (ox::Link{5, 1, 0, -1}));
    Bytes stated = roundtrip(hand);
    expect_same_pages(hand, stated);
    Bytes chosen = roundtrip(hand, false);
    expect_same_pages(hand, chosen);
}

TEST(RoundTrip, PrintingIsStable) {
    Bytes db = compile_ok(kRichManual);
    ox::ReadResult r = ox::read_database(db);
    ASSERT_TRUE(r.ok);
    std::string once = ox::print_source(r.manual);
    ox::ReadResult again = ox::read_database(compile_ok(once));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(ox::print_source(again.manual), once);
}

}  // namespace
