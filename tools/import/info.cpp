// Info files: nodes, menus, cross references and index entries.
#include "import/info.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "import/index_page.h"
#include "import/source_file.h"

namespace oximport {

namespace {

namespace fs = std::filesystem;

// Converts an info manual into an ox::Manual. parse_file splits the text at the separator byte
// into nodes and follows a table of sub-files by calling itself; find_references then locates the
// links in a node's lines, and convert_info carries them over to converted and wrapped text in a
// Draft. Nodes are known by their collapsed names, which serve as link keys throughout. The title
// and index pages get their topic numbers first but their rows last, because they depend on what
// the nodes yielded.
constexpr char kNodeSeparator = '\x1f';

struct Node {
    std::string name;
    std::string next, prev, up;  // the header's fields, as written ("(dir)" for another file)
    std::vector<std::string> lines;  // UTF-8, as in the file
    bool is_index = false;
};

// The preamble is the text before the first separator; it holds the directory entries. For a
// sub-file it is read but not kept.
struct Parsed {
    std::string preamble;
    std::vector<Node> nodes;
};

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\n");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\n");
    return s.substr(a, b - a + 1);
}

// Makes names comparable wherever they were broken: "Using\n  the shell" and "Using the shell"
// both give the latter, so node names and references to them match.
std::string collapse(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch == ' ' || ch == '\t' || ch == '\n') {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(ch);
        }
    }
    return trim(out);
}

// The value of "Key: value" in a node's header line, up to the next comma.
std::string header_field(const std::string& header, const std::string& key) {
    // The key counts only at the start or after a blank or comma, so it is not found inside a
    // longer word. "File: a.info,  Node: Top,  Next: Intro" gives "Top" for "Node"; a missing key
    // gives an empty string.
    const std::string k = key + ":";
    size_t at = header.find(k);
    while (at != std::string::npos && at > 0 && header[at - 1] != ' ' && header[at - 1] != ',') at = header.find(k, at + 1);
    if (at == std::string::npos) return "";
    at += k.size();
    const size_t end = header.find(',', at);
    return trim(header.substr(at, end == std::string::npos ? std::string::npos : end - at));
}

// Removes makeinfo's inline markers (NUL BS [ ... NUL BS ]), keeping an image's alt text as "[image]".
std::string strip_markers(const std::string& s, bool& index_marker) {
    // The lengths are given because the markers begin with a NUL, at which a plain literal would
    // end.
    const std::string open("\0\b[", 3), close("\0\b]", 3);
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const size_t a = s.find(open, i);
        if (a == std::string::npos) {
            out.append(s, i, std::string::npos);
            break;
        }
        out.append(s, i, a - i);
        // A marker that is never closed swallows the rest of the text. index_marker is set but
        // never cleared here, so the caller must start it at false.
        const size_t b = s.find(close, a + 3);
        const std::string inner = s.substr(a + 3, (b == std::string::npos ? s.size() : b) - a - 3);
        if (inner.rfind("index", 0) == 0) index_marker = true;
        else if (inner.rfind("image", 0) == 0) out += "[image]";
        i = b == std::string::npos ? s.size() : b + 3;
    }
    return out;
}

// Gives at least one section even for empty text, which lets parse_file take front() without a
// test.
void split_sections(const std::string& text, std::vector<std::string>& sections) {
    size_t i = 0;
    while (true) {
        const size_t j = text.find(kNodeSeparator, i);
        sections.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
}

// Carriage returns at line ends and blank lines at the end of the text are dropped; blank lines at
// the start stay.
std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = s.find('\n', i);
        if (j == std::string::npos) j = s.size();
        std::string l = s.substr(i, j - i);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(std::move(l));
        i = j + 1;
    }
    while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
    return lines;
}

constexpr size_t kMaxInfoFile = size_t(64) << 20;   // one file of a manual, decompressed
constexpr size_t kMaxInfoTotal = size_t(256) << 20; // all of its files

// The nodes of one file's text; the names of the parts its Indirect table lists go to `parts`.
void parse_text(const std::string& text, Parsed& out, std::vector<std::string>* parts) {
    std::vector<std::string> sections;
    split_sections(text, sections);
    if (out.preamble.empty()) out.preamble = sections.front();
    for (size_t s = 1; s < sections.size(); ++s) {
        std::string sec = sections[s];
        while (!sec.empty() && (sec[0] == '\n' || sec[0] == '\f' || sec[0] == '\r')) sec.erase(0, 1);
        if (sec.rfind("Indirect:", 0) == 0) {
            if (parts)
                for (const std::string& l : split_lines(sec)) {
                    const size_t colon = l.find(':');
                    if (colon != std::string::npos && l.rfind("Indirect:", 0) != 0) parts->push_back(l.substr(0, colon));
                }
            continue;
        }
        if (sec.rfind("Tag Table:", 0) == 0 || sec.rfind("Local Variables", 0) == 0 || sec.rfind("End Tag Table", 0) == 0)
            continue;
        const size_t eol = sec.find('\n');
        const std::string header = sec.substr(0, eol);
        const std::string name = header_field(header, "Node");
        if (name.empty()) continue;
        Node n;
        n.name = collapse(name);
        n.next = header_field(header, "Next");
        n.prev = header_field(header, "Prev");
        n.up = header_field(header, "Up");
        bool index_marker = false;
        const std::string body = strip_markers(eol == std::string::npos ? "" : sec.substr(eol + 1), index_marker);
        n.lines = split_lines(body);
        while (!n.lines.empty() && trim(n.lines.front()).empty()) n.lines.erase(n.lines.begin());
        n.is_index = index_marker;
        out.nodes.push_back(std::move(n));
    }
}

// Reads an info manual: its main file, then the parts its Indirect table names. A part is only ever
// a regular file beside the main file, named without a directory, read once (a table that names the
// main file, or a part twice, adds nothing), and within a size limit; anything else is refused with
// its reason, so that a table naming itself, two files naming each other or /dev/zero cannot hold the
// converter. Parts are not searched for tables of their own. `first_part_only` stops after the first
// part (enough for a manual's title).
bool parse_file(const std::string& path, Parsed& out, std::string& error, bool first_part_only = false) {
    SourceRead main = read_source(path, kMaxInfoFile);
    if (!main.ok) {
        error = "cannot read " + path + ": " + main.error;
        return false;
    }
    std::vector<std::string> parts;
    parse_text(main.text, out, &parts);
    size_t total = main.text.size();
    main.text.clear();

    // The parts stand beside the main file, compressed as it is.
    const fs::path dir = fs::path(path).parent_path();
    const bool gz = path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
    std::error_code ec;
    std::set<std::string> read{fs::weakly_canonical(path, ec).string()};
    for (const std::string& part : parts) {
        if (part.empty() || part.find('/') != std::string::npos || part == "." || part == "..") {
            error = path + ": its table names \"" + part + "\", which is not a file beside it";
            return false;
        }
        std::string name = (dir / part).string();
        if (gz && !fs::exists(fs::symlink_status(name, ec))) name += ".gz";
        if (!read.insert(fs::weakly_canonical(name, ec).string()).second) continue;
        SourceRead sub = read_source(name, kMaxInfoFile);
        if (!sub.ok) {
            error = "cannot read " + name + ": " + sub.error;
            return false;
        }
        total += sub.text.size();
        if (total > kMaxInfoTotal) {
            error = path + ": its parts are larger than " + std::to_string(kMaxInfoTotal >> 20) + " MB";
            return false;
        }
        parse_text(sub.text, out, nullptr);
        if (first_part_only) break;
    }
    return true;
}

// A reference found in a node's text: the label's place on its line and the node it names, with
// the info file that holds it when that is another ("(coreutils)ls invocation").
struct Reference {
    size_t line = 0, column = 0, length = 0;
    std::string node;    // collapsed
    std::string manual;  // the file named in parentheses, or "" for this manual
};

// Splits "(file)node" into the file and the node ("Top" when the node is left out); a target without
// parentheses is a node of this manual.
void split_target(const std::string& target, std::string& node, std::string& manual) {
    manual.clear();
    std::string t = collapse(target);
    if (!t.empty() && t[0] == '(') {
        const size_t close = t.find(')');
        manual = collapse(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        t = close == std::string::npos ? "" : collapse(t.substr(close + 1));
        if (t.empty()) t = "Top";
    }
    node = t;
}

// Parses "LABEL::" or "LABEL: NODE." (NODE ends at '.', ',', a tab or the line's end; "(file)NODE"
// names a node of another manual) starting at text[at].
bool parse_target(const std::string& text, size_t at, std::string& label, std::string& node, std::string& manual) {
    const size_t colon = text.find(':', at);
    if (colon == std::string::npos) return false;
    label = text.substr(at, colon - at);
    std::string target;
    if (colon + 1 < text.size() && text[colon + 1] == ':') {
        target = label;
    } else {
        size_t a = colon + 1;
        while (a < text.size() && (text[a] == ' ' || text[a] == '\n')) ++a;
        size_t b = a;
        if (b < text.size() && text[b] == '(') {
            const size_t close = text.find(')', b);
            if (close == std::string::npos) return false;
            b = close + 1;
        }
        // A node name may span a line break only inside a cross reference: stop at it.
        while (b < text.size() && text[b] != '.' && text[b] != ',' && text[b] != '\t' && text[b] != '\n') ++b;
        target = text.substr(a, b - a);
    }
    split_target(target, node, manual);
    return !collapse(label).empty();
}

// Menu entries of lines after "* Menu:" and "*note" references anywhere.
std::vector<Reference> find_references(const std::vector<std::string>& lines) {
    std::vector<Reference> refs;
    bool in_menu = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("* Menu:", 0) == 0) {
            in_menu = true;
            continue;
        }
        if (in_menu && l.rfind("* ", 0) == 0) {
            std::string label, node, manual;
            if (parse_target(l, 2, label, node, manual))
                refs.push_back({i, 2, std::min(label.size(), l.size() - 2), node, manual});
            continue;
        }
        // Cross references, which may continue on the next line.
        const std::string joined = i + 1 < lines.size() ? l + "\n" + lines[i + 1] : l;
        for (size_t at = 0; at < l.size();) {
            size_t a = std::string::npos;
            for (const char* key : {"*note ", "*Note ", "*note\n", "*Note\n"}) a = std::min(a, l.find(key, at));
            if (a == std::string::npos) break;
            size_t start = a + 6;
            while (start < joined.size() && (joined[start] == ' ' || joined[start] == '\n')) ++start;
            std::string label, node, manual;
            if (start < l.size() && parse_target(joined, start, label, node, manual)) {
                const size_t on_line = std::min(label.size(), l.size() - start);
                const size_t nl = label.find('\n');
                refs.push_back({i, start, nl == std::string::npos ? on_line : std::min(on_line, nl), node, manual});
            }
            at = a + 6;
        }
    }
    return refs;
}

// Display columns of a UTF-8 prefix (one column a code point), for placing links on converted text.
size_t columns_of(const std::string& utf8, size_t bytes) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so an "é" of two bytes
    // is one column.
    size_t n = 0;
    for (size_t i = 0; i < bytes && i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) ++n;
    return n;
}

std::string document_name(const std::string& path) {
    std::string base = fs::path(path).filename().string();
    // The order matters: ".gz" has to go before ".info" can be seen at the end, as in
    // "gawk.info.gz", which gives "gawk". A name that is nothing but a suffix is kept.
    for (const char* ext : {".gz", ".info", ".inf"}) {
        const size_t n = std::string(ext).size();
        if (base.size() > n && base.compare(base.size() - n, n, ext) == 0) base.erase(base.size() - n);
    }
    return base;
}

// The manual's name: the Top node's first heading, else the document name.
std::string manual_title(const Parsed& p, const std::string& document) {
    for (const Node& n : p.nodes)
        if (n.name == "Top") {
            for (size_t i = 0; i + 1 < n.lines.size(); ++i) {
                const std::string& under = n.lines[i + 1];
                // A heading is a line with text whose next line consists of the characters *, =
                // and - alone.
                if (!trim(n.lines[i]).empty() && !under.empty() && under.find_first_not_of("*=-") == std::string::npos)
                    return trim(n.lines[i]);
            }
        }
    return document;
}

// "* NAME: (document)Node.  Description." lines of the preamble's directory entries.
void directory_entries(const std::string& preamble, std::vector<IndexEntry>& out) {
    bool in_entry = false;
    for (const std::string& l : split_lines(preamble)) {
        if (l.rfind("START-INFO-DIR-ENTRY", 0) == 0) in_entry = true;
        else if (l.rfind("END-INFO-DIR-ENTRY", 0) == 0) in_entry = false;
        else if (in_entry && l.rfind("* ", 0) == 0) {
            const size_t colon = l.find(':', 2);
            // Despite its name, open is the position of the closing parenthesis; the node name
            // starts behind it and ends at the next full stop.
            const size_t open = l.find(')', colon == std::string::npos ? 0 : colon);
            if (colon == std::string::npos || open == std::string::npos) continue;
            size_t end = l.find('.', open);
            std::string node = collapse(l.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1));
            // "* Gawk: (gawk).  Text" names no node and leads to Top. Whether the node exists is
            // tested later, by has_key in build_index_page.
            if (node.empty()) node = "Top";
            out.push_back({trim(l.substr(2, colon - 2)), node, 0});
        }
    }
}

constexpr const char* kJumpKey = "\x03";
constexpr const char* kJumpText = " is in the manual '";

// The name of the manual another info file beside this one holds (its Top node's heading, as
// manual_title gives it), for jump topics; "" when there is no such file. "dir" is info's directory,
// not a manual. Read once a run for each file named.
std::string external_title(const fs::path& dir, const std::string& file) {
    static std::map<std::string, std::string> known;
    if (file == "dir" || file.empty() || file.find('/') != std::string::npos) return "";
    const std::string key = (dir / file).string();
    if (auto it = known.find(key); it != known.end()) return it->second;
    std::string title;
    for (const char* ext : {".info.gz", ".info", ".gz", ""}) {
        const fs::path candidate = dir / (file + ext);
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec)) continue;
        Parsed p;
        std::string error;
        if (parse_file(candidate.string(), p, error, true)) title = manual_title(p, file);
        break;
    }
    known.emplace(key, title);
    return title;
}

}  // namespace

InfoResult convert_info(const std::string& path) {
    InfoResult r;
    Parsed parsed;
    if (!parse_file(path, parsed, r.error)) return r;
    if (parsed.nodes.empty()) {
        r.error = path + " holds no info nodes";
        return r;
    }
    r.document = document_name(path);
    r.nodes = parsed.nodes.size();
    std::set<std::string> node_names;
    for (const Node& n : parsed.nodes) node_names.insert(n.name);

    // Topic 0 the title page, 1 the index, 2 the Top node; the other nodes follow in file order.
    Draft draft;
    const std::string title = manual_title(parsed, r.document);
    draft.add_topic(to_cp437(title, r.tally), {}, "");
    draft.add_topic("Index", {}, "");
    std::vector<const Node*> order;
    for (const Node& n : parsed.nodes)
        if (n.name == "Top") order.insert(order.begin(), &n);
        else order.push_back(&n);
    if (order.front()->name != "Top") draft.add_topic(to_cp437(title, r.tally), {}, "Top");

    // Where a reference leads: a node of this manual, a jump topic for a node of another manual
    // found beside this one, or nowhere ("").
    struct Jump {
        std::string node, manual_title;
    };
    std::map<std::string, Jump> jumps;
    const fs::path dir = fs::path(path).parent_path();
    auto link_key = [&](const std::string& node, const std::string& manual) -> std::string {
        if (manual.empty() || manual == r.document) return node_names.count(node) ? node : "";
        const std::string other = external_title(dir, manual);
        if (other.empty()) return "";
        const std::string key = std::string(kJumpKey) + manual + "\x01" + node;
        jumps.emplace(key, Jump{node, other});
        return key;
    };

    std::vector<IndexEntry> entries;
    directory_entries(parsed.preamble, entries);
    for (const Node* n : order) {
        Document doc;
        doc.key = n->name;
        doc.title = to_cp437(n->name, r.tally);
        // The node's header as a first line of links: Next, Prev and Up, as info moves.
        Line header;
        for (const auto& [field, value] : {std::pair{"Next", &n->next}, {"Prev", &n->prev}, {"Up", &n->up}}) {
            if (value->empty()) continue;
            std::string node, manual;
            split_target(*value, node, manual);
            header.text += header.text.empty() ? " " : "   ";
            header.text += std::string(field) + ": ";
            const std::string shown = to_cp437(collapse(*value), r.tally);
            if (const std::string key = link_key(node, manual); !key.empty()) header.links.push_back({header.text.size(), shown.size(), key});
            header.text += shown;
        }
        if (!header.text.empty()) {
            for (Line& w : wrap_line(header, r.tally)) doc.lines.push_back(std::move(w));
            doc.lines.push_back({});
        }
        if (n->name != "Top") entries.push_back({n->name, n->name, 2});
        std::vector<Reference> refs = find_references(n->lines);
        size_t next_ref = 0;
        for (size_t i = 0; i < n->lines.size(); ++i) {
            const std::string utf8 = expand_tabs(n->lines[i]);
            Line line;
            line.text = to_cp437(utf8, r.tally);
            for (; next_ref < refs.size() && refs[next_ref].line == i; ++next_ref) {
                const Reference& ref = refs[next_ref];
                const std::string key = link_key(ref.node, ref.manual);
                if (key.empty()) {
                    ++r.outside_references;
                    continue;
                }
                if (key[0] == kJumpKey[0]) ++r.cross_manual_references;
                // Columns count characters of the tab-expanded line.
                const std::string raw = n->lines[i];
                const std::string before = expand_tabs(raw.substr(0, ref.column));
                const size_t col = columns_of(before, before.size());
                const size_t len = columns_of(raw.substr(ref.column), ref.length);
                line.links.push_back({col, len, key});
                ++r.references;
                if (n->is_index && raw.rfind("* ", 0) == 0 && key[0] != kJumpKey[0]) {
                    std::string entry = trim(raw.substr(2, ref.length));
                    // makeinfo numbers repeated entries "name <1>"; the look-up wants the name.
                    if (const size_t lt = entry.rfind(" <"); lt != std::string::npos && entry.back() == '>')
                        entry.erase(lt);
                    entries.push_back({entry, ref.node, 1});
                }
            }
            for (Line& w : wrap_line(line, r.tally)) doc.lines.push_back(std::move(w));
        }
        draft.add_document(doc);
    }

    // The jump topics: the node looked up in the other manual's index, and the line any viewer shows.
    for (const auto& [key, jump] : jumps) {
        const std::string topic = to_cp437(jump.node, r.tally).substr(0, kLookupChars);
        const std::string rest = std::string(kJumpText) + to_cp437(jump.manual_title, r.tally).substr(0, ox::kMaxNameLength) + "'.";
        std::vector<Line> lines;
        if (1 + topic.size() + rest.size() <= ox::kMaxTextLine) lines.push_back({" " + topic + rest, {}, {}});
        else lines = {{" " + topic, {}, {}}, {rest.substr(1), {}, {}}};
        draft.add_topic(topic, std::move(lines), key);
    }

    // The look-up index, then the title page.
    for (IndexEntry& e : entries) e.text = to_cp437(e.text, r.tally);
    IndexPage index = build_index_page(entries, [&](const std::string& key) { return draft.has_key(key); });
    r.index_entries = index.entries;
    r.tally.index_overflow += index.left_out;
    draft.set_lines(1, std::move(index.lines));

    std::vector<std::string> about;
    for (const std::string& l : split_lines(parsed.preamble)) {
        if (l.rfind("INFO-DIR-SECTION", 0) == 0 || l.rfind("START-INFO-DIR-ENTRY", 0) == 0) break;
        about.push_back(l);
    }
    draft.set_lines(0, title_page(to_cp437(title, r.tally),
                                  {"Converted from the info manual " + fs::path(path).filename().string(),
                                   "by oximport on " + today() + ": " + std::to_string(r.nodes) + " nodes, " +
                                       std::to_string(r.index_entries) + " index entries."},
                                  r.tally));

    const std::string source = "info manual " + r.document;
    r.manual.file_stem = ascii_upper(r.document.substr(0, 8));
    for (char& ch : r.manual.file_stem)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    r.manual.manual = draft.finish(to_cp437(title, r.tally), leading_text(source, {to_cp437(title, r.tally)}), r.tally);
    r.ok = true;
    return r;
}

}  // namespace oximport
