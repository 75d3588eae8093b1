// Parsing of the host options into HostOptions, and the --help and --version texts.
//
// Each option is checked as it is read and the first bad one ends the parse with one message naming
// it; nothing is started on a bad command line. Options that take a value accept it as the next
// argument or after "=" ("--rows 43", "--rows=43").
#include "host/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <map>

#include "host/key_script.h"
#include "host/pty_shell.h"
#include "engine/startup/program_environment.h"
#include "wire/search.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// The --rows message and the help text spell these limits out as 24 and 50, so a change here has
// to be made there too.
constexpr int kMinRows = 24, kMaxRows = 50;
constexpr const char* kVersion = "0.1.0";  // the project() version in CMakeLists.txt
// The engine's own version: what /V prints; its about box and title screen show it as 4.1.
constexpr const char* kEngineVersion = "4.12";
constexpr const char* kEngineShortVersion = "4.1";
// The letter C is a starting point: on_a_mapped_drive changes it when drives are mapped and none
// of them is C:.
constexpr const char* kDosShellComspec = "C:\\COMMAND.COM";

// The whole text must be a number: "43x", " 43" and "+43" are refused, and so is a value too large
// for int. A minus sign is accepted, so callers check the lower bound themselves. On failure `out`
// may already hold the leading digits, as 43 for "43x", and must not be used.
bool parse_int(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 7Fh would be where char is signed.
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The path is joined and tidied as text, without looking at the disk: "../x" from /home/u becomes
// /home/x. The file need not exist yet, and symbolic links are not followed.
std::string absolute(const std::string& path, const std::string& cwd) {
    fs::path p(path);
    if (p.is_relative()) p = fs::path(cwd) / p;
    return p.lexically_normal().string();
}

// "5.0", "3.3" (= 3.30), "3.31", "6.22": DOS writes the minor version in hundredths.
bool parse_dos_version(std::string_view s, uint8_t& major, uint8_t& minor) {
    size_t dot = s.find('.');
    if (dot == std::string_view::npos) return false;
    int ma = 0, mi = 0;
    std::string_view minor_text = s.substr(dot + 1);
    // The sign has to be checked because parse_int takes "-5", which is two characters long and
    // would pass the length test. The results are written after every check has passed, so a bad
    // version leaves the caller's values as they were.
    if (!parse_int(s.substr(0, dot), ma) || minor_text.size() < 1 || minor_text.size() > 2 ||
        !parse_int(minor_text, mi) || ma < 2 || ma > 9 || mi < 0)
        return false;
    // A single digit stands for tenths: "3.3" gives 30 and "5.0" gives 0, while "3.31" stays 31
    // and "3.03" gives 3.
    if (minor_text.size() == 1) mi *= 10;
    major = uint8_t(ma);
    minor = uint8_t(mi);
    return true;
}

// D:notready[:N], D:writeprotect[:N], PRN:notready[:N], PRN:outofpaper[:N]; N >= 1 failing attempts,
// none: it never clears.
bool parse_fault(std::string_view s, pc::FaultSpec& fault) {
    // Splits at every colon and keeps empty parts, so "D:" yields "D" and an empty kind, which is
    // refused further down. "D:notready:3" yields three parts and a count of 3.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t colon = s.find(':', start);
        parts.emplace_back(s.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return false;
    std::string device = upper(parts[0]), kind = upper(parts[1]);
    if (parts.size() == 3) {
        int n = 0;
        if (!parse_int(parts[2], n) || n < 1) return false;
        fault.count = n;
    } else {
        // With the count left out, -1 marks a fault that stays. A count from the user is at least
        // 1, so the two cannot be confused.
        fault.count = -1;
    }
    // The printer names are tested before the drive letter, since the test below refuses any
    // device name that is not one letter long. PRN and LPT1 mean the same device here, and the
    // drive field is left alone for them.
    if (device == "PRN" || device == "LPT1") {
        if (kind == "NOTREADY")
            fault.kind = pc::FaultSpec::Kind::printer_not_ready;
        else if (kind == "OUTOFPAPER")
            fault.kind = pc::FaultSpec::Kind::printer_out_of_paper;
        else
            return false;
        return true;
    }
    if (device.size() != 1 || device[0] < 'A' || device[0] > 'Z') return false;
    fault.drive = device[0];
    if (kind == "NOTREADY")
        fault.kind = pc::FaultSpec::Kind::not_ready;
    else if (kind == "WRITEPROTECT")
        fault.kind = pc::FaultSpec::Kind::write_protect;
    else
        return false;
    return true;
}

// The PC's calendar runs from DOS's first day to its last.
constexpr int kFirstYear = 1980, kLastYear = 2107;

// "now", or a date and time of day: YYYY-MM-DD, then optionally T (or a blank) and HH:MM or HH:MM:SS.
bool parse_boot_time(const std::string& s, int64_t& out) {
    if (s == "now") {
        out = host_local_time();
        return true;
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Reads a field of fixed width. The length is tested before any character is touched, and the
    // digit test comes before parse_int because that would take a minus sign. A field that runs
    // past the end of the text is simply not a match.
    auto field = [&](size_t at, size_t width, int& v) {
        return at + width <= s.size() && std::all_of(s.begin() + long(at), s.begin() + long(at + width),
                                                  [](char c) { return c >= '0' && c <= '9'; }) &&
               parse_int(std::string_view(s).substr(at, width), v);
    };
    // The order of these tests keeps the indexing in range: the length of 10 is established before
    // the dashes at 4 and 7 are looked at. The same holds below, where 16 characters are required
    // before the colon at 13 is read.
    if (!field(0, 4, year) || s.size() < 10 || s[4] != '-' || !field(5, 2, month) || s[7] != '-' || !field(8, 2, day))
        return false;
    if (s.size() > 10) {
        if ((s[10] != 'T' && s[10] != ' ') || s.size() < 16 || !field(11, 2, hour) || s[13] != ':' ||
            !field(14, 2, minute))
            return false;
        // With anything after the minutes the text must be exactly 19 characters long, so a
        // half-written seconds field or trailing text is refused.
        if (s.size() > 16 && (s.size() != 19 || s[16] != ':' || !field(17, 2, second))) return false;
    }
    // Month and day are not tested here; the comparison after timegm catches them. Month 13 comes
    // back as January and day 0 as the last day of the month before, so neither matches what was
    // typed.
    if (year < kFirstYear || year > kLastYear || hour > 23 || minute > 59 || second > 59) return false;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // The fields are counted as if they were UTC, so the host's time zone does not shift what the
    // user typed. host_local_time counts in the same way, which makes "now" and a written date
    // comparable.
    const std::time_t t = timegm(&tm);
    // timegm carries a day past the month's end into the next: such a date does not exist.
    if (tm.tm_mon != month - 1 || tm.tm_mday != day) return false;
    out = int64_t(t);
    return true;
}

// DOS upper-cases variable names, so helppath and HELPPATH are the same variable to the PC.
bool is_helppath(const std::string& name) { return upper(name) == "HELPPATH"; }

// An existing variable is changed where it stands, so a later option overrides an earlier one and
// the order of the environment is kept. The name is compared exactly, case included.
void set_variable(std::vector<std::pair<std::string, std::string>>& env, const std::string& name,
                  const std::string& value) {
    for (auto& [n, v] : env)
        if (n == name) {
            v = value;
            return;
        }
    env.emplace_back(name, value);
}

// Reads one command line from left to right into out_. The methods report trouble through fail,
// and the loop in run stops as soon as out_ holds an error. Since run moves out_ to its caller, a
// parser serves for one run.
class OptionParser {
public:
    // The PC starts from a copy of the host's variables, and the options then edit that copy. A
    // HELPPATH found there, in any case, counts as given by the user, so apply_default_helppath
    // will not put its own in place.
    OptionParser(const std::vector<std::string>& args, const HostEnvironment& env) : args_(args), env_(env) {
        out_.options.machine.environment = env.variables;
        out_.options.machine.host_cwd = env.cwd;
        for (const auto& [name, value] : env.variables)
            if (is_helppath(name)) out_.options.helppath_given = true;
        // A command interpreter started through COMSPEC (/X) is the user's Linux shell unless told otherwise.
        out_.options.machine.default_comspec = kPtyShellComspec;
    }

    // Host options are read until the first argument that does not begin with "--", or until a
    // lone "--". What is left becomes the DOS command line, and finish checks the combination.
    // Requests and --apropos return early and skip finish, as they start no PC.
    ParsedOptions run() {
        size_t i = 0;
        bool separated = false;
        for (; i < args_.size() && out_.ok(); ++i) {
            const std::string& a = args_[i];
            if (a == "-h") {
                option("--help", i);
                continue;
            }
            // Tested before the "--" prefix check, which would otherwise take -k for the first DOS
            // argument and end the host options.
            if (a == "-k") return apropos(i);
            if (a.rfind("--", 0) != 0) break;
            if (a == "--") {
                ++i;
                // The user has said where the DOS arguments start, so later ones beginning with
                // "--" are taken as meant and draw no warning.
                separated = true;
                break;
            }
            if (a == "--request" || a.rfind("--request=", 0) == 0) return request(i);
            if (a == "--apropos") return apropos(i);
            if (a == "--search") {
                // search and option move i to the last argument they used up, and the loop's own
                // increment then steps to the next one.
                search(i);
                continue;
            }
            option(a, i);
        }
        if (!out_.ok()) return std::move(out_);
        // The arguments are joined with single blanks, so "/E" and "word" become "/E word".
        // Something like --rows after the first DOS argument still goes through as text, but with
        // a warning; a bare "--" there is too short to draw one.
        for (size_t j = i; j < args_.size(); ++j) {
            if (j > i) out_.options.tail += ' ';
            out_.options.tail += args_[j];
            if (!separated && args_[j].size() > 2 && args_[j].rfind("--", 0) == 0)
                out_.warnings.push_back("orvex: warning: " + args_[j] + " follows the DOS argument " + args_[i] +
                                        " and is passed to the program as DOS text; host options come first");
        }
        finish();
        return std::move(out_);
    }

private:
    // --request KIND and what follows it: a request to a running engine, no PC of this run's own.
    ParsedOptions request(size_t i) {
        const std::string& a = args_[i];
        HostOptions& o = out_.options;
        // A request is served by the running orvex with its own options: one given here would be
        // silently without effect, so it is refused.
        if (i > 0) {
            // The request has to be the first argument, so args_[0] names the option that came
            // before it.
            fail(args_[0] + " has no effect on --request, which the running orvex serves with its own options");
            return std::move(out_);
        }
        if (a == "--request") {
            if (i + 1 >= args_.size()) {
                fail("--request needs a kind: topic, number, lookup, resume, manual or check");
                return std::move(out_);
            }
            o.request = args_[++i];
        } else {
            o.request = a.substr(std::string("--request=").size());
        }
        // Everything after the kind is passed on as it stands. This is how the --topic and
        // --window of a manual request get through without being taken for host options.
        o.request_args.assign(args_.begin() + long(i) + 1, args_.end());
        return std::move(out_);
    }

    // --apropos WORD... (-k): every argument after it is a pattern; no PC is started.
    ParsedOptions apropos(size_t i) {
        if (i + 1 >= args_.size()) {
            fail(args_[i] + " needs a word to look for");
            return std::move(out_);
        }
        // Setting the value, and not just its contents, is what marks the run as an apropos
        // search. The patterns are not looked at here, even when they begin with a dash.
        out_.options.apropos.emplace(args_.begin() + long(i) + 1, args_.end());
        return std::move(out_);
    }

    // --search WORDS...: the arguments after it up to the next host option are its words, which the
    // engine reads from its environment. (So no DOS argument can follow them.)
    void search(size_t& i) {
        HostOptions& o = out_.options;
        // In "--search foo bar --headless" the loop stops with i on "bar" and the text "foo bar".
        // A repeated --search adds its words to the earlier ones, and the checks below then apply
        // to the joined text. An argument such as /P or -k is a word here, since only "--" ends
        // the list.
        for (; i + 1 < args_.size() && args_[i + 1].rfind("--", 0) != 0; ++i)
            o.search += (o.search.empty() ? "" : " ") + args_[i + 1];
        if (o.search.find_first_not_of(' ') == std::string::npos) return fail("--search needs words to search for");
        if (o.search.size() > wire::search::kMaxQuery)
            return fail("--search: the words are " + std::to_string(o.search.size()) + " characters long; at most " +
                        std::to_string(wire::search::kMaxQuery) + " are searched for");
        set_variable(o.machine.environment, orvex::kSearchVariable, o.search);
    }

    // The message is one line of plain text: control characters an argument brought into it (a
    // newline, an escape sequence the terminal would obey) are shown as \xNN.
    void fail(const std::string& message) {
        // The first message is kept and later ones are dropped, so the user sees the original
        // cause. The test stands outside the loop because out_ stops being ok with the first
        // character added.
        if (!out_.ok()) return;
        for (char c : message) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F) {
                static constexpr char kHex[] = "0123456789ABCDEF";
                // A newline, 0Ah, becomes \x0A: the high four bits pick the first digit and the
                // low four the second. Bytes from 80h up are left unchanged, so UTF-8 names stay
                // readable.
                out_.error += std::string("\\x") + kHex[u >> 4] + kHex[u & 0xF];
            } else {
                out_.error += c;
            }
        }
    }

    // The value of option `name`: after "=" in the same argument, or the next argument.
    bool value(const std::string& name, const std::optional<std::string>& inline_value, size_t& i, std::string& v) {
        // A value after "=" is used even when it is empty, and callers that cannot take an empty
        // one test for it. Without "=", the next argument is taken whatever it looks like: "--keys
        // --headless" makes "--headless" the key script.
        if (inline_value) {
            v = *inline_value;
            return true;
        }
        if (i + 1 >= args_.size()) {
            fail(name + " needs a value (see --help)");
            return false;
        }
        v = args_[++i];
        return true;
    }

    void option(const std::string& arg, size_t& i) {
        std::string name = arg;
        std::optional<std::string> inline_value;
        // The split is at the first "=", so "--env=A=B" gives the name --env and the value "A=B",
        // which the --env branch splits again.
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        HostOptions& o = out_.options;
        pc::MachineConfig& mc = o.machine;
        // On an error the target stays as it was. Options that do more than set a flag therefore
        // pass a local that starts false, and act only when it has turned true.
        auto flag = [&](bool& target) {
            if (inline_value) return fail(name + " takes no value");
            target = true;
        };
        std::string v;
        if (name == "--headless") {
            flag(o.headless);
        } else if (name == "--help") {
            flag(o.help);
        } else if (name == "--version") {
            flag(o.version);
        } else if (name == "--lookup-all") {
            // The engine reads the setting from its environment, as it reads HELPPATH.
            bool all = false;
            flag(all);
            if (all) set_variable(mc.environment, orvex::kLookupVariable, orvex::kLookupAllValue);
        } else if (name == "--resume") {
            flag(o.resume);
            if (o.resume) set_variable(mc.environment, orvex::kResumeVariable, "1");
        } else if (name == "--no-mouse") {
            bool no_mouse = false;
            flag(no_mouse);
            if (no_mouse) mc.mouse = false;
        } else if (name == "--keys") {
            if (!value(name, inline_value, i, v)) return;
            // Each script is parsed here just to report a mistake while the command line is being
            // read. The text is what is kept, and repeated --keys are joined with a blank into one
            // script.
            KeyScript script = parse_key_script(v);
            if (!script.ok()) return fail("--keys: " + script.error);
            if (!o.keys.empty()) o.keys += ' ';
            o.keys += v;
        } else if (name == "--screen" || name == "--attrs" || name == "--state") {
            if (!value(name, inline_value, i, v)) return;
            if (v.empty()) return fail(name + " needs a file name or -");
            // A lone "-" stands for standard output and must not be turned into a file of that
            // name in the current directory.
            std::string path = v == "-" ? v : absolute(v, env_.cwd);
            (name == "--screen" ? o.screen_file : name == "--attrs" ? o.attrs_file : o.state_file) = path;
        } else if (name == "--rows") {
            if (!value(name, inline_value, i, v)) return;
            int rows = 0;
            if (!parse_int(v, rows) || rows < kMinRows || rows > kMaxRows)
                return fail("--rows " + v + ": the rows must be a number from 24 to 50");
            mc.rows = rows;
            // Records that the number came from the user, so that finish can refuse it on MDA or
            // CGA without objecting to a default.
            o.rows_given = true;
        } else if (name == "--boot-time") {
            if (!value(name, inline_value, i, v)) return;
            int64_t when = 0;
            if (!parse_boot_time(v, when))
                return fail("--boot-time " + v + ": give now, or a date and time from 1980 to 2107 as "
                            "YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS]");
            o.boot_time = when;
        } else if (name == "--adapter") {
            if (!value(name, inline_value, i, v)) return;
            static const std::map<std::string, pc::Adapter> adapters = {
                {"mda", pc::Adapter::mda}, {"cga", pc::Adapter::cga}, {"ega", pc::Adapter::ega}, {"vga", pc::Adapter::vga}};
            std::string lower = v;
            for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
            auto it = adapters.find(lower);
            if (it == adapters.end()) return fail("--adapter " + v + ": choose mda, cga, ega or vga");
            mc.adapter = it->second;
        } else if (name == "--dos-version") {
            if (!value(name, inline_value, i, v)) return;
            if (!parse_dos_version(v, mc.dos_major, mc.dos_minor))
                return fail("--dos-version " + v + ": give the version as X.Y, from 2.0 to 9.99");
        } else if (name == "--drive") {
            if (!value(name, inline_value, i, v)) return;
            drive(v);
        } else if (name == "--env") {
            if (!value(name, inline_value, i, v)) return;
            size_t eq = v.find('=');
            // The name may not be empty, but the value may: "A=" sets A to nothing. Further equals
            // signs belong to the value.
            if (eq == 0 || eq == std::string::npos) return fail("--env " + v + ": give NAME=VALUE");
            set_variable(mc.environment, v.substr(0, eq), v.substr(eq + 1));
            if (is_helppath(v.substr(0, eq))) o.helppath_given = true;
        } else if (name == "--unset") {
            if (!value(name, inline_value, i, v)) return;
            if (v.empty() || v.find('=') != std::string::npos) return fail("--unset " + v + ": give a variable name");
            // Removing a variable that is not there is no error. The name must match in its case,
            // while the two tests below disregard case.
            std::erase_if(mc.environment, [&](const auto& p) { return p.first == v; });
            // Taking HELPPATH away is a choice as well: it counts as given, so
            // apply_default_helppath neither fills in a default nor copies the bundled manuals.
            if (is_helppath(v)) o.helppath_given = true;
            if (upper(v) == "COMSPEC") mc.default_comspec.reset();
        } else if (name == "--dos-shell") {
            bool dos_shell = false;
            flag(dos_shell);
            if (dos_shell) set_variable(mc.environment, "COMSPEC", kDosShellComspec);
            // Remembers that the COMSPEC came from this option, which allows on_a_mapped_drive to
            // change its letter. The same value set through --env alone keeps the letter the user
            // wrote.
            dos_shell_ = dos_shell_ || dos_shell;
        } else if (name == "--printer") {
            if (!value(name, inline_value, i, v)) return;
            if (v.empty()) return fail("--printer needs a file name");
            mc.printer_file = absolute(v, env_.cwd);
        } else if (name == "--fault") {
            if (!value(name, inline_value, i, v)) return;
            pc::FaultSpec fault;
            if (!parse_fault(v, fault))
                return fail("--fault " + v +
                            ": give D:notready[:N], D:writeprotect[:N], PRN:notready[:N] or PRN:outofpaper[:N]");
            // Faults add up in the order given, unlike most options, where a later value takes the
            // place of the earlier one.
            mc.faults.push_back(fault);
        } else if (name == "--program") {
            if (!value(name, inline_value, i, v)) return;
            // Only a bare file name passes: separators, a drive colon and blanks are refused. It
            // is then put in upper case, so "command.com" becomes COMMAND.COM.
            if (v.empty() || v.find_first_of(" \t/\\:") != std::string::npos)
                return fail("--program " + v + ": give a program's file name, such as COMMAND.COM");
            o.program = upper(v);
        } else {
            fail("unknown host option " + name + " (see --help)");
        }
    }

    void drive(const std::string& v) {
        pc::MachineConfig& mc = out_.options.machine;
        // At least one character must follow the "=", so "D=" is refused. In "d=/tmp" the letter
        // becomes D, and everything from the third character on is the directory.
        if (v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0])))
            return fail("--drive " + v + ": give X=DIR, a drive letter and a host directory");
        char letter = char(std::toupper(static_cast<unsigned char>(v[0])));
        std::string dir = absolute(v.substr(2), env_.cwd);
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) return fail("--drive " + v + ": " + dir + " is not a directory");
        // A letter mapped twice keeps the later directory and moves to the end of the list. After
        // D=/a, E=/b and D=/c the first drive is E, and that order decides which letter
        // on_a_mapped_drive picks.
        std::erase_if(mc.drives, [&](const pc::DriveMapping& d) { return d.letter == letter; });
        mc.drives.push_back({letter, dir});
    }

    // The default COMSPEC and the one --dos-shell sets name C:, which exists unless drives were mapped
    // without it: then they name the first drive mapped, where DOS finds the program all the same.
    void on_a_mapped_drive(pc::MachineConfig& mc) {
        // With no drives mapped the default C: is there, and with C: among them nothing needs to
        // change. With D: alone, C:\COMMAND.COM becomes D:\COMMAND.COM. This has to wait until the
        // whole line is read, because --drive may come after --dos-shell.
        if (mc.drives.empty() ||
            std::any_of(mc.drives.begin(), mc.drives.end(), [](const pc::DriveMapping& d) { return d.letter == 'C'; }))
            return;
        const char letter = mc.drives.front().letter;
        if (mc.default_comspec && (*mc.default_comspec)[0] == 'C') (*mc.default_comspec)[0] = letter;
        for (auto& [name, value] : mc.environment)
            if (name == "COMSPEC" && value == kDosShellComspec && dos_shell_) value[0] = letter;
    }

    // Checks that need the whole command line.
    void finish() {
        HostOptions& o = out_.options;
        // Help and version are answered whatever else was asked for, so combinations are not
        // checked for them. A bad option anywhere among the host options has already ended the
        // parse before this point.
        if (o.help || o.version) return;
        on_a_mapped_drive(o.machine);
        if (o.tail.size() > kMaxCommandTail)
            return fail("the DOS command line is " + std::to_string(o.tail.size()) + " characters long; DOS holds " +
                        std::to_string(kMaxCommandTail));
        bool mono_or_cga = o.machine.adapter == pc::Adapter::mda || o.machine.adapter == pc::Adapter::cga;
        // The adapter and the rows may come in either order, so they are compared here. "--rows
        // 25" is accepted with MDA or CGA.
        if (o.rows_given && mono_or_cga && o.machine.rows != 25)
            return fail("--rows " + std::to_string(o.machine.rows) + ": MDA and CGA show 25 rows only");
        if (!o.headless) {
            if (!o.keys.empty()) return fail("--keys needs --headless");
            if (o.screen_file || o.attrs_file || o.state_file)
                return fail(std::string(o.screen_file ? "--screen" : o.attrs_file ? "--attrs" : "--state") +
                            " needs --headless");
        }
    }

    // The arguments and the environment are held by reference and must outlive the parser, as they
    // do in parse_host_options, where it lasts for a single expression.
    const std::vector<std::string>& args_;
    const HostEnvironment& env_;
    bool dos_shell_ = false;
    ParsedOptions out_;
};

}  // namespace

// Gives the local wall clock as a count of seconds that reads correctly when taken as UTC. At
// 12:00 UTC in a zone two hours ahead, the fields say 14:00 and the result is 7,200 more than the
// real time stamp. It must not be compared with ordinary time stamps.
int64_t host_local_time() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return int64_t(timegm(&tm));
}

ParsedOptions parse_host_options(const std::vector<std::string>& args, const HostEnvironment& env) {
    return OptionParser(args, env).run();
}

std::string version_text() {
    return std::string("orvex ") + kVersion + "\nOrvex Display Engine Version " + kEngineVersion +
           " (the about box and the title screen show " + kEngineShortVersion + ")\n";
}

// The limits, defaults and option names in this text are written by hand, not taken from the
// constants and the parser above, so a change to an option has to be repeated here.
std::string usage_text() {
    return R"(Usage: orvex [host options] [DOS arguments]
       orvex --headless [host options] [DOS arguments]

Runs the Orvex Display Engine (ORVEX.EXE) on a virtual PC, in this terminal or headless. Leading
arguments that begin with "--" are host options; the rest are joined with single blanks into the
DOS command line, unchanged.

Display and PC:
  --adapter mda|cga|ega|vga   the video adapter (default vga)
  --rows N                    text rows, 24 to 50, on EGA and VGA (default: 25, or the terminal's)
  --dos-version X.Y           the DOS version the PC reports (default 5.0)
  --boot-time WHEN            the PC's date and time at power-on: now, or YYYY-MM-DD[THH:MM[:SS]]
                              (default: now in the terminal, 1980-01-01T00:00 headless)
  --drive X=DIR               host directory DIR is drive X: (repeatable; default: C: is /)
  --env NAME=VALUE            set a variable in the PC's environment (repeatable)
  --unset NAME                remove a variable from the PC's environment (repeatable)
  --dos-shell                 COMSPEC names the PC's COMMAND.COM (default: LINUX.COM, the user's
                              Linux shell in the PC's screen)
  --printer FILE              LPT1 output is appended to FILE (default: the printer is not ready)
  --no-mouse                  no mouse driver
  --fault FAULT               inject a device fault: D:notready[:N], D:writeprotect[:N],
                              PRN:notready[:N], PRN:outofpaper[:N]; N failing attempts, then it
                              clears (repeatable)
  --program NAME              run another program, such as COMMAND.COM, instead of ORVEX.EXE

Looking up:
  --lookup-all                a look-up the active manual cannot satisfy goes on to the other
                              manuals in list order and opens the first that has the word (sets
                              ORVEX_LOOKUP=ALL in the PC's environment)

Searching (docs/search.md):
  --search WORDS...           open the viewer at the pages that hold every word, best first (the
                              words are the arguments up to the next host option)
  --apropos WORD..., -k WORD...
                              print the pages whose names or descriptions match any WORD (an
                              extended regular expression, case aside), as man -k does; no PC is
                              started; exit 0, or 1 when nothing matches

Where you left off:
  --resume                    open the page the last run left, with its manual, history, scroll
                              position and cursor (kept in $XDG_STATE_HOME/orvex; headless runs
                              keep and read it only with this option)

Requests to a running orvex (from a program in its Linux shell, or any of the user's):
  --request topic NAME        pop up at the topic NAME
  --request number N          pop up at topic number N
  --request lookup|resume     pop up as the look-up or the resume trigger key does
  --request manual NAME [--topic NAME] [--window 0|1|2]
                              pop up in manual NAME (a database name), at a topic, in a window
  --request check             print the trigger keys; exit 0 when an engine answers, else 1

Headless runs:
  --headless                  run without a terminal, driven by the key script
  --keys "TOKENS"             the key script: F1, Shift-F4, Ctrl-Home, Alt-H, Enter, a, text:WORD,
                              wait:N, click:C,R, ... (see docs/headless.md)
  --screen FILE|-             write the screen's characters when the run ends (- : standard output)
  --attrs FILE|-              write the screen's attributes, two hex digits a cell
  --state FILE|-              write the cursor, video mode, exit code and resident programs as JSON

  -h, --help                  show this text
  --version                   show the versions of orvex and of the engine

DOS arguments (ORVEX.EXE's own; case does not matter, and every "/" begins an option):
  WORD                        look WORD up in the index of the first manual and open its topic
  /E                          with a word: leaving its topic, or not finding it, ends the program
  /K=R,L,S                    resident trigger keys: scan codes R, L and shift mask S (35,38,8:
                              Alt-H resumes, Alt-L looks up the word under the cursor)
  /M=PATH                     open the manual PATH (DOS form, .OX may be left out) before the others
  /P                          stay resident and pop up on the trigger keys
  /Q, /Q1, /Q2                quiet: no title screen, the screen put back at the end; /Q1 and /Q2
                              use the upper or the lower half of the screen
  /V                          print the engine's version and end
  /X, /X=COMMAND              run a command shell (or COMMAND) with the engine resident

Manuals (.OX files) are looked for in the current directory, then in each directory of HELPPATH,
then on PATH. HELPPATH holds host directories separated by ":" (HELPPATH=/opt/help:docs orvex;
relative ones from the current directory) or DOS directories separated by ";". Without HELPPATH the PC is given the user's manual
directory ($XDG_DATA_HOME/orvex/manuals, by default ~/.local/share/orvex/manuals, filled with the
bundled manuals on the first run), the library oximport writes ($XDG_DATA_HOME/orvex/library), the
installation's share/orvex/manuals and $XDG_DATA_DIRS/orvex/manuals. See orvex(1).

Exit status: the program's exit code; 2 for a bad host option; 3 when the key script ran out while
the program waited for input; 4 when the virtual PC met something it does not provide.
)";
}

}  // namespace host
