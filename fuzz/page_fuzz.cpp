// The page record decoder on its own: the input is the page record of topic 3 of a valid manual
// (narrow or wide, with a dictionary), so that every input reaches the page parse, the line decoder,
// the link accessors, the page display and the hyperlink cursor. The file is the fixture up to topic
// 3's record and then the record; the first input byte chooses the fixture and the window mode:
//   bit 0     wide database (16-bit counts and targets, 5-byte links)
//   bits 1-2  window mode (0 full, 1 upper half, 2 lower half, 3 full)
#include <cstring>
#include <vector>

#include "engine/database/discovery.h"
#include "engine/database/loader.h"
#include "engine_pc.h"
#include "harness.h"
#include "page_checks.h"
#include "engine/engine.h"
#include "engine/services/files.h"
#include "engine/viewer/window.h"

namespace {

using orvex::Engine;
namespace database = orvex::database;

constexpr int16_t kFuzzedTopic = 3;
constexpr size_t kMaxRecord = 16384;

// The dictionary gives the word codes something to decode; topic 3 comes last and is replaced.
const char* const kFixture = R"(@name Page Fixture
@dictionary
the
manual
Page
a
@end
@topic title Title
 Title page
@topic index Index
 {ALPHA|main}
 {BETA|last}
@topic main Main Menu
 The manual's {first|last} page.
@topic last Last
 placeholder
)";

struct Fixture {
    std::vector<uint8_t> head;  // the file up to topic 3's record
};

Fixture make_fixture(bool wide) {
    std::string source = kFixture;
    if (wide) source = "@format wide\n" + source;
    std::vector<uint8_t> bytes = fuzz::compile_fixture(source);
    // The topic table of the compiled file gives where topic 3's record begins.
    size_t at = 0;
    while (bytes.at(at) != 0x1A) ++at;
    at += 2;                                  // the end mark and the format byte
    while (bytes.at(at) != 0) ++at;           // the name
    at += 1 + 20;                             // its NUL and the setup record
    const uint8_t words = bytes.at(at++);
    for (uint8_t w = 0; w < words; ++w) {
        while (bytes.at(at) != 0) ++at;
        ++at;
    }
    at += wide ? 2 : 1;
    const size_t entry = at + size_t(kFuzzedTopic) * 4;
    const uint32_t offset = uint32_t(bytes.at(entry)) | uint32_t(bytes.at(entry + 1)) << 8 |
                            uint32_t(bytes.at(entry + 2)) << 16 | uint32_t(bytes.at(entry + 3)) << 24;
    bytes.resize(offset);
    return {bytes};
}

void read_page(Engine& e, uint16_t window_mode) {
    fuzz_require(database::find_databases(e) == 1, "the fixture manual was not found");
    const int16_t handle = database::open_database(e, 0);
    // A record too large for the data segment beside the header is refused for want of memory.
    if (handle == database::kOpenNoMemory) return;
    fuzz_require(handle > 0, "the fixture manual does not open");
    const database::ManualEntry entry = e.g.database.manual_list[0];
    orvex::viewer::set_window_mode(e, window_mode);
    if (database::load_page(e, kFuzzedTopic)) {
        fuzz::check_page_state(e, entry.page_size);
        fuzz::check_page_lines(e);
        fuzz::check_page_display(e);
    }
    orvex::services::file_close(e, uint16_t(handle));
}

}  // namespace

FUZZ_HARNESS(page) {
    static fuzz::EnginePc pc("page");
    static const Fixture narrow = make_fixture(false), wide = make_fixture(true);
    if (size < 1 || size > kMaxRecord + 1) return 0;
    const Fixture& f = data[0] & 1 ? wide : narrow;
    std::vector<uint8_t> file(f.head);
    file.insert(file.end(), data + 1, data + size);
    pc.put_file("FUZZ.OX", file);
    const uint16_t mode = uint16_t((data[0] >> 1) & 3);
    pc.in_engine([mode](Engine& e) { read_page(e, mode); });
    return 0;
}
