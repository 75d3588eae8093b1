// COMMAND.COM's command line: the input is the command tail it is started with. The first byte
// chooses the form: even, "/C " and the rest, one line run and done; odd, the rest as it is, which
// leaves the shell at its prompt (answered with Enter a few times) unless the tail holds a /C. Drive
// C: holds a manual, a text file and a directory, so that DIR, TYPE, CD, SET, drive changes and
// programs (ORVEX.EXE, COMMAND.COM itself, FUZZ.EXE) all have something to work on.
//
// Whatever the line, the machine meets nothing it does not provide, the exit code is a byte, DOS's
// memory is whole again afterwards (the largest free block is what it was, unless a program stayed
// resident), the files on C: are unchanged (no internal command writes), and no host file stays open.
#include <filesystem>
#include <map>
#include <string>

#include "engine_pc.h"
#include "harness.h"
#include "pc/dos/dos.h"

namespace {

const char* const kManual = R"(@name Shell Fixture
@topic title Title
 Title page
@topic index Index
 {DIR|main}
@topic main Main Menu
 Hello, main menu.
)";

constexpr size_t kMaxTail = 126;
constexpr int kPromptKeys = 3;

// Name and size of every file below the drive's root.
std::map<std::string, uintmax_t> snapshot(const std::filesystem::path& root) {
    std::map<std::string, uintmax_t> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        files[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    return files;
}

}  // namespace

FUZZ_HARNESS(command_com) {
    if (size < 1) return 0;
    static fuzz::EnginePc pc("command-com");
    static const std::map<std::string, uintmax_t> files = [] {
        pc.put_file("HELP.OX", fuzz::compile_fixture(kManual));
        const std::string text = "A line of text.\r\nAnother line.\r\n\x1a";
        pc.put_file("README.TXT", reinterpret_cast<const uint8_t*>(text.data()), text.size());
        std::filesystem::create_directories(pc.root() / "Long Directory Name" / "sub");
        pc.put_file("Long Directory Name/notes.text", reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return snapshot(pc.root());
    }();
    std::string tail = data[0] % 2 == 0 ? "/C " : "";
    tail.append(reinterpret_cast<const char*>(data + 1), size - 1);
    if (tail.size() > kMaxTail) tail.resize(kMaxTail);

    const uint16_t free_before = pc.largest_free_block();
    const int status = pc.run("COMMAND.COM", tail, kPromptKeys);
    fuzz_require(status >= -1 && status <= 255, "exit code " + std::to_string(status));
    if (status >= 0 && pc::dos::resident_programs(pc.machine()).empty())
        fuzz_require(pc.largest_free_block() == free_before,
                     "DOS's largest free block went from " + std::to_string(free_before) + " to " +
                         std::to_string(pc.largest_free_block()) + " paragraphs");
    pc.reboot();
    fuzz_require(snapshot(pc.root()) == files, "the files on C: changed");
    return 0;
}
