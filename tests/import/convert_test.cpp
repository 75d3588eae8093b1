// oximport run as a user runs it, on fixtures written for these tests (never the machine's own
// pages): a man page tree in roff and an info manual. Each test works in a directory of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "ox/reader.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
};

std::string build_dir() {
    const char* b = std::getenv("ORVEX_BUILD");
    return b ? b : ".";
}

Result run(const std::string& command) {
    Result r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) r.out.append(buffer.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

void write_gzip(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    gzFile f = gzopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    gzwrite(f, text.data(), unsigned(text.size()));
    gzclose(f);
}

std::vector<uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

ox::Manual read_manual(const fs::path& p) {
    ox::ReadResult r = ox::read_database(read_bytes(p));
    EXPECT_TRUE(r.ok) << p << ": " << r.error;
    return r.manual;
}

// The engine's look-up: the first index link whose text, from its column on, begins with the word.
int look_up(const ox::Manual& m, const std::string& word) {
    auto up = [](std::string s) {
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    const ox::Page& index = m.topics.at(1);
    for (const ox::Link& l : index.links)
        if (up(index.lines.at(l.line).substr(l.column)).rfind(up(word), 0) == 0) return l.target;
    return 0;
}

int topic_titled(const ox::Manual& m, const std::string& title) {
    for (size_t i = 0; i < m.topics.size(); ++i)
        if (m.topics[i].title.rfind(title, 0) == 0) return int(i);
    return -1;
}

// The text a link covers.
std::string link_text(const ox::Page& p, const ox::Link& l) { return p.lines.at(l.line).substr(l.column, l.width + 1); }

class Import : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/oximport-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        out = dir / "out";
        ASSERT_TRUE(fs::exists(oximport())) << oximport();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string oximport() const { return build_dir() + "/tools/oximport"; }
    // Runs with HOME and XDG_DATA_HOME inside the test's directory, so the user's own never change.
    Result import(const std::string& args, const std::string& env = "") const {
        return run("cd '" + dir.string() + "' && HOME='" + dir.string() + "/home' XDG_DATA_HOME='" + dir.string() +
                   "/data' " + env + " '" + oximport() + "' " + args);
    }
    fs::path dir, out;
};

// A small man page tree: frob(1) documents two names and refers to widget(1); unfrob(1) is a .so
// page and defrob(1) a symbolic link to it; widget(1) is gzipped; long(1) is too long for one topic.
void write_man_tree(const fs::path& root) {
    write_file(root / "man1/frob.1",
               ".TH FROB 1 \"2026-01-01\" \"fixture 1.0\" \"Fixture Manual\"\n"
               ".SH NAME\nfrob, frobnicate \\- adjust the frobs of a file\n"
               ".SH SYNOPSIS\n.B frob\n[\\fB\\-v\\fR]\n.I file\n"
               ".SH DESCRIPTION\n.B frob\nadjusts the frobs of\n.IR file .\n.sp 3\n"
               "Caf\\['e] owners use it with \\(lqquotes\\(rq.\n"
               ".SH SEE ALSO\n.BR widget (1),\n.BR nothere (1)\n");
    write_file(root / "man1/unfrob.1", ".so man1/frob.1\n");
    fs::create_symlink("frob.1", root / "man1/defrob.1");
    write_gzip(root / "man1/widget.1.gz",
               ".TH WIDGET 1\n.SH NAME\nwidget, frob \\- make widgets\n.SH DESCRIPTION\nSee\n.BR frob (1).\n");
    std::string long_page = ".TH LONG 1\n.SH NAME\nlong \\- a page of many lines\n.SH DESCRIPTION\n";
    for (int i = 0; i < 1600; ++i) long_page += "Paragraph " + std::to_string(i) + " of the long page.\n.PP\n";
    write_file(root / "man1/long.1", long_page);
    write_file(root / "man8/frobd.8", ".TH FROBD 8\n.SH NAME\nfrobd \\- the frob daemon\n.SH DESCRIPTION\nRuns.\n");
}

TEST_F(Import, ManPagesBecomeAManualWithHilitesLinksNamesAndContinuedParts) {
    write_man_tree(dir / "man");
    Result r = import("man 1 -o '" + out.string() + "'", "MANPATH='" + (dir / "man").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("3 man pages converted (2 other names"), std::string::npos) << r.out;
    ASSERT_TRUE(fs::exists(out / "MAN01.OX")) << r.out;
    // Section 8 was not asked for: one manual, beside it its search index and the cache of the
    // formatted pages.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), {}), 3);
    EXPECT_TRUE(fs::exists(out / "SEARCH.IDX"));
    EXPECT_TRUE(fs::exists(out / ".oximport-man.cache"));
    const ox::Manual m = read_manual(out / "MAN01.OX");
    EXPECT_EQ(m.name, "Commands");

    // Every name a page documents finds it: NAME line, .so page, symbolic link.
    const int frob = look_up(m, "frob");
    ASSERT_GT(frob, 2);
    EXPECT_EQ(m.topics[frob].title, "frob(1) - adjust the frobs of a file");
    for (const char* name : {"frobnicate", "unfrob", "defrob"}) EXPECT_EQ(look_up(m, name), frob) << name;
    const int widget = look_up(m, "widget");
    ASSERT_GT(widget, 2);
    EXPECT_EQ(look_up(m, "frobd"), 0);

    // Bold is hilite 1, underline hilite 2; quotes and the accent stand in or map to code page 437.
    const ox::Page& page = m.topics[frob];
    std::set<std::string> bold, underlined;
    for (const ox::Hilite& h : page.hilites)
        (h.colour == 1 ? bold : underlined).insert(page.lines.at(h.line).substr(h.column, h.length));
    EXPECT_TRUE(bold.count("frob")) << page.lines.size();
    EXPECT_TRUE(underlined.count("file"));
    bool cafe = false;
    for (const std::string& l : page.lines) cafe |= l.find("Caf\x82 owners use it with \"quotes\"") != std::string::npos;
    EXPECT_TRUE(cafe);

    // SEE ALSO: widget(1) is a link to its page, nothere(1) stays text; widget links back to frob.
    std::map<std::string, int> links;
    for (const ox::Link& l : page.links) links[link_text(page, l)] = l.target;
    EXPECT_EQ(links["widget(1)"], widget);
    EXPECT_FALSE(links.count("nothere(1)"));
    bool back = false;
    for (const ox::Link& l : m.topics[widget].links) back |= l.target == frob;
    EXPECT_TRUE(back);

    // The long page: consecutive parts, each linked to the next; nothing lost.
    const int first = look_up(m, "long");
    ASSERT_GT(first, 2);
    ASSERT_NE(m.topics[first].title.find("(1 of "), std::string::npos) << m.topics[first].title;
    size_t paragraphs = 0, parts = 0;
    for (size_t t = size_t(first); t < m.topics.size() && m.topics[t].title.rfind("long(1)", 0) == 0; ++t, ++parts) {
        for (const std::string& l : m.topics[t].lines) paragraphs += l.find("Paragraph ") != std::string::npos;
        bool forward = false;
        for (const ox::Link& l : m.topics[t].links) forward |= l.target == int(t + 1);
        if (m.topics[t].title.find(" of " + std::to_string(parts + 1) + ")") == std::string::npos) {
            EXPECT_TRUE(forward) << t;
        }
    }
    EXPECT_GE(parts, 2u);
    EXPECT_EQ(paragraphs, 1600u);

    // The Main Menu lists the section; the section page lists every page with its NAME line.
    const ox::Page& menu = m.topics[2];
    ASSERT_EQ(menu.links.size(), 2u);
    EXPECT_EQ(link_text(menu, menu.links[0]), "Section 1: User commands");
    const ox::Page& section = m.topics[menu.links[0].target];
    ASSERT_EQ(section.links.size(), 3u);
    EXPECT_EQ(link_text(section, section.links[0]), "frob(1)");
    EXPECT_NE(section.lines[0].find("adjust the frobs of a file"), std::string::npos);
    EXPECT_NE(m.topics[0].lines.at(5).find("Converted from the man pages"), std::string::npos);

    // Formatted by man(1) itself, the pages make the same manual byte for byte.
    const fs::path via_man = dir / "via-man";
    r = import("man 1 --via-man -o '" + via_man.string() + "'", "MANPATH='" + (dir / "man").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_bytes(via_man / "MAN01.OX"), read_bytes(out / "MAN01.OX"));

    // oxdump prints it and oxc compiles that back to the same bytes.
    const std::string src = (dir / "m.oxs").string(), again = (dir / "again.OX").string();
    ASSERT_EQ(run("'" + build_dir() + "/tools/oxdump' '" + (out / "MAN01.OX").string() + "' > '" + src + "'").status, 0);
    ASSERT_EQ(run("'" + build_dir() + "/tools/oxc' --werror -o '" + again + "' '" + src + "'").status, 0);
    EXPECT_EQ(read_bytes(again), read_bytes(out / "MAN01.OX"));
}

TEST_F(Import, LaterRunsAddToEarlierOnesKeepASavedSetupAndLeaveOtherFilesAlone) {
    write_man_tree(dir / "man");
    const std::string env = "MANPATH='" + (dir / "man").string() + "'";
    ASSERT_EQ(import("man 1 -o '" + out.string() + "'", env).status, 0);
    ASSERT_TRUE(fs::exists(out / "MAN01.OX"));
    // A user's own manual that happens to hold the next name, and a note.
    write_file(out / "MAN02.OX", "mine");
    write_file(out / "notes.txt", "keep me");
    // The user saved colours in the converted manual: the 20 bytes after the name.
    std::vector<uint8_t> bytes = read_bytes(out / "MAN01.OX");
    const std::string name = "Commands";
    auto at = std::search(std::find(bytes.begin(), bytes.end(), 0x1A), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    const size_t setup = size_t(at - bytes.begin()) + name.size() + 1;
    bytes[setup + 8] = 0x4E;  // the colour set's text attribute
    std::ofstream(out / "MAN01.OX", std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), long(bytes.size()));

    // The same section again, nothing changed: nothing to do.
    Result r = import("man 1 -o '" + out.string() + "'", env);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("nothing changed since the last run"), std::string::npos) << r.out;

    // Section 8 is added to section 1, formatting only its page; the user's colours stay.
    r = import("man 8 -o '" + out.string() + "'", env);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("1 pages formatted, 3 taken unchanged"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 saved setup carried over"), std::string::npos) << r.out;
    EXPECT_EQ(read_manual(out / "MAN01.OX").name, "Commands");
    EXPECT_EQ(read_manual(out / "MAN01.OX").setup.colour[0], 0x4E);
    EXPECT_EQ(read_bytes(out / "MAN02.OX"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_TRUE(fs::exists(out / "notes.txt"));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".OX" && e.path().filename() != "MAN02.OX") names.insert(read_manual(e.path()).name);
    EXPECT_EQ(names, (std::set<std::string>{"Commands", "Administration"}));

    // A page that changed is formatted again, alone.
    write_file(dir / "man/man1/frob.1", ".TH FROB 1\n.SH NAME\nfrob \\- changed\n.SH DESCRIPTION\nNew.\n");
    r = import("man 1 8 -o '" + out.string() + "'", env);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("1 pages formatted, 3 taken unchanged"), std::string::npos) << r.out;

    // --replace: only what is asked for; the section-1 manual is removed.
    r = import("man 8 --replace -o '" + out.string() + "'", env);
    ASSERT_EQ(r.status, 0) << r.out;
    names.clear();
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".OX" && e.path().filename() != "MAN02.OX") names.insert(read_manual(e.path()).name);
    EXPECT_EQ(names, (std::set<std::string>{"Administration"}));
    EXPECT_FALSE(fs::exists(dir / "data")) << "wrote into the data directory despite -o";

    // Without -o the manuals go into the library, $XDG_DATA_HOME/orvex/library.
    r = import("man frobd", env);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir / "data/orvex/library/MAN01.OX")) << r.out;
}

// What the man tree may hold that is not a page: a FIFO, a page that loops, one that prints without
// end, a truncated gzip file, and links planted in a shared output directory.
TEST_F(Import, HostilePagesAreSkippedWithTheirReasonAndPlantedLinksAreNotWrittenThrough) {
    write_man_tree(dir / "man");
    ASSERT_EQ(mkfifo((dir / "man/man1/fifo.1").c_str(), 0644), 0);
    write_file(dir / "man/man1/loop.1", ".TH LOOP 1\n.SH NAME\nloop \\- loops\n.nr x 1\n.while \\n[x] \\{\\\n.\\}\n");
    write_file(dir / "man/man1/flood.1", ".TH FLOOD 1\n.SH NAME\nflood \\- floods\n.while 1 \\{\\\nmore text\n.br\n.\\}\n");
    {
        // A gzip page cut off in the middle.
        write_gzip(dir / "cut.gz", ".TH CUT 1\n.SH NAME\ncut \\- cut short\n.SH DESCRIPTION\n" + std::string(20000, 'x') + "\n");
        std::vector<uint8_t> b = read_bytes(dir / "cut.gz");
        b.resize(b.size() / 2);
        std::ofstream(dir / "man/man1/cut.1.gz", std::ios::binary).write(reinterpret_cast<char*>(b.data()), long(b.size()));
    }
    // Another user's links in the output directory, to a file of the victim.
    fs::create_directories(out);
    write_file(dir / "victim", "precious");
    fs::create_symlink(dir / "victim", out / "MAN01.OX");
    fs::create_symlink(dir / "victim", out / "MAN01.OX.new");

    Result r = import("man 1 --time-limit 2 -o '" + out.string() + "'", "MANPATH='" + (dir / "man").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("fifo(1): not a regular file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("loop(1): "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("flood(1): "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cut(1): damaged or truncated compressed file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3 man pages converted"), std::string::npos) << r.out;
    EXPECT_EQ(read_bytes(dir / "victim"), (std::vector<uint8_t>{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    EXPECT_TRUE(fs::is_symlink(out / "MAN01.OX"));
    bool written = false;
    for (const auto& e : fs::directory_iterator(out))
        if (!fs::is_symlink(e.symlink_status()) && e.path().extension() == ".OX") written = read_manual(e.path()).name == "Commands";
    EXPECT_TRUE(written);
}

// The bundled manuals first on HELPPATH, the converted pages after them: only --lookup-all finds a
// page that none of the bundled manuals has.
TEST_F(Import, WithLookUpAllTheViewerFindsAConvertedPageBehindTheBundledManuals) {
    write_man_tree(dir / "man");
    ASSERT_EQ(import("man -o '" + out.string() + "'", "MANPATH='" + (dir / "man").string() + "'").status, 0);
    const std::string orvex = "'" + build_dir() + "/orvex' --headless --drive M='" + build_dir() +
                              "/manuals' --drive N='" + out.string() + "' --env 'HELPPATH=M:\\;N:\\' ";
    Result r = run(orvex + "--screen - frobnicate");
    EXPECT_NE(r.out.find("Unable to locate"), std::string::npos) << r.out;
    r = run(orvex + "--lookup-all --screen - frobnicate");
    EXPECT_EQ(r.out.find("Unable to locate"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frob(1) - adjust the frobs of a file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Commands"), std::string::npos) << r.out;
    // A word the shell reference has is found there, before the converted manual is tried.
    r = run(orvex + "--lookup-all --screen - ls");
    EXPECT_NE(r.out.find("ls: list directory contents"), std::string::npos) << r.out;
}

TEST_F(Import, BadArgumentsAndMissingPagesSayWhatIsWrong) {
    write_man_tree(dir / "man");
    const std::string env = "MANPATH='" + (dir / "man").string() + "'";
    Result r = import("man nosuchpage -o '" + out.string() + "'", env);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("no man page nosuchpage"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(out / "MAN01.OX"));
    r = import("info '" + (dir / "missing.info").string() + "' -o '" + out.string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cannot read"), std::string::npos) << r.out;
    EXPECT_EQ(import("fetch").status, 2);
    EXPECT_EQ(import("man -o").status, 2);
}

// An info manual split in two files, with a directory entry, a menu, cross references and an index.
void write_info(const fs::path& dir) {
    const std::string sep = "\x1f\n";
    std::string main =
        "This is tools.info, produced by hand for a test.\n\n"
        "INFO-DIR-SECTION Basics\nSTART-INFO-DIR-ENTRY\n"
        "* hammer: (tools)hammer invocation.   Drive nails.\n"
        "END-INFO-DIR-ENTRY\n\n" + sep +
        "Indirect:\ntools.info-1: 100\ntools.info-2: 2000\n" + sep + "Tag Table:\n(Indirect)\n" + sep +
        "End Tag Table\n";
    std::string part1 = "This is tools.info.\n\n" + sep +
        "File: tools.info,  Node: Top,  Next: hammer invocation,  Up: (dir)\n\n"
        "Garden Tools\n************\n\nA manual of tools.\n\n"
        "* Menu:\n\n* hammer invocation::   Drive nails.\n* Saws: saw invocation.  Cut wood.\n"
        "* Index::              Every entry.\n\n" + sep +
        "File: tools.info,  Node: hammer invocation,  Next: saw invocation,  Prev: Top,  Up: Top\n\n"
        "1 'hammer'\n==========\n\nThe hammer drives nails; *note saw\ninvocation::, for cutting.  See also\n"
        "*note (other)Top::.\n\tTabbed\u2014line \u4e2d\n";
    std::string part2 = "This is tools.info.\n\n" + sep +
        "File: tools.info,  Node: saw invocation,  Prev: hammer invocation,  Up: Top\n\n"
        "2 'saw'\n=======\n\nA saw cuts wood.\n" + std::string(90, 'w') + " end\n\n" + sep +
        "File: tools.info,  Node: Index,  Prev: saw invocation,  Up: Top\n\nIndex\n*****\n\n"
        + std::string("\0\b[index\0\b]", 11) + "\n* Menu:\n\n"
        "* cutting wood:                         saw invocation.     (line 6)\n"
        "* nails:                                hammer invocation.  (line 6)\n"
        "* nails <1>:                            saw invocation.     (line 7)\n";
    write_gzip(dir / "tools.info.gz", main);
    write_gzip(dir / "tools.info-1.gz", part1);
    write_gzip(dir / "tools.info-2.gz", part2);
}

TEST_F(Import, AnInfoManualBecomesAManualWithTopAsMainMenuAndItsIndexForLookUps) {
    write_info(dir / "info");
    Result r = import("info '" + (dir / "info/tools.info.gz").string() + "' -o '" + out.string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("4 nodes"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 references to manuals not found left as text"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("characters without a stand-in"), std::string::npos) << r.out;
    const ox::Manual m = read_manual(out / "TOOLS.OX");
    EXPECT_EQ(m.name, "Garden Tools");
    EXPECT_EQ(m.topics[2].title, "Top");
    const int hammer = topic_titled(m, "hammer invocation"), saw = topic_titled(m, "saw invocation");
    ASSERT_GT(hammer, 2);
    ASSERT_GT(saw, 2);
    EXPECT_EQ(hammer, 3);  // file order, so that sequential paging follows Next
    // The menu: both entry forms are links.
    std::map<std::string, int> menu;
    for (const ox::Link& l : m.topics[2].links) menu[link_text(m.topics[2], l)] = l.target;
    EXPECT_EQ(menu["hammer invocation"], hammer);
    EXPECT_EQ(menu["Saws"], saw);
    // A cross reference across a line break is a link on its first line.
    bool xref = false;
    for (const ox::Link& l : m.topics[hammer].links) xref |= l.target == saw && link_text(m.topics[hammer], l) == "saw";
    EXPECT_TRUE(xref);
    // The look-up index: the directory entry and the index node's entries.
    EXPECT_EQ(look_up(m, "hammer"), hammer);
    EXPECT_EQ(look_up(m, "nails"), hammer);
    EXPECT_EQ(look_up(m, "cutting"), saw);
    EXPECT_EQ(look_up(m, "drill"), 0);
    for (const ox::Page& p : m.topics)
        for (const std::string& l : p.lines) EXPECT_LE(l.size(), 78u);
    EXPECT_NE(m.topics[hammer].lines.back().find("Tabbed-line ?"), std::string::npos) << m.topics[hammer].lines.back();

    // The node's header is a first line of links: Next, Prev and Up, as info moves.
    const ox::Page& hammer_page = m.topics[hammer];
    EXPECT_EQ(hammer_page.lines.at(0), " Next: saw invocation   Prev: Top   Up: Top");
    std::map<std::string, int> header;
    for (const ox::Link& l : hammer_page.links)
        if (l.line == 0) header[link_text(hammer_page, l)] = l.target;
    EXPECT_EQ(header, (std::map<std::string, int>{{"saw invocation", saw}, {"Top", 2}}));
    EXPECT_EQ(m.topics[2].lines.at(0), " Next: hammer invocation   Up: (dir)");  // (dir) is no manual

    // The engine itself opens it and a look-up from the command line finds the node.
    r = run("'" + build_dir() + "/orvex' --headless --drive M='" + out.string() + "' --env 'HELPPATH=M:\\' --screen - hammer");
    EXPECT_NE(r.out.find("hammer invocation"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Unable"), std::string::npos) << r.out;
}

// Two info manuals beside each other: a reference from one into the other is a link to a jump topic
// that names the other manual and the node, and the engine follows it there and back.
TEST_F(Import, InfoReferencesIntoAnotherManualAreJumpTopics) {
    write_info(dir / "info");
    const std::string sep = "\x1f\n";
    write_file(dir / "info/other.info",
               "This is other.info.\n" + sep + "File: other.info,  Node: Top,  Next: Nails,  Up: (dir)\n\n"
               "Other Things\n************\n\n* Menu:\n\n* Nails::   About nails.\n\n" + sep +
               "File: other.info,  Node: Nails,  Prev: Top,  Up: Top\n\nNails\n=====\n\nNails go with *note (tools)hammer invocation::.\n");
    ASSERT_EQ(import("info '" + (dir / "info/other.info").string() + "' -o '" + out.string() + "'").status, 0);
    Result r = import("info '" + (dir / "info/tools.info.gz").string() + "' -o '" + out.string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("1 of them into other manuals"), std::string::npos) << r.out;
    const ox::Manual other = read_manual(out / "OTHER.OX");
    const int nails = topic_titled(other, "Nails");
    ASSERT_GT(nails, 2);
    int jump = -1;
    for (const ox::Link& l : other.topics[nails].links)
        if (link_text(other.topics[nails], l) == "(tools)hammer invocation") jump = l.target;
    ASSERT_GT(jump, 2);
    ASSERT_EQ(other.topics[jump].lines.size(), 1u);
    EXPECT_EQ(other.topics[jump].lines[0], " hammer invocation is in the manual 'Garden Tools'.");

    // In the viewer: Enter on the reference opens Garden Tools at the node; Esc comes back.
    const std::string orvex = "'" + build_dir() + "/orvex' --headless --drive M='" + out.string() +
                              "' --env 'HELPPATH=M:\\' --screen - ";
    r = run(orvex + "--keys 'Down Down Down Enter' nails");
    EXPECT_NE(r.out.find("Garden Tools"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("The hammer drives nails"), std::string::npos) << r.out;
    r = run(orvex + "--keys 'Down Down Down Enter Esc' nails");
    EXPECT_NE(r.out.find("Nails go with"), std::string::npos) << r.out;
}

// Indirect tables that name the main file, each other, a device or a path outside: refused or
// passed over, never followed round or read without end.
TEST_F(Import, HostileInfoIndirectTablesAreRefused) {
    const std::string sep = "\x1f\n";
    const std::string node = sep + "File: x.info,  Node: Top,  Up: (dir)\n\nX\n*\n\nA node.\n";
    struct Case {
        std::string table;
        int status;
        const char* says;
    };
    fs::create_directories(dir / "info");
    fs::create_symlink("/dev/zero", dir / "info/zero.info");
    write_file(dir / "info/b.info", "b\n" + sep + "Indirect:\nx.info: 10\n" + node);
    const Case cases[] = {
        {"x.info: 10\n", 0, "1 nodes"},           // itself: nothing more to read
        {"b.info: 10\n", 0, "2 nodes"},           // b names x again: read once
        {"zero.info: 10\n", 1, "not a regular file"},
        {"/dev/zero: 10\n", 1, "not a file beside it"},
        {"../x.info: 10\n", 1, "not a file beside it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        write_file(dir / "info/x.info", "x\n" + sep + "Indirect:\n" + c.table + node);
        const Result r = import("info '" + (dir / "info/x.info").string() + "' -o '" + out.string() + "'");
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
