// The globals of start-up and the command line: the process values kept from the PSP, the command
// tail and its split copy, StartOptions, the two TriggerKeys records, and the start-up region that
// holds the texts needed only until the program goes resident (afterwards it is the start-up arena).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvex::startup {

constexpr int kMaxArguments = 8;
constexpr int kLookupWordSize = 32;   // 31 characters and a NUL
constexpr int kShellTailSize = 80;    // count byte, text, CR, NUL
constexpr int kSplitBufferSize = 80;  // 79 characters and a NUL
constexpr int kKeyNamesSize = 85;     // the longest key-name text is 84 characters

// Default trigger keys: Alt-H resumes, Alt-L looks up.
constexpr uint16_t kDefaultResumeScan = 35;
constexpr uint16_t kDefaultLookupScan = 38;
constexpr uint16_t kDefaultShiftMask = 8;

struct TriggerKeys {
    uint16_t resume_scan = kDefaultResumeScan;
    uint16_t lookup_scan = kDefaultLookupScan;
    uint16_t shift_mask = kDefaultShiftMask;
};

struct StartOptions {
    uint8_t exit_after_lookup = 0;
    uint8_t stay_resident = 0;
    uint8_t shell_mode = 0;
    uint8_t quiet = 0;
    uint8_t window_mode = 0;  // 0 full screen, 1 upper half, 2 lower half
    uint8_t word_given = 0;
    char lookup_word[kLookupWordSize] = {};
    uint8_t shell_tail[kShellTailSize] = {};
};

// The texts of the start-up region, in their stored order. Each is NUL-terminated and printed with
// dos_print, so none contains '$'.
enum class StartupText : uint8_t {
    banner,
    unknown_option,
    invalid_k_value,
    m_not_found,
    no_databases,
    not_enough_memory,
    already_installed,
    use_keys,
    to_pop_up,
    active_manual,
    active_manual_end,
    command_line_too_long,
    shell_command_too_long,
    key_name_table,
    count
};

inline constexpr std::string_view kStartupTexts[] = {
    "\r\nOrvex Display Engine Version 4.12\r\n"
    "Written from scratch by the Orvex developers; free to use and share.\r\n",
    "\r\nOrvex Engine: Unknown command line option.\r\n",
    "\r\nOrvex Engine: Invalid value in /K option.\r\n",
    "Can't find requested hypertext database (/M).\r\n",
    "\r\n"
    "Can't find any hypertext database files.\r\n"
    "Place the '.OX' file(s) in a directory on the DOS path.\r\n"
    " -OR-\r\n"
    "Use the DOS command:\r\n"
    "\r\n"
    "    SET HELPPATH=d:\\help_dirname\r\n"
    "\r\n"
    "before running this program.\r\n",
    "\r\nNot enough memory.\r\n",
    "\aOrvex Engine is already installed.\r\n",
    "Use ",
    " to pop up.\r\n",
    "Active hypertext manual: '",
    "'.\r\n\r\n",
    "\r\nOrvex Engine: Command line too long.\r\n",
    "\r\nOrvex Engine: Command in /X option too long.\r\n",
    // The key-name table: the names of scan codes 0 to 88, each followed by one blank.
    "(none) Esc 1 2 3 4 5 6 7 8 9 0 - + Backspace Tab Q W E R T Y U I O P [ ] Enter Ctrl "
    "A S D F G H J K L : \" ~ LeftShift | Z X C V B N M < > ? RightShift PrtSc Alt spacebar CapsLock "
    "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 NumLock ScrollLock Home upAro PgUp grey- leftAro npad5 rightAro grey+ "
    "End downAro PgDn Ins Del SysReq none none F11 F12 ",
};
static_assert(std::size(kStartupTexts) == size_t(StartupText::count));

constexpr size_t kStartupRegionSize = 1386;

// Offset of a text inside the start-up region.
constexpr size_t startup_text_offset(StartupText t) {
    size_t at = 0;
    for (size_t i = 0; i < size_t(t); ++i) at += kStartupTexts[i].size() + 1;
    return at;
}
static_assert(startup_text_offset(StartupText::count) <= kStartupRegionSize);

// The start-up region: the texts above, then zeros to its fixed size. Once the program is resident
// the texts are no longer needed and the region becomes the start-up arena (arena A).
struct StartupRegion {
    char bytes[kStartupRegionSize];

    constexpr StartupRegion() : bytes{} {
        size_t at = 0;
        for (std::string_view s : kStartupTexts) {
            for (char c : s) bytes[at++] = c;
            bytes[at++] = 0;
        }
    }
    char* text(StartupText t) { return bytes + startup_text_offset(t); }
};

struct StartupGlobals {
    uint16_t psp_segment = 0;
    uint16_t dos_version = 0;  // AX of function 30h: major in the low byte, minor in the high byte
    char command_tail[128] = {};
    char split_buffer[kSplitBufferSize] = {};
    uint16_t arguments[kMaxArguments] = {};  // offsets of the arguments in split_buffer
    uint16_t argument_count = 0;
    StartOptions options;
    TriggerKeys trigger_keys;  // what the resident kernel compares
    TriggerKeys parsed_keys;   // what /K fills and the key-name text names
    char key_names[kKeyNamesSize] = {};
    uint16_t startup_screen = 0;  // the start-up ScreenSave block, 0 when released
};

}  // namespace orvex::startup
