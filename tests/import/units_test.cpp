// The converters' building blocks: code page 437 stand-ins, wrapping, cutting long documents into
// linked parts, the look-up index page's order and limits, and packing pages into manuals.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "import/draft.h"
#include "import/index_page.h"
#include "import/man.h"
#include "import/text.h"
#include "ox/writer.h"

namespace {

using namespace oximport;

// Each case checks the converted bytes and three counts. A character that code page 437 has is
// mapped and not counted, one shown by a lookalike adds to stand_ins, and one with neither becomes
// a question mark and adds to unknown_chars. The soft hyphen and the zero width space vanish and
// add to dropped_chars.
TEST(ImportText, EveryCharacterTakesOneCellAndReplacementsAreCounted) {
    struct Case {
        std::string utf8, cp437;
        size_t stand_ins, unknown, dropped;
    };
    // Some expected strings are split after a hex escape because the escape takes in every hex
    // digit that follows: unsplit, the b of "ber" or the d of "dz" would become part of the
    // number.
    const Case cases[] = {
        {"plain", "plain", 0, 0, 0},
        {"\u2018a\u2019 \u201cb\u201d", "'a' \"b\"", 4, 0, 0},
        {"x\u2014y\u2013z\u2212", "x-y-z-", 3, 0, 0},
        {"caf\u00e9 \u00fcber", "caf\x82 \x81" "ber", 0, 0, 0},  // code page 437 has both letters
        {"\u0141\u00f3d\u017a", "L\xA2" "dz", 2, 0, 0},            // o-acute is in the code page
        {"\u2500\u2502\u2588", "\xC4\xB3\xDB", 0, 0, 0},
        {"a\u00adb\u200bc", "abc", 0, 0, 2},
        {"\u4e2d", "?", 0, 1, 0},
        {"a\u00a0b", "a b", 1, 0, 0},
    };
    for (const Case& c : cases) {
        // A new tally for each string, so counts from earlier cases cannot carry over.
        Tally t;
        EXPECT_EQ(to_cp437(c.utf8, t), c.cp437) << c.utf8;
        EXPECT_EQ(t.stand_ins, c.stand_ins) << c.utf8;
        EXPECT_EQ(t.unknown_chars, c.unknown) << c.utf8;
        EXPECT_EQ(t.dropped_chars, c.dropped) << c.utf8;
    }
}

TEST(ImportText, LongLinesWrapAtBlanksKeepingLinksAndMarks) {
    Line l;
    // Four blanks and 60 letters fill columns 0 to 63, the blank is column 64 and target(1) covers
    // 65 to 73, which is where the link below points. The 30 b's would bring the line to 105
    // characters, so the break has to come at the blank before them.
    l.text = "    " + std::string(60, 'a') + " target(1) " + std::string(30, 'b');
    l.links.push_back({65, 9, "target(1)"});
    l.marks.push_back({4, 60, 1});
    Tally t;
    const std::vector<Line> rows = wrap_line(l, t);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(t.wrapped_lines, 1u);
    for (const Line& r : rows) EXPECT_LE(r.text.size(), ox::kMaxTextLine);
    // The blank at the break belongs to neither row.
    EXPECT_EQ(rows[0].text, "    " + std::string(60, 'a') + " target(1)");
    EXPECT_EQ(rows[1].text, "    " + std::string(30, 'b'));  // continuation keeps the indent
    ASSERT_EQ(rows[0].links.size(), 1u);
    EXPECT_EQ(rows[0].text.substr(rows[0].links[0].column, rows[0].links[0].length), "target(1)");
    ASSERT_EQ(rows[0].marks.size(), 1u);
    EXPECT_EQ(rows[0].marks[0].length, 60u);

    // With no blank to break at, the text has to be cut inside the word. It has no indent either,
    // so the row lengths must add up to exactly 200; a repeated indent would spoil that sum.
    Line unbroken;
    unbroken.text = std::string(200, 'x');
    const std::vector<Line> cut = wrap_line(unbroken, t);
    size_t total = 0;
    for (const Line& r : cut) {
        EXPECT_LE(r.text.size(), ox::kMaxTextLine);
        total += r.text.size();
    }
    EXPECT_EQ(total, 200u);  // nothing lost
}

TEST(ImportDraft, ALongDocumentBecomesConsecutiveLinkedPartsThatTheWriterAccepts) {
    Draft d;
    d.add_topic("Title", {});
    d.add_topic("Index", {});
    // The link names its target by the key "long" before any document has that key. It is resolved
    // by the time finish returns, and then points to the document's first part, topic 3.
    d.add_topic("Main", {{" {see}", {}, {{1, 3, "long"}}}});
    Document doc;
    doc.key = "long";
    doc.title = "long(1)";
    // One hilite on each line makes the hilite limit force the cuts: at 255 a part, 2,500 lines
    // need at least 10 parts.
    for (int i = 0; i < 2500; ++i) doc.lines.push_back({"line " + std::to_string(i), {{0, 4, 1}}, {}});
    const int first = d.add_document(doc);
    EXPECT_EQ(first, 3);
    const size_t parts = d.parts_of("long");
    EXPECT_EQ(parts, split_starts(doc).size());
    ASSERT_GE(parts, 3u);  // 2,500 lines, 255 hilites a part
    Tally t;
    ox::Manual m = d.finish("Test", "", t);
    ASSERT_EQ(m.topics.size(), 3 + parts);
    // Every line of the document is in exactly one part, in order.
    std::vector<std::string> seen;
    for (size_t p = 0; p < parts; ++p) {
        const ox::Page& page = m.topics[3 + p];
        EXPECT_EQ(page.title, "long(1) (" + std::to_string(p + 1) + " of " + std::to_string(parts) + ")");
        EXPECT_LE(page.hilites.size(), ox::kMaxHilites);
        // Rows that do not begin with "line " are skipped, since a part may also hold rows that
        // carry its links to the other parts.
        for (const std::string& l : page.lines)
            if (l.rfind("line ", 0) == 0) seen.push_back(l);
        // Forward links to the next part, back links to the previous.
        std::set<int> targets;
        // Part p is topic 3 + p, so its neighbours are topics 4 + p and 2 + p: part 1 is topic 4
        // and must link to 5 and 3. The last part has no next one, and for the first part 2 + p
        // would be the Main topic.
        for (const ox::Link& k : page.links) targets.insert(k.target);
        if (p + 1 < parts) {
            EXPECT_TRUE(targets.count(int(4 + p))) << p;
        }
        if (p > 0) {
            EXPECT_TRUE(targets.count(int(2 + p))) << p;
        }
    }
    ASSERT_EQ(seen.size(), 2500u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], "line " + std::to_string(i));
    ASSERT_EQ(m.topics[2].links.size(), 1u);
    EXPECT_EQ(m.topics[2].links[0].target, 3);
    std::vector<ox::Diagnostic> diagnostics;
    EXPECT_FALSE(ox::write_database(m, diagnostics).empty());
}

TEST(ImportIndex, EntriesSortSoThatTheFirstPrefixMatchIsTheWordItself) {
    // The third value ranks an entry: 0 must be there, 1 may give way. If "tarfile" came before
    // "tar", a look-up of "tar" would stop at the wrong page, because the first prefix match wins.
    // "tar" and "TAR" are the same word when case is ignored, so rank 0 decides for key a.
    std::vector<IndexEntry> entries = {
        {"tarfile", "b", 0}, {"tar", "a", 0}, {"TAR", "c", 1}, {"ls", "d", 0}, {"lsattr", "e", 0},
        {"nowhere", "missing", 0}, {"access permissions", "f", 1}, {"access rights", "g", 1},
    };
    // The callback tells whether a key has a page; entries whose key it rejects are left out of
    // the index.
    IndexPage page = build_index_page(entries, [](const std::string& k) { return k != "missing"; });
    std::vector<std::string> order;
    for (const Line& l : page.lines)
        for (const PendingLink& k : l.links) order.push_back(l.text.substr(k.column, k.length) + "=" + k.key);
    const std::vector<std::string> expected = {"access permissions=f", "access rights=g", "ls=d", "lsattr=e",
                                               "tar=a", "tarfile=b"};
    EXPECT_EQ(order, expected);  // the duplicate TAR keeps the entry that must be there, "nowhere" is gone
    EXPECT_EQ(page.entries, expected.size());
}

TEST(ImportIndex, AFullIndexKeepsTheMustHaveEntriesAndCountsTheRest) {
    std::vector<IndexEntry> entries;
    // The 3,000 entries of rank 1 go in first, so a builder that filled the page in input order
    // would run out of room before it reached the commands.
    for (int i = 0; i < 3000; ++i) entries.push_back({"concept number " + std::to_string(i), "k", 1});
    for (int i = 0; i < 100; ++i) entries.push_back({"cmd" + std::to_string(i), "k", 0});
    IndexPage page = build_index_page(entries, [](const std::string&) { return true; }, 8000);
    // All 3,100 texts differ and every key is accepted, so an entry is either on the page or
    // counted in left_out.
    EXPECT_EQ(page.entries + page.left_out, 3100u);
    EXPECT_GT(page.left_out, 0u);
    std::set<std::string> kept;
    for (const Line& l : page.lines) {
        EXPECT_LE(l.text.size(), ox::kMaxTextLine);
        for (const PendingLink& k : l.links) kept.insert(l.text.substr(k.column, k.length));
    }
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(kept.count("cmd" + std::to_string(i))) << i;
    EXPECT_LE(page.lines.size(), size_t(ox::kMaxLinkLine));
}

// Builds a page as if it were already converted, so the path need not exist. The page is filled in
// first because the document's key and title are taken from it.
ManInput fake_page(const std::string& name, size_t lines) {
    ManInput in;
    in.page = {name, "1", "1", "/nowhere/" + name + ".1", {}};
    in.converted.doc.key = in.page.key();
    in.converted.doc.title = in.page.key();
    for (size_t i = 0; i < lines; ++i) in.converted.doc.lines.push_back({"       text of " + name, {}, {}});
    in.converted.names = {name};
    in.converted.description = "does " + name;
    return in;
}

TEST(ImportPack, ASectionTooLargeForOneManualIsSplitByNameIntoManualsThatRead) {
    std::vector<ManInput> pages;
    for (char c = 'a'; c <= 'z'; ++c)
        for (int i = 0; i < 5; ++i) pages.push_back(fake_page(std::string(1, c) + "cmd" + std::to_string(i), 5));
    PackLimits limits;
    limits.max_topics = 48 + 30;  // room for 30 pages a manual beside the reserved topics
    Tally t;
    size_t links = 0;
    std::vector<OutputManual> manuals = pack_man_pages(pages, limits, t, links);
    ASSERT_EQ(manuals.size(), 5u);  // 130 pages, 30 a manual
    // Five pages a letter and 30 a manual give six letters each, a to f first; the last manual
    // gets the 10 pages of y and z.
    const char* names[] = {"Manual pages 1 (a-f)", "Manual pages 1 (g-l)", "Manual pages 1 (m-r)",
                           "Manual pages 1 (s-x)", "Manual pages 1 (y-z)"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(manuals[i].manual.name, names[i]);
    std::set<std::string> stems;
    size_t page_topics = 0;
    for (const OutputManual& m : manuals) {
        stems.insert(m.file_stem);
        page_topics += m.manual.topics.size() - 4;  // title, index, menu, the section page
        std::vector<ox::Diagnostic> diagnostics;
        EXPECT_FALSE(ox::write_database(m.manual, diagnostics).empty()) << m.manual.name;
    }
    EXPECT_EQ(stems, (std::set<std::string>{"MAN01", "MAN02", "MAN03", "MAN04", "MAN05"}));
    EXPECT_EQ(page_topics, pages.size());  // every page in exactly one manual

    // Long names that share a head: each end as long as it must be, the shared head written once.
    std::vector<ManInput> sub;
    // Each group has 30 pages, exactly one manual's worth, so the cuts fall between groups and one
    // letter after the shared head tells them apart.
    for (const char* group : {"access", "compute", "network"})
        for (int i = 0; i < 30; ++i) sub.push_back(fake_page(std::string("gcloud_alpha_") + group + "_" + char('a' + i % 26) + std::to_string(i), 5));
    manuals = pack_man_pages(sub, limits, t, links);
    ASSERT_EQ(manuals.size(), 3u);
    EXPECT_EQ(manuals[0].manual.name, "Manual pages 1 (gcloud_alpha_a)");
    EXPECT_EQ(manuals[1].manual.name, "Manual pages 1 (gcloud_alpha_c)");
    EXPECT_EQ(manuals[2].manual.name, "Manual pages 1 (gcloud_alpha_n)");
    // Cuts inside a run of alike names: the second end without the shared head.
    sub.erase(sub.begin(), sub.begin() + 15);
    manuals = pack_man_pages(sub, limits, t, links);
    ASSERT_EQ(manuals.size(), 3u);
    // Fifteen access pages are left, so the first manual also takes compute pages 0 to 14. It ends
    // at compute_o14 and the next starts at compute_p15, so the name must run as far as the o.
    EXPECT_EQ(manuals[0].manual.name, "Manual pages 1 (gcloud_alpha-compute_o)");
    EXPECT_EQ(manuals[1].manual.name, "Manual pages 1 (gcloud_alpha-network_o)");
}

}  // namespace
