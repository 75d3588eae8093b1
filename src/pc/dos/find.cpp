// Find first and find next (int 21h 4Eh, 4Fh): wildcard searches of a directory through the disk
// transfer area.
//
// The whole state of a search lives in the reserved bytes of the DTA (the pattern in FCB form, the
// attributes, the next entry and DOS's number for the directory), so a program may copy the DTA
// or run two searches side by side, as on DOS. Entries come in the sorted order of the host names,
// after "." and ".." in a directory that is not a root; a pattern with a fixed extension counts its
// next entry among the names of that extension only, which the same pattern always sees alike.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "pc/dos/kernel.h"

namespace pc::dos {

namespace {

constexpr uint8_t kSpecialAttrs = kAttrHidden | kAttrSystem | kAttrDirectory;

uint16_t directory_number(Dos& dos, const std::string& host_dir) {
    auto it = std::find(dos.search_dirs.begin(), dos.search_dirs.end(), host_dir);
    if (it != dos.search_dirs.end()) return uint16_t(it - dos.search_dirs.begin());
    if (dos.search_dirs.size() >= 0xFFFF) dos.search_dirs.clear();
    dos.search_dirs.push_back(host_dir);
    return uint16_t(dos.search_dirs.size() - 1);
}

Dta& current_dta(Dos& dos) {
    FarAddress a = dos.dta();
    if (!Memory::span_ok(a.linear(), sizeof(Dta))) throw DosError{error::no_more_files};
    return Dta::at(dos.m.memory(), a);
}

// Looks for the next match from dta.next_entry on and fills the found-file fields.
void search(Dos& dos, Dta& dta) {
    if (dta.directory >= dos.search_dirs.size()) throw DosError{error::no_more_files};
    const std::string host_dir = dos.search_dirs[dta.directory];
    std::string pattern(dta.pattern, 11);
    bool root = dta.drive >= 1 && dta.drive <= 26 && dos.drives.mapped(char('A' + dta.drive - 1)) &&
                dos.drives.root(char('A' + dta.drive - 1)) == host_dir;
    if (dta.search_attr == kAttrVolume) throw DosError{error::no_more_files};  // mapped drives have no label

    std::vector<DirEntry> dots;
    if (!root) dots = {{".", ".", true}, {"..", "..", true}};
    // A pattern with a fixed extension ("*.OX") looks only at the names of that extension, which
    // are then the only ones named.
    const std::string pattern_ext = pattern.substr(8, 3);
    const bool fixed_ext = pattern_ext.find('?') == std::string::npos;
    const std::vector<DirEntry>& entries =
        fixed_ext ? dos.drives.list(host_dir, pattern_ext.substr(0, pattern_ext.find_last_not_of(' ') + 1))
                  : dos.drives.list(host_dir);
    size_t total = dots.size() + entries.size();
    for (size_t i = dta.next_entry; i < total; ++i) {
        const DirEntry& e = i < dots.size() ? dots[i] : entries[i - dots.size()];
        if (e.dos_name.empty() || !fcb_match(pattern, fcb_form(e.dos_name))) continue;
        std::string host;
        if (e.host_name == ".")
            host = host_dir;
        else if (e.host_name == "..")
            host = host_dir.substr(0, std::max<size_t>(1, host_dir.rfind('/')));
        else
            host = host_dir == "/" ? "/" + e.host_name : host_dir + "/" + e.host_name;
        struct stat st;
        if (::stat(host.c_str(), &st) != 0) continue;
        uint8_t attr = host_attributes(st, i < dots.size() ? std::string() : e.host_name);
        if (!S_ISDIR(st.st_mode) && write_protected(dos, host)) attr |= kAttrReadOnly;
        if ((attr & kSpecialAttrs) & ~dta.search_attr) continue;
        dta.attr = attr;
        dta.time = dos_time(st.st_mtime);
        dta.date = dos_date(st.st_mtime);
        dta.size = S_ISDIR(st.st_mode) ? 0 : uint32_t(std::min<uint64_t>(uint64_t(st.st_size), 0xFFFFFFFFu));
        std::memset(dta.name, 0, sizeof dta.name);
        std::memcpy(dta.name, e.dos_name.data(), std::min(e.dos_name.size(), sizeof dta.name - 1));
        dta.next_entry = uint16_t(std::min<size_t>(i + 1, 0xFFFF));
        return;
    }
    dta.next_entry = uint16_t(std::min<size_t>(total, 0xFFFF));
    throw DosError{error::no_more_files};
}

void find_first_fn(Dos& dos, Cpu& cpu) {  // 4Eh
    DosPath path = dos.parse(dos.read_path(cpu.ds, cpu.dx), true);
    if (path.names.empty()) throw DosError{error::no_more_files};
    disk_check(dos, path.drive, false);
    HostLocation loc = dos.drives.locate(path);
    Dta& dta = current_dta(dos);
    std::memset(&dta, 0, 0x15);
    dta.drive = uint8_t(path.drive - 'A' + 1);
    std::string pattern = fcb_form(path.names.back());
    std::memcpy(dta.pattern, pattern.data(), 11);
    dta.search_attr = uint8_t(cpu.cx);
    dta.next_entry = 0;
    dta.directory = directory_number(dos, loc.parent_host);
    search(dos, dta);
    cpu.ax = 0;
    succeed(cpu);
}

void find_next_fn(Dos& dos, Cpu& cpu) {  // 4Fh
    Dta& dta = current_dta(dos);
    search(dos, dta);
    cpu.ax = 0;
    succeed(cpu);
}

}  // namespace

void add_find_functions(FunctionTable& t) {
    t[0x4E] = find_first_fn;
    t[0x4F] = find_next_fn;
}

}  // namespace pc::dos
