// DOS file names: the 8.3 form DOS gives a name, the FCB form wildcard searches compare, and the DOS
// names the host's files are shown under.
//
// A host name that is a valid 8.3 name keeps it, upper-cased. When several host names of one
// directory spell the same 8.3 name in different case, the one in upper case keeps it, else the one in
// lower case, else the first in sorted order; the others get aliases. Every other name gets an alias
// NAME~N.EXT: the cleaned host name's first letters, '~' and the smallest number whose name is still
// free, taken in the sorted order of the host names of the directory. So a directory always gives the
// same names, and a name's alias changes only when a host name that sorts before it and shares its
// alias stem comes or goes. The aliases of a directory are made in one pass, linear in its names (see
// assign_dos_names).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::dos {

constexpr size_t kBaseLength = 8, kExtLength = 3;

// One name in a host directory as DOS sees it.
struct DirEntry {
    std::string host_name;
    std::string dos_name;  // "NAME.EXT" or "NAME", upper case; empty when no alias number is left
    bool directory = false;
};

// Turns one name of a DOS path into its canonical 8.3 form, as DOS does: upper case, the name cut to
// 8 and the extension to 3 characters. Nothing when it holds a character DOS does not allow.
std::optional<std::string> canonical_name(const std::string& name, bool wildcards);
// The name in FCB form: 11 characters, blank-padded, '*' expanded into '?'.
std::string fcb_form(const std::string& name);
// Whether `name` (FCB form) matches `pattern` (FCB form with '?').
bool fcb_match(const std::string& pattern, const std::string& name);

// The host name's DOS name when it is already a valid 8.3 name in ASCII (upper-cased), else nothing.
std::optional<std::string> exact_name(std::string_view host);
// ASCII letters in upper and in lower case; other bytes unchanged.
std::string upper_ascii(std::string s);
std::string lower_ascii(std::string s);
// The extension of the DOS name a host name is shown under, without its dot ("" for none): that of
// its exact name, or of its alias. Names compete for aliases only with names of the same extension,
// so a directory's names can be given one extension at a time.
std::string dos_extension(std::string_view host);
// Whether a DOS name has the NAME~N form of an alias (a '~' and only digits to the end of the name).
bool alias_shaped(std::string_view dos_name);

// Fills the dos_name of every entry, which must be sorted by host name (byte order) and hold no "."
// or "..": exact names first, by the rule above, then the aliases. Time and memory linear in the
// number of entries (hashing; every alias number tried and found taken is passed over for good).
void assign_dos_names(std::vector<DirEntry>& entries);

}  // namespace pc::dos
