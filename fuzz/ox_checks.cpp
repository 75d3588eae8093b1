// The cross-checks of the manual tools (see ox_checks.h).
#include "ox_checks.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "engine/database/header.h"
#include "harness.h"
#include "ox/compiler.h"
#include "ox/reader.h"
#include "ox/source_printer.h"

namespace fuzz {

namespace {

// The compiler stores a page's links and hilites in the order of their places, which the viewer's
// cursor searches rely on; a database that stored them otherwise comes back sorted.
auto place(const ox::Link& l) { return std::tuple(l.line, l.column, l.width, l.target); }
auto place(const ox::Hilite& h) { return std::tuple(h.line, h.column, h.length, h.colour); }

// The records are taken by value, so sorting leaves the caller's manual as it was. The whole tuple
// is the key: two links on the same line and column still get one fixed order, by width and then
// target.
template <class Record>
std::vector<Record> in_place_order(std::vector<Record> v) {
    std::sort(v.begin(), v.end(), [](const Record& x, const Record& y) { return place(x) < place(y); });
    return v;
}

}  // namespace

// Text lines are compared as stored, since their order is the page itself; only links and hilites
// are sorted first.
void require_same_pages(const ox::Manual& a, const ox::Manual& b) {
    // This must come before the loop, which indexes b.topics with positions taken from a.topics.
    fuzz_require(a.topics.size() == b.topics.size(),
                 "topic count " + std::to_string(a.topics.size()) + " came back as " + std::to_string(b.topics.size()));
    for (size_t t = 0; t < a.topics.size(); ++t) {
        const ox::Page& p = a.topics[t];
        const ox::Page& q = b.topics[t];
        const std::string who = "topic " + std::to_string(t) + ": ";
        fuzz_require(p.title == q.title, who + "title \"" + p.title + "\" came back as \"" + q.title + "\"");
        fuzz_require(p.lines == q.lines, who + "text lines differ");
        fuzz_require(in_place_order(p.links) == in_place_order(q.links), who + "links differ");
        fuzz_require(in_place_order(p.hilites) == in_place_order(q.hilites), who + "hilites differ");
        fuzz_require(p.column_search == q.column_search, who + "column search differs");
    }
}

void require_round_trip(const std::vector<uint8_t>& bytes) {
    // The smaller size is picked in size_t and narrowed afterwards. Narrowing first would turn a
    // file of 70000 bytes into 4464.
    const uint16_t probe = uint16_t(std::min<size_t>(bytes.size(), ox::kProbeBytes));
    const orvex::database::HeaderLayout header = orvex::database::read_header(bytes.data(), probe);
    fuzz_require(header.status == orvex::database::HeaderLayout::Status::ok,
                 "the engine refuses the compiler's header (status " + std::to_string(int(header.status)) + ")");

    const ox::ReadResult read = ox::read_database(bytes);
    fuzz_require(read.ok, "the reader refuses the compiler's database: " + read.error);
    // Called without options, so the layout is printed too; the byte comparison at the end depends
    // on it.
    const std::string printed = ox::print_source(read.manual);
    const ox::CompileResult again = ox::compile_source(printed);
    // Checked before the bytes, so that a source that fails to compile is reported with its
    // diagnostics and not as a mere difference.
    fuzz_require(again.ok(), "the printed source does not compile:\n" + again.messages() + "\n" + printed);
    fuzz_require(again.bytes == bytes, "the printed source compiles to other bytes:\n" + printed);
}

}  // namespace fuzz
