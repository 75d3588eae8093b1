// The master environment: DOS's own environment block, built from the host's variables, that the
// first program receives a copy of.
//
// Search paths given in Linux form (PATH, HELPPATH: absolute directories separated by ':') are
// written in DOS form through the drive mappings (C:\USR\BIN;C:\HELP), with drives of their own
// for the directories that need them (search_path.h). COMSPEC, HELPPATH and PATH come first, so that
// they are in every copy a program makes of the block, however small. A variable that cannot be written in code
// page 437 is left out, and so is one longer than the 255 characters a DOS program reads of a
// variable (a dircolors LS_COLORS is 1.7 KB: it is the Linux programs' business, and they get it from
// the host), and one that no longer fits: the block stays under 32 KB.
#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include "pc/cp437.h"
#include "pc/dos/kernel.h"
#include "pc/dos/search_path.h"

namespace pc::dos {

namespace {

constexpr size_t kEnvironmentLimit = 32 * 1024 - 1;
constexpr size_t kMinimumBlock = 256;  // room for a few more variables, as DOS leaves
constexpr size_t kLongestValue = 255;  // what a DOS program reads of a variable

// Host text in code page 437, or nothing when a character has no place there.
std::optional<std::string> to_cp437(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = cp437::next_utf8(utf8, i);
        if (c < 0x20 || c == 0x7F || c == 0xFFFD) return std::nullopt;
        auto b = cp437::from_unicode(c);
        if (!b) return std::nullopt;
        out.push_back(char(*b));
    }
    return out;
}

// A host file name (COMSPEC) in DOS form.
std::optional<std::string> file_path(Drives& drives, const std::string& value) {
    size_t cut = value.rfind('/');
    std::string dir = cut == 0 ? "/" : value.substr(0, cut), name = value.substr(cut + 1);
    auto form = drives.dos_form(dir);
    if (!form || name.empty()) return std::nullopt;
    if (auto dos_name = drives.dos_name_of(dir, name)) return (form->back() == '\\' ? *form : *form + "\\") + *dos_name;
    auto canonical = canonical_name(name, false);
    if (!canonical) return std::nullopt;
    return (form->back() == '\\' ? *form : *form + "\\") + *canonical;
}

}  // namespace

uint16_t build_master_environment(Dos& dos) {
    const auto& host = dos.m.config().environment;
    auto upper_name = [](std::string name) {
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        return name;
    };
    // The search paths first, HELPPATH before PATH, so that the manual directories a user names get
    // the drives they need before the host's program directories do. Only HELPPATH's directories
    // that lie on no drive get one: PATH is the host's own, and what it names off the drives stays off.
    std::map<std::string, std::optional<std::string>> search_paths;
    // ORVEX_STATE, the directory the viewer keeps the user's place in, gets a drive like HELPPATH's.
    for (const char* wanted : {"HELPPATH", "PATH", "ORVEX_STATE"})
        for (const auto& [raw_name, raw_value] : host)
            if (upper_name(raw_name) == wanted) {
                if (!raw_value.empty() && raw_value[0] == '/')
                    search_paths[wanted] = dos_search_path(dos.drives, raw_value, wanted != std::string("PATH"));
                break;
            }

    std::vector<std::string> entries;
    std::set<std::string> names;
    std::optional<std::string> comspec;
    size_t first_others = 0;  // HELPPATH and PATH stand before the other variables
    for (const auto& [raw_name, raw_value] : host) {
        std::string name = upper_name(raw_name);
        if (name.empty() || name.find('=') != std::string::npos || names.count(name)) continue;
        std::optional<std::string> value;
        bool host_form = !raw_value.empty() && raw_value[0] == '/';
        if ((name == "PATH" || name == "HELPPATH" || name == "ORVEX_STATE") && host_form)
            value = search_paths[name];
        else if (name == "COMSPEC" && host_form)
            value = file_path(dos.drives, raw_value);
        else
            value = to_cp437(raw_value);
        auto cp_name = to_cp437(name);
        if (!value || !cp_name) continue;
        const bool needed = name == "COMSPEC" || name == "HELPPATH" || name == "PATH";
        if (!needed && value->size() > kLongestValue) continue;
        names.insert(name);
        if (name == "COMSPEC")
            comspec = *value;
        else
            entries.insert(needed ? entries.begin() + first_others : entries.end(), *cp_name + "=" + *value);
        if (needed && name != "COMSPEC") ++first_others;
    }
    if (!comspec) comspec = dos.m.config().default_comspec;
    if (comspec) entries.insert(entries.begin(), "COMSPEC=" + *comspec);

    std::string block;
    for (const auto& e : entries) {
        if (block.size() + e.size() + 2 > kEnvironmentLimit) continue;
        block += e;
        block.push_back('\0');
    }
    block.push_back('\0');

    size_t bytes = std::max(block.size(), kMinimumBlock);
    uint16_t seg = mem_allocate(dos, uint16_t((bytes + 15) / 16), kOwnerDos, nullptr);
    if (!seg) dos.m.fault("no memory for DOS's environment");
    for (size_t i = 0; i < (bytes + 15) / 16 * 16; ++i)
        dos.m.memory().write8(linear(seg, uint16_t(i)), i < block.size() ? uint8_t(block[i]) : 0);
    return seg;
}

}  // namespace pc::dos
