// The converters' building blocks: code page 437 stand-ins, wrapping, cutting long documents into
// linked parts, the look-up index page's order and limits, and packing pages into manuals.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "import/draft.h"
#include "import/index_page.h"
#include "import/man_pack.h"
#include "import/man_page.h"
#include "import/text.h"
#include "ox/writer.h"

namespace {

using namespace oximport;

TEST(ImportText, EveryCharacterTakesOneCellAndReplacementsAreCounted) {
    struct Case {
        std::string utf8, cp437;
        size_t stand_ins, unknown, dropped;
    };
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
        // Bullets, arrows, bracket pieces and texinfo's output mark.
        {"\u25cb \u21bb \u23aa \u22a3 \u21a6 \u2192", "o @ \xB3 \xB4 \x1A \x1A", 6, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh tally for each case, so the exact counts below belong to this string alone.
        Tally t;
        EXPECT_EQ(to_cp437(c.utf8, t), c.cp437) << c.utf8;
        EXPECT_EQ(t.stand_ins, c.stand_ins) << c.utf8;
        EXPECT_EQ(t.unknown_chars, c.unknown) << c.utf8;
        EXPECT_EQ(t.dropped_chars, c.dropped) << c.utf8;
    }
}

TEST(ImportText, LongLinesWrapAtBlanksKeepingLinksAndMarks) {
    Line l;
    l.text = "    " + std::string(60, 'a') + " target(1) " + std::string(30, 'b');
    // Column 65 is the indent of 4, the 60 letters and one blank; the link covers the 9 characters
    // of "target(1)". The whole line is 4 + 60 + 11 + 30 = 105 characters, so it has to break
    // once.
    l.links.push_back({65, 9, "target(1)"});
    l.marks.push_back({4, 60, 1});
    Tally t;
    const std::vector<Line> rows = wrap_line(l, t);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(t.wrapped_lines, 1u);
    for (const Line& r : rows) EXPECT_LE(r.text.size(), ox::kMaxTextLine);
    // The break falls at the blank after the link, and that blank is dropped, leaving a first row
    // of 74 characters.
    EXPECT_EQ(rows[0].text, "    " + std::string(60, 'a') + " target(1)");
    EXPECT_EQ(rows[1].text, "    " + std::string(30, 'b'));  // continuation keeps the indent
    ASSERT_EQ(rows[0].links.size(), 1u);
    // Columns are checked by cutting the text out of the row, so a link that shifted by even one
    // cell fails here.
    EXPECT_EQ(rows[0].text.substr(rows[0].links[0].column, rows[0].links[0].length), "target(1)");
    ASSERT_EQ(rows[0].marks.size(), 1u);
    EXPECT_EQ(rows[0].marks[0].length, 60u);

    // With no blank to break at, the word itself must be cut. There is no indent to repeat either,
    // so the row lengths add up to exactly the original 200.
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
    // The link names its target by the key "long" before any document has that key. Keys become
    // topic numbers only in finish, which is checked at the end with target 3.
    d.add_topic("Main", {{" {see}", {}, {{1, 3, "long"}}}});
    Document doc;
    doc.key = "long";
    doc.title = "long(1)";
    // One mark on each line makes the hilite limit decide where the parts end: 2500 lines at 255 a
    // part need at least 10 parts, well above the 3 asserted below.
    for (int i = 0; i < 2500; ++i) doc.lines.push_back({"line " + std::to_string(i), {{0, 4, 1}}, {}});
    const int first = d.add_document(doc);
    // Topics are numbered from 0 in the order they are added, so after Title, Index and Main the
    // first part of the document is topic 3.
    EXPECT_EQ(first, 3);
    const size_t parts = d.parts_of("long");
    // split_starts gives one entry for each part, so the draft and the splitter must agree on the
    // number of parts.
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
        // Only rows with the document's own text are collected; anything else on the page, such as
        // a row carrying the links between parts, is passed over.
        for (const std::string& l : page.lines)
            if (l.rfind("line ", 0) == 0) seen.push_back(l);
        // Forward links to the next part, back links to the previous.
        std::set<int> targets;
        for (const ox::Link& k : page.links) targets.insert(k.target);
        // Part p is topic 3 + p, so its neighbours are topics 4 + p and 2 + p. Part 1, for
        // example, is topic 4 and links to 5 and 3. The first part has no previous one to check
        // and the last no next one.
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
    // An empty result would mean that the writer refused the manual.
    EXPECT_FALSE(ox::write_database(m, diagnostics).empty());
}

TEST(ImportIndex, EntriesSortSoThatTheFirstPrefixMatchIsTheWordItself) {
    // Each entry is the text shown, the key of its target and a rank, where 0 marks an entry that
    // must be there. "tar" and "TAR" are the same entry apart from case, and the one with rank 0
    // wins.
    std::vector<IndexEntry> entries = {
        {"tarfile", "b", 0}, {"tar", "a", 0}, {"TAR", "c", 1}, {"ls", "d", 0}, {"lsattr", "e", 0},
        {"nowhere", "missing", 0}, {"access permissions", "f", 1}, {"access rights", "g", 1},
    };
    // The callback tells whether a key has a topic to link to. Refusing "missing" removes
    // "nowhere", so 6 of the 8 entries remain.
    IndexPage page = build_index_page(entries, [](const std::string& k) { return k != "missing"; });
    std::vector<std::string> order;
    // The order is read from the links as they stand on the page, row by row, pairing the visible
    // text with its key. "tar" must come before "tarfile", or a look-up by the prefix "tar" would
    // stop at the longer word.
    for (const Line& l : page.lines)
        for (const PendingLink& k : l.links) order.push_back(l.text.substr(k.column, k.length) + "=" + k.key);
    const std::vector<std::string> expected = {"access permissions=f", "access rights=g", "ls=d", "lsattr=e",
                                               "tar=a", "tarfile=b"};
    EXPECT_EQ(order, expected);  // the duplicate TAR keeps the entry that must be there, "nowhere" is gone
    EXPECT_EQ(page.entries, expected.size());
}

TEST(ImportIndex, AFullIndexKeepsTheMustHaveEntriesAndCountsTheRest) {
    std::vector<IndexEntry> entries;
    for (int i = 0; i < 3000; ++i) entries.push_back({"concept number " + std::to_string(i), "k", 1});
    // The entries of rank 0 are added last, so they can survive only because of their rank and not
    // because they came first.
    for (int i = 0; i < 100; ++i) entries.push_back({"cmd" + std::to_string(i), "k", 0});
    IndexPage page = build_index_page(entries, [](const std::string&) { return true; }, 8000);
    // Each entry is either on the page or counted as left out: 3000 + 100 in all, with no
    // duplicates or missing targets to reduce the sum.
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

// The frame shows the title: the running header and footer go, also when the page begins with a
// blank line (the header was kept, overstruck where it was too long), and a NAME heading written
// "Name" still gives the names and the description.
TEST(ImportManPage, HeaderFooterAndTheNameSection) {
    // A letter, a backspace and the same letter again is bold print by overstriking. Each such
    // group must shrink to one letter, so "N\bNa\bam\bme\be" reads "Name".
    const std::string formatted =
        "\nT\bTO\bOO\bOL\bL(1)   General Commands   T\bTO\bOO\bOL\bL(1)\n\n"
        "N\bNa\bam\bme\be\n       tool, tools - do a thing\n\n"
        "D\bDE\bES\bSC\bCR\bRI\bIP\bPT\bTI\bIO\bON\bN\n       It works; see other(1).\n\n"
        "fixture 1.0           2026-01-01           TOOL(1)\n\n";
    const ConvertedPage p = convert_man_page("tool(1)", "tool", formatted);
    ASSERT_FALSE(p.doc.lines.empty());
    // The first line being the heading shows that the leading blank line and the header are gone;
    // the last line shows the same for the footer and the blank lines around it.
    EXPECT_EQ(p.doc.lines.front().text, "Name");
    EXPECT_EQ(p.doc.lines.back().text, "       It works; see other(1).");
    EXPECT_EQ(p.names, (std::vector<std::string>{"tool", "tools"}));
    EXPECT_EQ(p.description, "do a thing");
    // Only other(1) counts. The TOOL(1) in the header and footer goes with those lines and is no
    // reference.
    EXPECT_EQ(p.references, 1u);
}

// Builds a page as if it had been found and converted, without any file behind it. The extension
// falls back to the section when not given; passing "1" and "1ssl" gives a page in section 1 whose
// key is openssl(1ssl). Key and title are the same text.
ManInput fake_page(const std::string& name, size_t lines, const std::string& section = "1", const std::string& ext = "") {
    ManInput in;
    in.page = {name, section, ext.empty() ? section : ext, "/nowhere/" + name + "." + section, {}};
    in.converted.doc.key = in.page.key();
    in.converted.doc.title = in.page.key();
    for (size_t i = 0; i < lines; ++i) in.converted.doc.lines.push_back({"       text of " + name, {}, {}});
    in.converted.names = {name};
    in.converted.description = "does " + name;
    return in;
}

// A line with a reference that is a link by its text, as convert_man_page finds them.
Line reference_line(const std::string& before, const std::string& reference) {
    // The link starts where the leading text ends: "See " with "gzip(8)" gives column 4 and length
    // 7, with the reference text itself as the key.
    return {before + reference, {}, {{before.size(), reference.size(), reference}}};
}

// Takes the pages by value and moves them on, so callers must read what they need, such as the
// page count, before moving their vector in. The tally and counts are thrown away.
std::vector<OutputManual> pack(std::vector<ManInput> pages, const PackLimits& limits = {}) {
    Tally t;
    PackCounts counts;
    return pack_man_pages(std::move(pages), limits, t, counts);
}

// Matches the start of the title, since more text may follow the name and section. The result
// points into the manual and is good only as long as that manual lives; nullptr means no such
// page.
const ox::Page* page_titled(const ox::Manual& m, const std::string& title) {
    for (const ox::Page& p : m.topics)
        if (p.title.rfind(title, 0) == 0) return &p;
    return nullptr;
}

TEST(ImportPack, ASectionTooLargeForOneManualIsSplitByNameIntoManualsThatRead) {
    std::vector<ManInput> pages;
    for (char c = 'a'; c <= 'z'; ++c)
        for (int i = 0; i < 5; ++i) pages.push_back(fake_page(std::string(1, c) + "cmd" + std::to_string(i), 5));
    const size_t count = pages.size();
    PackLimits limits;
    limits.max_topics = 48 + 30;  // room for 30 pages a manual beside the reserved topics
    std::vector<OutputManual> manuals = pack(std::move(pages), limits);
    ASSERT_EQ(manuals.size(), 5u);  // 130 pages, 30 a manual
    // The ranges follow from the limit: six letters with 5 pages each fill 30 places, so a-f, g-l,
    // m-r and s-x are full and y-z holds the last 10.
    const char* names[] = {"Commands a-f", "Commands g-l", "Commands m-r", "Commands s-x", "Commands y-z"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(manuals[i].manual.name, names[i]);
    std::set<std::string> stems;
    size_t page_topics = 0;
    for (const OutputManual& m : manuals) {
        stems.insert(m.file_stem);
        // This counts pages only because each fake page is short enough for a single topic; a page
        // split into parts would be counted more than once.
        page_topics += m.manual.topics.size() - 4;  // title, index, menu, the list of pages
        std::vector<ox::Diagnostic> diagnostics;
        EXPECT_FALSE(ox::write_database(m.manual, diagnostics).empty()) << m.manual.name;
    }
    EXPECT_EQ(stems, (std::set<std::string>{"MAN01", "MAN02", "MAN03", "MAN04", "MAN05"}));
    EXPECT_EQ(page_topics, count);  // every page in exactly one manual
}

TEST(ImportPack, ALargeFamilyHasManualsOfItsOwnAndTheOrdinaryCommandsStayTogether) {
    std::vector<ManInput> pages;
    pages.push_back(fake_page("apt", 3));
    for (const char* group : {"access", "compute", "network"})
        for (int i = 0; i < 30; ++i)
            pages.push_back(fake_page(std::string("gcloud_alpha_") + group + "_" + char('a' + i % 26) + std::to_string(i), 3));
    pages.push_back(fake_page("ls", 3));
    pages.push_back(fake_page("zstd", 3));
    // The numbers run past 26, so pages are not pushed in name order: z25 comes before a26.
    // Sorting puts them in the order the ranges are cut from.
    std::sort(pages.begin(), pages.end(), [](const ManInput& a, const ManInput& b) { return a.page.name < b.page.name; });
    PackLimits limits;
    limits.max_topics = 48 + 30;
    limits.family_pages = 20;
    std::vector<OutputManual> manuals = pack(std::move(pages), limits);
    // The 90 gcloud pages exceed the family limit of 20 and fill three manuals of 30; the three
    // ordinary pages share the remaining one.
    ASSERT_EQ(manuals.size(), 4u);
    EXPECT_EQ(manuals[0].manual.name, "Commands");  // apt, ls and zstd
    EXPECT_NE(page_titled(manuals[0].manual, "zstd(1)"), nullptr);
    std::set<std::string> names;
    for (size_t i = 1; i < 4; ++i) {
        const std::string& n = manuals[i].manual.name;
        EXPECT_EQ(n.rfind("gcloud commands alpha", 0), 0u) << n;
        EXPECT_NE(n.find(" to alpha_"), std::string::npos) << n;  // both ends, readable
        EXPECT_LE(n.size(), 39u) << n;
        names.insert(n);
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(range_name("Commands", "g", "l"), "Commands g-l");
    // Long ends are cut to fit 39 characters: "gcloud commands " takes 16 and " to " takes 4,
    // leaving 19, shared as 10 for the first end and 9 for the second. Single letters are joined
    // by a hyphen instead.
    EXPECT_EQ(range_name("gcloud commands", "alpha_access_d29_long_name", "alpha_compute_x"),
              "gcloud commands alpha_acce to alpha_com");
}

TEST(ImportPack, ReferencesIntoAnotherManualAreLinksToJumpTopics) {
    std::vector<ManInput> pages;
    ManInput tar = fake_page("tar", 2);
    tar.converted.doc.lines.push_back(reference_line("See ", "gzip(8)"));
    tar.converted.doc.lines.push_back(reference_line("and ", "openssl(1)"));  // openssl(1ssl)
    tar.converted.doc.lines.push_back(reference_line("not ", "nothere(1)"));
    pages.push_back(fake_page("openssl", 2, "1", "1ssl"));
    pages.push_back(std::move(tar));
    pages.push_back(fake_page("gzip", 2, "8"));
    std::vector<OutputManual> manuals = pack(std::move(pages));
    ASSERT_EQ(manuals.size(), 2u);
    const ox::Manual& commands = manuals[0].manual;
    EXPECT_EQ(commands.name, "Commands");
    EXPECT_EQ(manuals[1].manual.name, "Administration");
    const ox::Page* page = page_titled(commands, "tar(1)");
    ASSERT_NE(page, nullptr);
    std::map<std::string, int> links;
    // The stored width is one less than the number of characters, hence the + 1: "gzip(8)" has 7
    // characters and width 6.
    for (const ox::Link& l : page->links) links[page->lines.at(l.line).substr(l.column, l.width + 1)] = l.target;
    // The reference to nothere(1) has no page and stays plain text. Checking the count first also
    // matters because looking up an absent label in the map would quietly give topic 0.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(commands.topics.at(size_t(links["openssl(1)"])).title.rfind("openssl(1ssl)", 0), 0u);
    const ox::Page& jump = commands.topics.at(size_t(links["gzip(8)"]));
    ASSERT_EQ(jump.lines.size(), 1u);
    EXPECT_EQ(jump.lines[0], " gzip(8) is in the manual 'Administration'.");
    EXPECT_TRUE(jump.links.empty());
}

TEST(ImportPack, ALinkOrSoNameComesBeforeAnotherPagesNameLine) {
    std::vector<ManInput> pages;
    ManInput mailcap = fake_page("run-mailcap", 2);
    // Both pages claim "view": this one in its NAME line, vim through an alias. This page also
    // comes first, so taking the first claim would give the wrong answer.
    mailcap.converted.names = {"run-mailcap", "view", "see"};
    ManInput vim = fake_page("vim", 2);
    vim.page.aliases = {"view(1)"};
    pages.push_back(std::move(mailcap));
    pages.push_back(std::move(vim));
    std::vector<OutputManual> manuals = pack(std::move(pages));
    ASSERT_EQ(manuals.size(), 1u);
    const ox::Manual& m = manuals[0].manual;
    std::map<std::string, std::string> entries;  // index entry -> title of its topic
    const ox::Page& index = m.topics.at(1);
    for (const ox::Link& l : index.links)
        entries[index.lines.at(l.line).substr(l.column, l.width + 1)] = m.topics.at(size_t(l.target)).title;
    // An absent entry yields an empty title here, which fails the comparison instead of stopping
    // the test.
    EXPECT_EQ(entries["view(1)"].rfind("vim(1)", 0), 0u) << entries["view(1)"];
    // No alias claims "see", so the name from the NAME line still gets its entry.
    EXPECT_EQ(entries["see(1)"].rfind("run-mailcap(1)", 0), 0u);
    EXPECT_EQ(entries["vim(1)"].rfind("vim(1)", 0), 0u);
}

}  // namespace
