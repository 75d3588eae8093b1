// The include rule of the tree, checked on the sources as they stand: every project include of src/
// and tools/ points down the layers (CODE-MAP.md, "Layers and the include rule"), and no file or
// folder reaches itself again through its includes. The rule's own cases come first, as a table, so
// that a checker that can no longer fail is caught too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Where a file stands, bottom up. Engine layers are ranked in their order; the top of the engine
// (files directly in src/engine) stands over all of them.
enum class Block { wire, pc, engine, engine_top, tools, host, other };

struct Place {
    Block block = Block::other;
    int layer = -1;  // the engine layer's rank, for Block::engine
};

const std::vector<std::string> kEngineLayers = {"services", "video", "mouse", "database",
                                                "viewer", "screens", "startup", "resident"};

// `path` is relative to the source tree: src/engine/video/pointer.cpp, tools/ox/manual.h.
Place place_of(const std::string& path) {
    auto starts = [&](const std::string& prefix) { return path.rfind(prefix, 0) == 0; };
    if (starts("src/wire/")) return {Block::wire};
    if (starts("src/pc/")) return {Block::pc};
    if (starts("src/host/")) return {Block::host};
    if (starts("tools/")) return {Block::tools};
    if (starts("src/engine/")) {
        const std::string rest = path.substr(std::string("src/engine/").size());
        const size_t slash = rest.find('/');
        if (slash == std::string::npos) return {Block::engine_top};
        for (size_t i = 0; i < kEngineLayers.size(); ++i)
            if (rest.substr(0, slash) == kEngineLayers[i]) return {Block::engine, int(i)};
    }
    return {};
}

// Whether a file at `from` may include the file at `to` (both relative to the source tree).
bool may_include(const std::string& from, const std::string& to) {
    const Place f = place_of(from), t = place_of(to);
    switch (f.block) {
    case Block::wire: return false;  // the wire formats include nothing of the project
    case Block::pc: return t.block == Block::wire || t.block == Block::pc;
    case Block::engine:
        return t.block == Block::wire || t.block == Block::pc || (t.block == Block::engine && t.layer <= f.layer);
    case Block::engine_top: return t.block == Block::wire || t.block == Block::pc || t.block == Block::engine ||
                                   t.block == Block::engine_top;
    case Block::tools: return t.block == Block::wire || t.block == Block::pc || t.block == Block::tools;
    case Block::host: return t.block != Block::other;
    case Block::other: return false;
    }
    return false;
}

using Graph = std::map<std::string, std::set<std::string>>;

// A path that leads from a node back to itself, or nothing when the graph has no circle.
std::optional<std::vector<std::string>> find_circle(const Graph& g) {
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::optional<std::vector<std::string>> found;
    std::function<void(const std::string&)> visit = [&](const std::string& n) {
        state[n] = 1;
        path.push_back(n);
        auto it = g.find(n);
        if (it != g.end())
            for (const std::string& next : it->second) {
                if (found) break;
                if (state[next] == 1) {
                    std::vector<std::string> circle(std::find(path.begin(), path.end(), next), path.end());
                    circle.push_back(next);
                    found = circle;
                } else if (state[next] == 0) {
                    visit(next);
                }
            }
        path.pop_back();
        state[n] = 2;
    };
    for (const auto& [n, _] : g) {
        if (found) break;
        if (state[n] == 0) visit(n);
    }
    return found;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " -> ") + x;
    return s;
}

// The project includes of the tree's sources, resolved as the build's include folders do (src/,
// tools/, the root): file -> included file, both relative to the tree.
struct Includes {
    Graph files;
    std::vector<std::string> unresolved;
};

// The name a line includes with quotes (#include "name"), or nothing.
std::optional<std::string> quoted_include(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return {};
    i = line.find_first_not_of(" \t", i + 1);
    const std::string word = "include";
    if (i == std::string::npos || line.compare(i, word.size(), word) != 0) return {};
    i = line.find_first_not_of(" \t", i + word.size());
    if (i == std::string::npos || line[i] != '"') return {};
    const size_t end = line.find('"', i + 1);
    if (end == std::string::npos) return {};
    return line.substr(i + 1, end - i - 1);
}

Includes read_includes(const fs::path& root) {
    Includes out;
    for (const char* top : {"src", "tools"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            const std::string from = fs::relative(entry.path(), root).generic_string();
            out.files[from];
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                const std::optional<std::string> included = quoted_include(line);
                if (!included) continue;
                const std::string& name = *included;
                std::optional<std::string> to;
                for (const fs::path& base : {root / "src", root / "tools", root, entry.path().parent_path()})
                    if (fs::exists(base / name)) {
                        to = fs::relative(fs::weakly_canonical(base / name), root).generic_string();
                        break;
                    }
                if (to)
                    out.files[from].insert(*to);
                else
                    out.unresolved.push_back(from + ": " + name);
            }
        }
    }
    return out;
}

std::string folder_of(const std::string& file) { return fs::path(file).parent_path().generic_string(); }

TEST(Layers, TheRuleTellsDownFromUp) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } const cases[] = {
        {"src/engine/mouse/zones.cpp", "src/engine/video/text_output.h", true},
        {"src/engine/video/pointer.cpp", "src/engine/mouse/mouse_globals.h", false},
        {"src/engine/database/lookup.cpp", "src/engine/viewer/viewer_globals.h", false},
        {"src/engine/viewer/print.cpp", "src/engine/screens/screens_globals.h", false},
        {"src/engine/screens/critical.cpp", "src/engine/resident/resident_globals.h", false},
        {"src/engine/services/arena.cpp", "src/engine/startup/startup_globals.h", false},
        {"src/engine/viewer/cursor.cpp", "src/engine/viewer/cursor.h", true},
        {"src/engine/resident/kernel.cpp", "src/engine/services/dos.h", true},
        {"src/engine/resident/kernel.cpp", "src/engine/engine.h", false},
        {"src/engine/program.cpp", "src/engine/resident/shell_run.h", true},
        {"src/engine/video/adapter.cpp", "src/pc/interrupts.h", true},
        {"src/engine/video/adapter.cpp", "src/host/boot.h", false},
        {"src/pc/programs/oxpop.cpp", "src/wire/multiplex.h", true},
        {"src/pc/dos/kernel.cpp", "src/engine/services/dos.h", false},
        {"src/pc/machine.cpp", "src/host/boot.h", false},
        {"src/wire/multiplex.h", "src/pc/cpu.h", false},
        {"src/host/programs.cpp", "src/engine/program.h", true},
        {"src/host/search.cpp", "tools/index/search.h", true},
        {"tools/ox/manual.h", "src/wire/ox_format.h", true},
        {"tools/ox/reader.cpp", "src/engine/database/header.h", false},
    };
    for (const Case& c : cases) EXPECT_EQ(may_include(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(Layers, QuotedIncludesAreRead) {
    EXPECT_EQ(quoted_include("#include \"engine/engine.h\""), "engine/engine.h");
    EXPECT_EQ(quoted_include("  #  include   \"pc/cpu.h\"  // the registers"), "pc/cpu.h");
    EXPECT_FALSE(quoted_include("#include <cstdint>"));
    EXPECT_FALSE(quoted_include("// #include \"engine/engine.h\""));
    EXPECT_FALSE(quoted_include("#define X \"a.h\""));
}

TEST(Layers, CirclesAreFound) {
    EXPECT_FALSE(find_circle({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}));
    const auto circle = find_circle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}, {"d", {"a"}}});
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->front(), circle->back());
    EXPECT_EQ(circle->size(), 4u);
}

class TreeLayers : public testing::Test {
protected:
    static void SetUpTestSuite() { includes_ = new Includes(read_includes(ORVEX_SOURCE_DIR)); }
    static void TearDownTestSuite() { delete includes_; }
    static Includes* includes_;
};
Includes* TreeLayers::includes_ = nullptr;

TEST_F(TreeLayers, EveryIncludeNamesAFileAndPointsDown) {
    ASSERT_GT(includes_->files.size(), 200u) << "the sources were not found under " << ORVEX_SOURCE_DIR;
    EXPECT_TRUE(includes_->unresolved.empty()) << joined(includes_->unresolved);
    for (const auto& [from, tos] : includes_->files)
        for (const std::string& to : tos) EXPECT_TRUE(may_include(from, to)) << from << " includes " << to;
}

TEST_F(TreeLayers, NoFileAndNoFolderIncludesItselfRoundAbout) {
    const auto file_circle = find_circle(includes_->files);
    EXPECT_FALSE(file_circle) << joined(*file_circle);
    // A folder is one node; a file that stands beside subfolders (pc/machine.cpp, engine/engine.h) is
    // a node of its own, as the folder it stands in holds layers both below and above it.
    std::set<std::string> parents;
    for (const auto& [file, _] : includes_->files) parents.insert(folder_of(folder_of(file)));
    auto node = [&](const std::string& file) { return parents.count(folder_of(file)) ? file : folder_of(file); };
    Graph folders;
    for (const auto& [from, tos] : includes_->files)
        for (const std::string& to : tos)
            if (node(from) != node(to)) folders[node(from)].insert(node(to));
    const auto folder_circle = find_circle(folders);
    EXPECT_FALSE(folder_circle) << joined(*folder_circle);
}

}  // namespace
