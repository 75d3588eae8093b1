// Files and directories: the handle functions (3Ch-46h, 56h, 57h, 5Bh), drives and current
// directories (0Eh, 19h, 36h, 39h-3Bh, 47h), the disk transfer address (1Ah, 2Fh) and the standard
// devices behind handles 0-4 (CON, AUX, PRN).
//
// A handle is an entry of the PSP's job file table that points into DOS's system file table; files
// are host files reached through the drive mappings (drives.h). A host file without any write
// permission bit is a read-only file, whoever the host process runs as. Printer output is appended to
// the configured printer file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "pc/dos/kernel.h"

namespace pc::dos {

namespace {

// Serves DOS file and directory calls by reading the emulated registers, working on the host with
// system calls, and writing results back or throwing DosError. Path calls typically run parse,
// disk_check and locate, in that order, before touching the host, and those that add or remove a
// name then call drives.changed so that the old listing is dropped. Handle calls go from a byte in
// the current PSP's table to an entry of dos.sft, whose refs counts the table bytes that point at
// it; the host descriptor is closed when that count reaches zero. files_init builds the standard
// entries and the kernel PSP that the rest relies on.
constexpr size_t kJftSize = 20;
constexpr size_t kMaxOpenFiles = 0xFE;  // system file numbers fit a byte; FFh marks a free handle
constexpr uint16_t kWriteFault = 0x1D;
constexpr uint16_t kFreeSpaceInvalidDrive = 0xFFFF;  // AX of function 36h for a drive that does not exist
constexpr uint16_t kGetCwdSuccess = 0x0100;          // AX DOS leaves after a successful function 47h

// All four words have bit 7 set, by which a program tells a device from a file. The word ioctl_fn
// builds for a file keeps that bit clear, since it holds only a drive number below 26 and the 40h
// flag.
constexpr uint16_t kInfoCon = 0x80D3, kInfoNul = 0x8084, kInfoAux = 0x80C0, kInfoPrn = 0xA0C0;
constexpr uint16_t kInfoNotWritten = 0x0040;

// Standard system file table entries, as DOS sets them up: AUX, CON, PRN.
constexpr uint8_t kSftAux = 0, kSftCon = 1, kSftPrn = 2;

// The pointer leads into the PSP in guest memory, so storing through it changes the table the
// program itself sees.
uint8_t* jft(Dos& dos, uint16_t psp) { return Psp::at(dos.m.memory(), psp).jft; }

// Turns a handle into its open file by way of the job file table, or throws error 6. A free handle
// holds FFh, which is past the end of dos.sft because that never grows beyond FEh entries, so the
// size test also catches closed handles. Several callers use this purely as a check before they
// index the table with BX.
OpenFile& handle_file(Dos& dos, uint16_t handle) {
    if (handle >= kJftSize) throw DosError{error::invalid_handle};
    uint8_t sft = jft(dos, dos.current_psp())[handle];
    if (sft >= dos.sft.size() || dos.sft[sft].refs == 0) throw DosError{error::invalid_handle};
    return dos.sft[sft];
}

// Puts `file` into a free system file table entry and a free handle of the current PSP.
uint16_t new_handle(Dos& dos, OpenFile file) {
    // From here on this function owns file.fd: both ways out with an error close it, so the caller
    // must not.
    uint8_t* table = jft(dos, dos.current_psp());
    size_t handle = std::find(table, table + kJftSize, Psp::kUnusedHandle) - table;
    if (handle == kJftSize) {
        if (file.fd >= 0) ::close(file.fd);
        throw DosError{error::too_many_open_files};
    }
    // Reuses the first entry whose refs is 0 and grows the table only when none is free. Entries
    // are never removed, because table bytes in the PSPs refer to them by index.
    size_t sft = 0;
    while (sft < dos.sft.size() && dos.sft[sft].refs) ++sft;
    if (sft >= kMaxOpenFiles) {
        if (file.fd >= 0) ::close(file.fd);
        throw DosError{error::too_many_open_files};
    }
    if (sft == dos.sft.size()) dos.sft.emplace_back();
    file.refs = 1;
    dos.sft[sft] = std::move(file);
    table[handle] = uint8_t(sft);
    return uint16_t(handle);
}

// Drops one reference. With a file open under two handles, refs goes 2, 1 and the descriptor stays
// open; the second release takes it to 0 and closes it. An index out of range or an entry already
// at 0 is ignored.
void release(Dos& dos, uint8_t sft) {
    if (sft >= dos.sft.size() || dos.sft[sft].refs == 0) return;
    OpenFile& f = dos.sft[sft];
    if (--f.refs == 0 && f.fd >= 0) {
        ::close(f.fd);
        f.fd = -1;
    }
}

// The device a file name stands for, in any directory, as on DOS.
std::optional<OpenFile::Kind> device_name(const DosPath& path) {
    if (path.names.empty()) return std::nullopt;
    // The extension does not count: CON.TXT gives the base CON and so names the console. Without a
    // dot, find returns npos and substr keeps the whole name.
    std::string base = path.names.back().substr(0, path.names.back().find('.'));
    using Kind = OpenFile::Kind;
    if (base == "CON") return Kind::con;
    if (base == "AUX" || base == "COM1") return Kind::aux;
    if (base == "PRN" || base == "LPT1") return Kind::prn;
    if (base == "NUL") return Kind::nul;
    return std::nullopt;
}

// Looks at the permission bits rather than at what the process may do, so a 0444 file is read-only
// even for root. If stat fails, the protected directories alone decide.
bool read_only(const Dos& dos, const std::string& host_path) {
    struct stat st;
    if (::stat(host_path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return write_protected(dos, host_path);
}

// Serves functions 3Ch, 3Dh and 5Bh. Device names are settled before any drive is checked or
// searched, so C:\ANY\NUL opens even if the directory does not exist. After that, everything that
// can refuse the call is tested before ::open, because O_TRUNC destroys the old contents at once.
uint16_t open_file(Dos& dos, const std::string& text, uint8_t mode, bool create, bool create_new, uint16_t attr) {
    DosPath path = dos.parse(text);
    if (auto device = device_name(path)) {
        if (create_new) throw DosError{error::file_exists};
        OpenFile f;
        f.kind = *device;
        f.mode = create ? 2 : mode;
        return new_handle(dos, f);
    }
    disk_check(dos, path.drive, create);
    HostLocation loc = dos.drives.locate(path);
    if (loc.is_root()) throw DosError{error::access_denied};
    OpenFile f;
    f.drive = path.drive;
    // The whole mode byte is kept, not only the access bits: inherit_handles later reads bit 7 to
    // decide whether a child gets the handle.
    f.mode = mode;
    if (create) {
        if (loc.entry && create_new) throw DosError{error::file_exists};
        if (loc.entry && (loc.entry->directory || read_only(dos, loc.host_path()))) throw DosError{error::access_denied};
        // An existing file is opened under its own host name, which may be lower case or stand
        // behind an alias; using the DOS name would create a second file beside it. Only a new
        // file takes the DOS spelling. The test for "/" avoids a doubled slash.
        std::string host = loc.entry ? loc.host_path()
                                     : (loc.parent_host == "/" ? "/" : loc.parent_host + "/") + path.names.back();
        if (write_protected(dos, loc.parent_host)) throw DosError{error::access_denied};
        int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) throw DosError{error::access_denied};
        // The host checks permissions when a file is opened, so this descriptor can still write
        // after the mode becomes 0444. Creating the file with 0444 in the first place would not
        // reset the mode of one that already exists.
        if (attr & kAttrReadOnly) ::fchmod(fd, 0444);
        dos.drives.changed(loc.parent_host);
        f.fd = fd;
        f.mode = 2;
        f.host_path = host;
        f.written = true;
        return new_handle(dos, f);
    }
    // Also guards the lookup in kFlags below, which has entries for 0, 1 and 2 only.
    if ((mode & 7) > 2) throw DosError{error::invalid_access};
    if (!loc.entry) throw DosError{error::file_not_found};
    if (loc.entry->directory) throw DosError{error::access_denied};
    std::string host = loc.host_path();
    if ((mode & 7) != 0 && read_only(dos, host)) throw DosError{error::access_denied};
    static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    int fd = ::open(host.c_str(), kFlags[mode & 7] | O_CLOEXEC);
    // Only EACCES is reported as access denied; whatever else goes wrong on the host reaches the
    // program as file not found.
    if (fd < 0) throw DosError{errno == EACCES ? error::access_denied : error::file_not_found};
    f.fd = fd;
    f.host_path = host;
    return new_handle(dos, f);
}

void create_fn(Dos& dos, Cpu& cpu) {  // 3Ch
    cpu.ax = open_file(dos, dos.read_path(cpu.ds, cpu.dx), 2, true, false, cpu.cx);
    succeed(cpu);
}

void create_new_fn(Dos& dos, Cpu& cpu) {  // 5Bh
    cpu.ax = open_file(dos, dos.read_path(cpu.ds, cpu.dx), 2, true, true, cpu.cx);
    succeed(cpu);
}

void open_fn(Dos& dos, Cpu& cpu) {  // 3Dh
    cpu.ax = open_file(dos, dos.read_path(cpu.ds, cpu.dx), cpu.al(), false, false, 0);
    succeed(cpu);
}

void close_fn(Dos& dos, Cpu& cpu) {  // 3Eh
    // The result is not needed, but the call throws for a bad BX before table[cpu.bx] is touched.
    handle_file(dos, cpu.bx);
    uint8_t* table = jft(dos, dos.current_psp());
    release(dos, table[cpu.bx]);
    table[cpu.bx] = Psp::kUnusedHandle;
    succeed(cpu);
}

// Reads from the console for handle 0: a whole line is edited first, as DOS's cooked mode does,
// and handed out with its CR LF over as many reads as it takes.
uint16_t read_console(Dos& dos, const Cpu& cpu, uint32_t at, uint16_t count) {
    if (dos.console_pending.empty()) {
        std::string line = con_read_line(dos, 128, cpu);
        con_write(dos, '\n');
        dos.console_pending = line + "\r\n";
    }
    // What does not fit stays for the next call: after the line DIR, reads of 2 bytes return "DI",
    // then "R" with CR, then LF alone. Only when the text is used up does another read edit a new
    // line.
    uint16_t n = uint16_t(std::min<size_t>(count, dos.console_pending.size()));
    dos.m.memory().copy_in(at, dos.console_pending.data(), n);
    dos.console_pending.erase(0, n);
    return n;
}

void read_fn(Dos& dos, Cpu& cpu) {  // 3Fh
    OpenFile& f = handle_file(dos, cpu.bx);
    if (!f.can_read()) throw DosError{error::access_denied};
    uint32_t at = linear(cpu.ds, cpu.dx);
    using Kind = OpenFile::Kind;
    // AX = 0 with carry clear is how DOS signals the end of a file, so AUX, PRN and NUL look empty
    // to a reader. A host read at the end of a file returns 0 and gives the same result.
    switch (f.kind) {
    case Kind::con: cpu.ax = read_console(dos, cpu, at, cpu.cx); break;
    case Kind::aux:
    case Kind::prn:
    case Kind::nul: cpu.ax = 0; break;
    case Kind::file: {
        // When disk_access returns false the call still succeeds and claims the full count, while
        // the program's buffer is left as it was.
        if (!disk_access(dos, f.drive, false, Area::data)) {
            cpu.ax = cpu.cx;
            break;
        }
        std::vector<uint8_t> buf(cpu.cx);
        ssize_t n = ::read(f.fd, buf.data(), buf.size());
        if (n < 0) throw DosError{error::access_denied};
        dos.m.memory().copy_in(at, buf.data(), uint32_t(n));
        cpu.ax = uint16_t(n);
        break;
    }
    }
    succeed(cpu);
}

// Needs a configured printer_file, which is dereferenced without a test. The file is opened and
// closed for each write, with O_APPEND putting the bytes at its current end. A partial write
// counts as a write fault, unlike one to a disk file.
void append_printer(Dos& dos, const std::vector<uint8_t>& bytes) {
    int fd = ::open(dos.m.config().printer_file->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) throw DosError{kWriteFault};
    bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    if (!ok) throw DosError{kWriteFault};
}

void write_fn(Dos& dos, Cpu& cpu) {  // 40h
    OpenFile& f = handle_file(dos, cpu.bx);
    if (!f.can_write()) throw DosError{error::access_denied};
    std::vector<uint8_t> bytes(cpu.cx);
    dos.m.memory().copy_out(linear(cpu.ds, cpu.dx), bytes.data(), cpu.cx);
    using Kind = OpenFile::Kind;
    switch (f.kind) {
    case Kind::con:
        break_check(dos, cpu);
        for (uint8_t b : bytes) con_write(dos, b);
        cpu.ax = cpu.cx;
        break;
    case Kind::aux:
    case Kind::nul: cpu.ax = cpu.cx; break;
    case Kind::prn:
        if (printer_access(dos) && !bytes.empty()) append_printer(dos, bytes);
        cpu.ax = cpu.cx;
        break;
    case Kind::file: {
        if (!disk_access(dos, f.drive, true, Area::data)) {
            cpu.ax = cpu.cx;
            break;
        }
        // Clears the "not written" bit that ioctl_fn reports for this file. The flag sits in the
        // system file table entry, so duplicated handles see it too.
        f.written = true;
        // A write of zero bytes sets the file's length to the current position: at 1000 in a
        // 5000-byte file it cuts the file to 1000, and beyond the end it extends the file.
        if (bytes.empty()) {
            off_t at = ::lseek(f.fd, 0, SEEK_CUR);
            if (at < 0 || ::ftruncate(f.fd, at) != 0) throw DosError{error::access_denied};
            cpu.ax = 0;
            break;
        }
        ssize_t n = ::write(f.fd, bytes.data(), bytes.size());
        if (n < 0) throw DosError{error::access_denied};
        cpu.ax = uint16_t(n);  // a full disk writes less, without an error, as DOS does
        break;
    }
    }
    succeed(cpu);
}

void delete_fn(Dos& dos, Cpu& cpu) {  // 41h
    DosPath path = dos.parse(dos.read_path(cpu.ds, cpu.dx));
    if (device_name(path)) throw DosError{error::access_denied};
    disk_check(dos, path.drive, true);
    HostLocation loc = dos.drives.locate(path);
    if (!loc.entry) throw DosError{error::file_not_found};
    // The host's unlink asks for write permission on the directory, not on the file, so without
    // this test a read-only file would be deleted.
    if (loc.entry->directory || read_only(dos, loc.host_path())) throw DosError{error::access_denied};
    if (::unlink(loc.host_path().c_str()) != 0) throw DosError{error::access_denied};
    dos.drives.changed(loc.parent_host);
    succeed(cpu);
}

void seek_fn(Dos& dos, Cpu& cpu) {  // 42h
    OpenFile& f = handle_file(dos, cpu.bx);
    // Tested before the device case, so a bad method is refused for devices as well.
    if (cpu.al() > 2) throw DosError{error::invalid_function};
    if (f.kind != OpenFile::Kind::file) {
        cpu.ax = cpu.dx = 0;
        succeed(cpu);
        return;
    }
    // CX:DX is taken as unsigned, and a negative move works through 32-bit wrapping. From position
    // 10 with FFFFFFFEh (-2), the sum is 4294967304, which cut to 32 bits is 8.
    uint32_t offset = (uint32_t(cpu.cx) << 16) | cpu.dx;
    int64_t base = 0;
    if (cpu.al() == 1) base = ::lseek(f.fd, 0, SEEK_CUR);
    if (cpu.al() == 2) base = ::lseek(f.fd, 0, SEEK_END);
    // The file pointer is a 32-bit number: a move before the start wraps, as on DOS.
    uint32_t position = uint32_t(base + offset);
    if (::lseek(f.fd, off_t(position), SEEK_SET) < 0) throw DosError{error::invalid_function};
    cpu.ax = uint16_t(position);
    cpu.dx = uint16_t(position >> 16);
    succeed(cpu);
}

void attributes_fn(Dos& dos, Cpu& cpu) {  // 43h
    DosPath path = dos.parse(dos.read_path(cpu.ds, cpu.dx));
    bool set = cpu.al() == 1;
    // Comes before disk_check, so an unknown subfunction fails without any access to the drive.
    if (cpu.al() > 1) throw DosError{error::invalid_function};
    disk_check(dos, path.drive, set);
    HostLocation loc = dos.drives.locate(path);
    if (loc.is_root()) throw DosError{error::file_not_found};
    if (!loc.entry) throw DosError{error::file_not_found};
    std::string host = loc.host_path();
    const bool protected_file = write_protected(dos, host);
    if (!set) {
        // The permission bits know nothing of the protected directories, so read-only is added
        // here to match what open and delete will enforce.
        cpu.cx = uint16_t(host_attributes(host, loc.entry->host_name) | (protected_file ? kAttrReadOnly : 0));
        succeed(cpu);
        return;
    }
    if (protected_file || (cpu.cx & (kAttrDirectory | kAttrVolume))) throw DosError{error::access_denied};
    // Only read-only has a place on the host; hidden, system and archive are not kept.
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) throw DosError{error::file_not_found};
    mode_t mode = st.st_mode & 07777;
    // Setting read-only removes all three write bits, while clearing it gives back only the
    // owner's. A 0664 file becomes 0444 and then 0644: group write is not restored.
    mode = (cpu.cx & kAttrReadOnly) ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
    if (::chmod(host.c_str(), mode) != 0) throw DosError{error::access_denied};
    succeed(cpu);
}

void ioctl_fn(Dos& dos, Cpu& cpu) {  // 44h
    using Kind = OpenFile::Kind;
    switch (cpu.al()) {
    case 0x00: {  // device information
        OpenFile& f = handle_file(dos, cpu.bx);
        switch (f.kind) {
        case Kind::con: cpu.dx = kInfoCon; break;
        case Kind::nul: cpu.dx = kInfoNul; break;
        case Kind::aux: cpu.dx = kInfoAux; break;
        case Kind::prn: cpu.dx = kInfoPrn; break;
        // The low bits hold the drive, A being 0. A file on C: that has not been written gives
        // 42h, and 02h after its first write.
        case Kind::file: cpu.dx = uint16_t((f.drive - 'A') | (f.written ? 0 : kInfoNotWritten)); break;
        }
        cpu.ax = cpu.dx;
        break;
    }
    case 0x01:  // set device information: raw and cooked mode are the same here
        if (handle_file(dos, cpu.bx).kind == Kind::file || cpu.dh() != 0) throw DosError{error::invalid_function};
        break;
    case 0x06: {  // input status
        OpenFile& f = handle_file(dos, cpu.bx);
        bool ready = true;
        if (f.kind == Kind::file) {
            // The host's file offset is also the DOS file pointer, so measuring the length by
            // seeking to the end has to be undone at once. The input is ready as long as the
            // pointer stands before the end.
            off_t at = ::lseek(f.fd, 0, SEEK_CUR), end = ::lseek(f.fd, 0, SEEK_END);
            ::lseek(f.fd, at, SEEK_SET);
            ready = at < end;
        } else if (f.kind == Kind::con) {
            // The BIOS call gets registers of its own, so the program's are not disturbed. The
            // zero flag set means no key is waiting, but the rest of an edited line also counts as
            // input.
            Cpu k;
            k.set_ah(kKeyboardStatus);
            dos.m.interrupt(kIntKeyboard, k);
            ready = !dos.console_pending.empty() || !k.zero();
        }
        cpu.set_al(ready ? 0xFF : 0x00);
        break;
    }
    case 0x07: {  // output status
        OpenFile& f = handle_file(dos, cpu.bx);
        // printer_ready is asked only for the printer; other handles report ready.
        cpu.set_al(f.kind != Kind::prn || printer_ready(dos) ? 0xFF : 0x00);
        break;
    }
    case 0x08: {  // removable media: every mapped drive is fixed
        char drive = cpu.bl() ? char('A' + cpu.bl() - 1) : dos.current_drive();
        if (!dos.drives.mapped(drive)) throw DosError{error::invalid_drive};
        cpu.ax = 1;
        break;
    }
    case 0x09: {  // remote drive
        char drive = cpu.bl() ? char('A' + cpu.bl() - 1) : dos.current_drive();
        if (!dos.drives.mapped(drive)) throw DosError{error::invalid_drive};
        cpu.dx = 0;
        break;
    }
    case 0x0A:  // remote handle
        handle_file(dos, cpu.bx);
        cpu.dx = 0;
        break;
    default: throw DosError{error::invalid_function};
    }
    succeed(cpu);
}

void dup_fn(Dos& dos, Cpu& cpu) {  // 45h
    handle_file(dos, cpu.bx);
    uint8_t* table = jft(dos, dos.current_psp());
    size_t handle = std::find(table, table + kJftSize, Psp::kUnusedHandle) - table;
    if (handle == kJftSize) throw DosError{error::too_many_open_files};
    table[handle] = table[cpu.bx];
    // Both handles now name the same entry and so share one file pointer: a seek through one moves
    // the other. Without the count, closing either would close the file for both.
    ++dos.sft[table[handle]].refs;
    cpu.ax = uint16_t(handle);
    succeed(cpu);
}

void dup2_fn(Dos& dos, Cpu& cpu) {  // 46h
    handle_file(dos, cpu.bx);
    if (cpu.cx >= kJftSize) throw DosError{error::invalid_handle};
    uint8_t* table = jft(dos, dos.current_psp());
    // Copying a handle onto itself must do nothing. Otherwise release could close the file's last
    // reference just before the same byte is stored back.
    if (cpu.cx != cpu.bx) {
        if (table[cpu.cx] != Psp::kUnusedHandle) release(dos, table[cpu.cx]);
        table[cpu.cx] = table[cpu.bx];
        ++dos.sft[table[cpu.cx]].refs;
    }
    succeed(cpu);
}

void rename_fn(Dos& dos, Cpu& cpu) {  // 56h
    DosPath from = dos.parse(dos.read_path(cpu.ds, cpu.dx));
    DosPath to = dos.parse(dos.read_path(cpu.es, cpu.di));
    if (from.drive != to.drive) throw DosError{error::not_same_device};
    if (from.names.empty() || to.names.empty()) throw DosError{error::access_denied};
    disk_check(dos, from.drive, true);
    HostLocation a = dos.drives.locate(from);
    HostLocation b = dos.drives.locate(to);
    if (!a.entry) throw DosError{error::file_not_found};
    // The host's rename would silently replace an existing target, whereas DOS refuses, so the
    // target must be missing.
    if (b.entry || write_protected(dos, a.parent_host) || write_protected(dos, b.parent_host))
        throw DosError{error::access_denied};
    std::string target = (b.parent_host == "/" ? "/" : b.parent_host + "/") + to.names.back();
    if (::rename(a.host_path().c_str(), target.c_str()) != 0) throw DosError{error::access_denied};
    // Both directories are dropped from the cache, since the two names may lie in different ones.
    dos.drives.changed(a.parent_host);
    dos.drives.changed(b.parent_host);
    succeed(cpu);
}

void file_time_fn(Dos& dos, Cpu& cpu) {  // 57h
    OpenFile& f = handle_file(dos, cpu.bx);
    if (cpu.al() > 1) throw DosError{error::invalid_function};
    if (f.kind != OpenFile::Kind::file) {
        // A device has no stamp of its own: DOS gives the time of the call.
        if (cpu.al() == 0) {
            const std::tm now = dos.clock().when;
            cpu.cx = dos_time(now);
            cpu.dx = dos_date(now);
        }
        succeed(cpu);
        return;
    }
    if (cpu.al() == 0) {
        struct stat st;
        if (::fstat(f.fd, &st) != 0) throw DosError{error::invalid_handle};
        cpu.cx = dos_time(st.st_mtime);
        cpu.dx = dos_date(st.st_mtime);
        succeed(cpu);
        return;
    }
    // Only setting the stamp counts as a write to the drive; reading it returned above without
    // this check.
    disk_check(dos, f.drive, true);
    std::tm tm{};
    // Unpacks the DOS words, whose years count from 1980, while tm counts years from 1900 and
    // months from 0. DX = 5A21h is year 45, month 1, day 1, or 1 January 2025; CX = 63CFh is 12:30
    // and 15 two-second units, or 12:30:30.
    tm.tm_year = ((cpu.dx >> 9) & 0x7F) + 80;
    tm.tm_mon = ((cpu.dx >> 5) & 0x0F) - 1;
    tm.tm_mday = cpu.dx & 0x1F;
    tm.tm_hour = cpu.cx >> 11;
    tm.tm_min = (cpu.cx >> 5) & 0x3F;
    tm.tm_sec = (cpu.cx & 0x1F) * 2;
    // Lets mktime work out whether summer time applied on that date, as the DOS stamp does not
    // say.
    tm.tm_isdst = -1;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::mktime(&tm);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (::futimens(f.fd, times) != 0) throw DosError{error::access_denied};
    succeed(cpu);
}

// --- drives and directories

char drive_of(Dos& dos, uint8_t number) {  // 0 = the current drive, 1 = A
    return number ? char('A' + number - 1) : dos.current_drive();
}

// An unmapped letter is ignored without an error, so a program has to ask function 19h whether the
// change took place. AL is the number of letters up to the last drive, 5 when that is E, whether
// or not the drive changed.
void select_drive_fn(Dos& dos, Cpu& cpu) {  // 0Eh
    char drive = char('A' + cpu.dl());
    if (cpu.dl() < 26 && dos.drives.mapped(drive)) dos.set_current_drive(drive);
    cpu.set_al(uint8_t(dos.drives.last_drive() - 'A' + 1));
}

void current_drive_fn(Dos& dos, Cpu& cpu) { cpu.set_al(uint8_t(dos.current_drive() - 'A')); }  // 19h

void set_dta_fn(Dos& dos, Cpu& cpu) { dos.set_dta({cpu.ds, cpu.dx}); }  // 1Ah

void get_dta_fn(Dos& dos, Cpu& cpu) {  // 2Fh
    FarAddress a = dos.dta();
    cpu.es = a.segment;
    cpu.bx = a.offset;
}

void free_space_fn(Dos& dos, Cpu& cpu) {  // 36h
    char drive = drive_of(dos, cpu.dl());
    // This function reports a bad drive by FFFFh in AX, not by a DosError.
    if (cpu.dl() > 26 || !dos.drives.mapped(drive)) {
        cpu.ax = kFreeSpaceInvalidDrive;
        return;
    }
    disk_check(dos, drive, false);
    struct statvfs vfs{};
    ::statvfs(dos.drives.root(drive).c_str(), &vfs);
    // 32 KB clusters of 512-byte sectors; DOS's counts stop at 65535 clusters (2 GB).
    constexpr uint64_t kCluster = 32768;
    // Limits the count to 16 bits: 1 GB gives 32768 clusters, while 100 GB gives 65535. A plain
    // cast would wrap and could show a large disk as nearly full.
    auto clusters = [](uint64_t bytes) { return uint16_t(std::min<uint64_t>(bytes / kCluster, 0xFFFF)); };
    // This is 64 sectors per cluster. Programs multiply AX, BX and CX to get the free bytes, so
    // the three must agree with kCluster.
    cpu.ax = kCluster / 512;
    cpu.bx = clusters(uint64_t(vfs.f_bavail) * vfs.f_frsize);
    cpu.cx = 512;
    cpu.dx = clusters(uint64_t(vfs.f_blocks) * vfs.f_frsize);
}

// Gives "\WORK\MAIN", or "\" for the root, with no trailing backslash otherwise. chdir_fn stores
// this form and rmdir_fn compares against it, so the two must go on using the same one.
std::string directory_text(const DosPath& p) {
    std::string s;
    for (const auto& n : p.names) s += "\\" + n;
    return s.empty() ? "\\" : s;
}

void mkdir_fn(Dos& dos, Cpu& cpu) {  // 39h
    DosPath path = dos.parse(dos.read_path(cpu.ds, cpu.dx));
    if (path.names.empty()) throw DosError{error::access_denied};
    // The first backslash is not counted, hence the - 1. Refusing longer paths here keeps programs
    // from making directories that chdir_fn would not enter.
    if (directory_text(path).size() - 1 > kMaxDirectoryPath) throw DosError{error::path_not_found};
    disk_check(dos, path.drive, true);
    HostLocation loc = dos.drives.locate(path);
    if (loc.entry || write_protected(dos, loc.parent_host)) throw DosError{error::access_denied};
    std::string host = (loc.parent_host == "/" ? "/" : loc.parent_host + "/") + path.names.back();
    if (::mkdir(host.c_str(), 0777) != 0) throw DosError{error::access_denied};
    dos.drives.changed(loc.parent_host);
    succeed(cpu);
}

void rmdir_fn(Dos& dos, Cpu& cpu) {  // 3Ah
    DosPath path = dos.parse(dos.read_path(cpu.ds, cpu.dx));
    if (path.names.empty()) throw DosError{error::access_denied};
    disk_check(dos, path.drive, true);
    HostLocation loc = dos.drives.locate(path);
    if (!loc.entry || !loc.entry->directory) throw DosError{error::path_not_found};
    std::string cwd = dos.cwd(path.drive), dir = directory_text(path);
    // Refuses the drive's current directory and any directory above it. The added backslash keeps
    // whole names apart: with \WORK\MAIN current, \WORK is refused, but \WOR is not.
    if (cwd == dir || cwd.compare(0, dir.size() + 1, dir + "\\") == 0) throw DosError{error::current_directory};
    if (write_protected(dos, loc.host_path())) throw DosError{error::access_denied};
    // The host removes only empty directories, and entries that DOS does not show count too, so a
    // directory that looks empty can still give access denied.
    if (::rmdir(loc.host_path().c_str()) != 0) throw DosError{error::access_denied};
    dos.drives.changed(loc.parent_host);
    succeed(cpu);
}

void chdir_fn(Dos& dos, Cpu& cpu) {  // 3Bh
    DosPath path = dos.parse(dos.read_path(cpu.ds, cpu.dx));
    disk_check(dos, path.drive, false);
    HostLocation loc = dos.drives.locate(path);
    // The root has no entry of its own, so it needs this exception, or changing to "\" would fail.
    if (!loc.is_root() && (!loc.entry || !loc.entry->directory)) throw DosError{error::path_not_found};
    std::string dir = directory_text(path);
    if (dir.size() - 1 > kMaxDirectoryPath) throw DosError{error::path_not_found};
    // Sets the directory of the drive named in the path, which need not be the current drive; the
    // host process's own working directory is not changed.
    dos.set_cwd(path.drive, dir);
    succeed(cpu);
}

void getcwd_fn(Dos& dos, Cpu& cpu) {  // 47h
    char drive = drive_of(dos, cpu.dl());
    if (cpu.dl() > 26 || !dos.drives.mapped(drive)) throw DosError{error::invalid_drive};
    // DOS returns the directory without drive or first backslash, so the root comes out as an
    // empty string. This relies on the stored directory starting with a backslash.
    std::string dir = dos.cwd(drive).substr(1);
    dos.m.memory().write_string(linear(cpu.ds, cpu.si), dir);
    cpu.ax = kGetCwdSuccess;
    succeed(cpu);
}

}  // namespace

// Sets up the three standard devices and the kernel's PSP, from whose table a first program can
// inherit handles 0 to 4. The reference counts must match the `standard` array: CON has 3 for
// handles 0, 1 and 2, while AUX and PRN have 1 each.
void files_init(Dos& dos) {
    using Kind = OpenFile::Kind;
    dos.sft.assign(3, OpenFile{});
    dos.sft[kSftAux].kind = Kind::aux;
    dos.sft[kSftCon].kind = Kind::con;
    dos.sft[kSftPrn].kind = Kind::prn;
    for (auto& f : dos.sft) f.mode = 2;
    dos.sft[kSftAux].refs = 1;
    dos.sft[kSftCon].refs = 3;
    dos.sft[kSftPrn].refs = 1;

    Psp& p = Psp::at(dos.m.memory(), kKernelPspSegment);
    std::memset(&p, 0, sizeof p);
    p.int20[0] = 0xCD;
    p.int20[1] = 0x20;
    p.memory_top = kMemoryTop;
    // The kernel's PSP is its own parent, which ends the chain of parents.
    p.parent = kKernelPspSegment;
    // Must follow the memset to zero, because a zero byte in this table would mean system file 0,
    // which is AUX, and not a free handle.
    std::memset(p.jft, Psp::kUnusedHandle, sizeof p.jft);
    const uint8_t standard[] = {kSftCon, kSftCon, kSftCon, kSftAux, kSftPrn};
    std::memcpy(p.jft, standard, sizeof standard);
    p.jft_size = kJftSize;
    // A far pointer stored as one doubleword, with the segment in the high half and the offset in
    // the low half.
    p.jft_pointer = (uint32_t(kKernelPspSegment) << 16) | offsetof(Psp, jft);
    p.previous_psp = 0xFFFFFFFF;
    p.dos_call[0] = 0xCD;
    p.dos_call[1] = 0x21;
    p.dos_call[2] = 0xCB;
    p.terminate = program_return_address().as_dword();
}

// Files opened with bit 7 of the mode set stay with the parent, and the child finds those handles
// free. Inherited ones share the parent's entry and file pointer, and the added reference keeps
// the file open when the child closes its copy. The child's table is overwritten without releasing
// anything, so it must not hold live handles yet.
void inherit_handles(Dos& dos, uint16_t parent, uint16_t child) {
    const uint8_t* from = jft(dos, parent);
    uint8_t* to = jft(dos, child);
    for (size_t h = 0; h < kJftSize; ++h) {
        uint8_t sft = from[h];
        bool inherit = sft < dos.sft.size() && dos.sft[sft].refs && !(dos.sft[sft].mode & 0x80);
        to[h] = inherit ? sft : Psp::kUnusedHandle;
        if (inherit) ++dos.sft[sft].refs;
    }
}

// Gives back one reference per used handle, so files the parent also holds stay open. The table is
// left all free, and a second call finds nothing to release.
void close_process_handles(Dos& dos, uint16_t psp) {
    uint8_t* table = jft(dos, psp);
    for (size_t h = 0; h < kJftSize; ++h) {
        if (table[h] != Psp::kUnusedHandle) release(dos, table[h]);
        table[h] = Psp::kUnusedHandle;
    }
}

bool write_protected(const Dos& dos, const std::string& host_path) {
    const std::vector<std::string>& dirs = dos.m.config().protected_dirs;
    if (dirs.empty()) return false;
    std::error_code ec;
    // Resolves symbolic links, so that a link into a protected directory is caught too. Unlike
    // canonical, weakly_canonical also accepts a path whose last part does not exist yet.
    const std::string path = std::filesystem::weakly_canonical(host_path, ec).string();
    for (const std::string& d : dirs) {
        std::string dir = std::filesystem::weakly_canonical(d, ec).string();
        if (dir.empty()) continue;
        if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        // The character after the prefix must be a slash, so that protecting /srv/a covers
        // /srv/a/x but not /srv/ab. The root already ends in its slash and is treated apart:
        // protecting "/" covers every absolute path.
        if (path == dir || (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
                            (dir == "/" || path[dir.size()] == '/')))
            return true;
    }
    return false;
}

// A file that cannot be examined, such as a dangling link, gets no attributes at all instead of an
// error.
uint8_t host_attributes(const std::string& host_path, const std::string& host_name) {
    struct stat st;
    if (::stat(host_path.c_str(), &st) != 0) return 0;
    return host_attributes(st, host_name);
}

// Hidden comes from the host's leading dot, and archive is reported for whatever is not a
// directory. The protected directories are not considered here; attributes_fn adds them.
uint8_t host_attributes(const struct stat& st, const std::string& host_name) {
    uint8_t attr = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attr |= kAttrReadOnly;
    if (!host_name.empty() && host_name[0] == '.') attr |= kAttrHidden;
    return attr;
}

// Packs hours, minutes and two-second units, so odd seconds are lost: 12:30:31 gives 63CFh, which
// reads back as 12:30:30. Years before 1980 give midnight, to go with the earliest date from
// dos_date.
uint16_t dos_time(const std::tm& when) {
    if (when.tm_year < 80) return 0;
    return uint16_t((when.tm_hour << 11) | (when.tm_min << 5) | (when.tm_sec / 2));
}

uint16_t dos_date(const std::tm& when) {
    if (when.tm_year < 80) return (1 << 5) | 1;  // DOS's dates begin on 1 January 1980
    // The year has 7 bits and ends at 2107. Without this limit 2108 would be 128 << 9, which does
    // not fit 16 bits and would come back as 1980.
    if (when.tm_year > 80 + 127) return uint16_t((127 << 9) | (12 << 5) | 31);
    return uint16_t(((when.tm_year - 80) << 9) | ((when.tm_mon + 1) << 5) | when.tm_mday);
}

// DOS stamps are local time without a zone, so the host's time zone applies here, as it does in
// the mktime call of file_time_fn that goes the other way.
uint16_t dos_time(int64_t seconds) {
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return dos_time(tm);
}

uint16_t dos_date(int64_t seconds) {
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return dos_date(tm);
}

// The index is the function number. Most of these handlers end in succeed, but 0Eh, 19h, 1Ah, 2Fh
// and 36h do not call it and answer through their result registers alone.
void add_file_functions(FunctionTable& t) {
    t[0x0E] = select_drive_fn;
    t[0x19] = current_drive_fn;
    t[0x1A] = set_dta_fn;
    t[0x2F] = get_dta_fn;
    t[0x36] = free_space_fn;
    t[0x39] = mkdir_fn;
    t[0x3A] = rmdir_fn;
    t[0x3B] = chdir_fn;
    t[0x3C] = create_fn;
    t[0x3D] = open_fn;
    t[0x3E] = close_fn;
    t[0x3F] = read_fn;
    t[0x40] = write_fn;
    t[0x41] = delete_fn;
    t[0x42] = seek_fn;
    t[0x43] = attributes_fn;
    t[0x44] = ioctl_fn;
    t[0x45] = dup_fn;
    t[0x46] = dup2_fn;
    t[0x47] = getcwd_fn;
    t[0x56] = rename_fn;
    t[0x57] = file_time_fn;
    t[0x5B] = create_new_fn;
}

}  // namespace pc::dos
