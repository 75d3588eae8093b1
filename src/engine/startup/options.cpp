// Option parsing, the first phase of engine_main: every option of the command line, the /K trigger
// keys, the /M manuals, the /X shell tail and the version banner.
#include <cstring>

#include "engine/database/discovery.h"
#include "engine/services/dos.h"
#include "engine/startup/startup_engine.h"
#include "engine/services/strings.h"
#include "engine/startup/key_names.h"
#include "engine/startup/startup.h"
#include "engine/viewer/window.h"

namespace orvex::startup {

namespace {

constexpr uint16_t kMaxScan = 99;

uint16_t read_number(const char*& p) {
    uint16_t v = 0;
    while (*p >= '0' && *p <= '9') v = uint16_t(v * 10 + (*p++ - '0'));
    return v;
}

// The text after the option letter and its one separator character; an option that ends at its
// letter has none, and the text is then empty.
const char* option_value(const char* arg) { return arg[2] == 0 ? arg + 2 : arg + 3; }

void parse_k(Engine& e, const char* arg) {
    StartupGlobals& s = e.g.startup;
    const char* p = option_value(arg);
    TriggerKeys k = s.parsed_keys;
    k.resume_scan = read_number(p);
    if (*p == ',') {
        ++p;
        k.lookup_scan = read_number(p);
    }
    if (*p == ',') {
        ++p;
        k.shift_mask = read_number(p);
    }
    if (k.resume_scan == 0 || k.resume_scan > kMaxScan) k.resume_scan = kDefaultResumeScan;
    if (k.lookup_scan == 0 || k.lookup_scan > kMaxScan) k.lookup_scan = kDefaultLookupScan;
    s.parsed_keys = k;
    s.trigger_keys = k;
    if (trigger_key_names(e, s.key_names) != 0) fatal_exit(e, StartupText::invalid_k_value);
}

void parse_m(Engine& e, const char* arg) {
    database::DiscoveryArea& d = e.g.database.discovery;
    const char* name = option_value(arg);
    // A name longer than the path buffer's 79 characters cannot be opened and is refused like a name
    // that is no database.
    if (std::strlen(name) > size_t(database::kFullPathMax)) fatal_exit(e, StartupText::m_not_found);
    std::strcpy(d.full_path, name);
    const uint16_t path = e.offset_of(d.full_path);
    if (!database::probe_database(e, path)) fatal_exit(e, StartupText::m_not_found);
    if (!database::add_manual(e, e.offset_of(e.g.database.db.manual_name), path, d.probe_page_size,
                              d.probe_header_size))
        fatal_exit(e, StartupText::not_enough_memory);
}

// /X: a plain interactive shell (the options after it are read as usual), or COMMAND /c with the rest
// of the command line, which it consumes.
// A command that does not fit the 80-byte tail is refused rather than cut, so that no shorter command
// than the one typed is ever run.
void parse_x(Engine& e, const char* arg, int argc, const uint16_t* argv, int& next) {
    StartOptions& o = e.g.startup.options;
    uint8_t* t = o.shell_tail;
    if (arg[2] != '=' || std::strcmp(arg + 3, "DOS") == 0) {
        t[0] = 1;
        t[1] = ' ';
        t[2] = '\r';
        t[3] = 0;
    } else {
        size_t n = 0;
        auto append = [&](const char* s) {
            size_t len = std::strlen(s);
            // count byte + text + CR + NUL must fit
            if (1 + n + len + 2 > size_t(kShellTailSize)) fatal_exit(e, StartupText::shell_command_too_long);
            std::memcpy(t + 1 + n, s, len);
            n += len;
        };
        append("/c ");
        append(arg + 3);
        for (; next < argc; ++next) {
            append(" ");
            append(e.text(argv[next]));
        }
        t[0] = uint8_t(n);
        t[1 + n] = '\r';
        t[2 + n] = 0;
        next = argc;
    }
    o.shell_mode = 1;
}

}  // namespace

void parse_options(Engine& e, int argc, const uint16_t* argv) {
    StartupGlobals& s = e.g.startup;
    StartOptions& o = s.options;
    o = StartOptions{};
    s.trigger_keys = TriggerKeys{};

    for (int i = 0; i < argc;) {
        char* a = e.text(argv[i++]);
        // Only the first word: an /X= argument carries the shell's command, whose other words keep
        // the case they were typed in.
        char* blank = std::strchr(a, ' ');
        if (blank) *blank = 0;
        services::text_upper(a);
        if (blank) *blank = ' ';
        if (a[0] != '/') {
            // A word longer than the 31 characters of lookup_word is cut: the look-up then matches
            // index entries by the first 31 characters.
            std::strncpy(o.lookup_word, a, kLookupWordSize - 1);
            o.lookup_word[kLookupWordSize - 1] = 0;
            o.word_given = 1;
            continue;
        }
        switch (a[1]) {
            case 'E':
                o.exit_after_lookup = 1;
                break;
            case 'K':
                parse_k(e, a);
                break;
            case 'M':
                parse_m(e, a);
                break;
            case 'P':
                o.stay_resident = 1;
                break;
            case 'Q':
                if (a[2] == '1' || a[2] == '2') {
                    o.window_mode = uint8_t(a[2] - '0');
                    viewer::set_window_mode(e, o.window_mode);
                } else if (a[2] != 0) {
                    fatal_exit(e, StartupText::unknown_option);
                }
                o.quiet = 1;
                break;
            case 'V':
                services::dos_print(e, startup_text(e, StartupText::banner));
                terminate(e, 1);
            case 'X':
                parse_x(e, a, argc, argv, i);
                break;
            default:
                fatal_exit(e, StartupText::unknown_option);
        }
    }
}

}  // namespace orvex::startup
