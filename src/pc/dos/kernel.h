// The DOS kernel's C++ side, shared by the files of pc/dos: the device that holds what DOS keeps
// beside memory (the program registry, the open files, the drives, injected faults), accessors for
// the kernel data in memory (structures.h), and the services the int 21h functions are built from.
//
// Each file of pc/dos adds its int 21h functions to the dispatcher's table (kernel.cpp) through its
// add_*_functions routine.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/drives.h"
#include "pc/dos/errors.h"
#include "pc/dos/structures.h"
#include "pc/interrupts.h"
#include "pc/machine.h"

namespace pc::dos {

// Int 16h functions, by AH.
constexpr uint8_t kKeyboardRead = 0x00, kKeyboardStatus = 0x01;

// Unwinds from the end of a program (4Ch, 31h, 00h, int 20h, int 27h, an abort) to the
// load-and-execute that started it. Caught only in process.cpp.
// How a program ended, as function 4Dh reports it in AH.
enum class EndType : uint8_t { normal = 0, ctrl_c = 1, critical_error = 2, resident = 3 };

struct ProgramEnd {
    uint16_t psp;
    uint8_t code;
    EndType how;
    uint16_t keep_paragraphs;  // resident: the paragraphs of the PSP's block to keep
};

// An entry of the system file table. Handles in a PSP's job file table are indexes into it.
struct OpenFile {
    enum class Kind : uint8_t { file, con, aux, prn, nul };
    Kind kind = Kind::file;
    int refs = 0;          // job file table entries that use it; 0: the entry is free
    int fd = -1;           // host file (Kind::file)
    uint8_t mode = 0;      // open mode byte (access in bits 0-2)
    char drive = 'C';
    std::string host_path;
    bool written = false;
    bool can_read() const { return (mode & 7) != 1; }
    bool can_write() const { return (mode & 7) != 0; }
};

class Dos : public Device {
public:
    explicit Dos(Machine& machine) : m(machine) {}
    // A machine switched off (a run cut short, a test's machine going out of scope) gives back the
    // host files its programs left open.
    ~Dos() override;
    Machine& m;

    // --- kernel data in memory
    uint8_t byte(uint16_t off) const { return m.memory().read8(kDataSegment, off); }
    void set_byte(uint16_t off, uint8_t v) { m.memory().write8(kDataSegment, off, v); }
    uint16_t word(uint16_t off) const { return m.memory().read16(kDataSegment, off); }
    void set_word(uint16_t off, uint16_t v) { m.memory().write16(kDataSegment, off, v); }

    uint16_t current_psp() const { return word(data::current_psp); }
    void set_current_psp(uint16_t psp) { set_word(data::current_psp, psp); }
    FarAddress dta() const { return m.memory().read_far(linear(kDataSegment, data::dta)); }
    void set_dta(FarAddress a) { m.memory().write_far(linear(kDataSegment, data::dta), a); }
    char current_drive() const { return char('A' + byte(data::current_drive)); }
    void set_current_drive(char letter) { set_byte(data::current_drive, uint8_t(letter - 'A')); }
    // The current directory of a drive, "\" or "\DIR\SUB", kept in the drive's CDS entry.
    std::string cwd(char letter) const;
    void set_cwd(char letter, const std::string& dir);
    uint8_t major() const { return m.config().dos_major; }

    // --- paths: parse relative to the current drive and directory
    DosPath parse(const std::string& text, bool wildcards = false) const;
    HostLocation locate(const std::string& text, bool wildcards = false);
    std::string read_path(uint16_t seg, uint16_t off) const;  // ASCIIZ path name of at most 127 bytes

    // --- program registry and resident programs
    struct Program {
        std::string name;  // upper case "NAME.EXT"
        ProgramEntry entry;
        uint16_t image_paragraphs;
    };
    std::vector<Program> programs;
    const Program* find_program(const std::string& path) const;
    struct Kept {
        std::string name;
        uint16_t psp;
    };
    std::vector<Kept> kept;

    // --- files
    std::vector<OpenFile> sft;
    std::string console_pending;  // the rest of a line read from the console for handle 0
    int pending_scan = -1;        // the scan code of an extended key whose 00h was read
    std::vector<std::string> search_dirs;
    Drives drives;

    // --- device faults
    std::vector<FaultSpec> faults;

    // --- the clock: the configuration's boot time, carried on by virtual time from `booted_at`
    uint64_t booted_at = 0;
    struct Clock {
        std::tm when{};  // the PC's date and time of day (tm_wday is the day of the week)
        uint8_t hundredths = 0;
    };
    Clock clock() const;
};

Dos& dos_of(Machine& m);
FarAddress cpm_call_address();        // the far call at PSP:05h
FarAddress program_return_address();  // int 22h of a program DOS started

using Function = void (*)(Dos&, Cpu&);
using FunctionTable = std::array<Function, 256>;

void add_console_functions(FunctionTable& t);   // console.cpp
void add_memory_functions(FunctionTable& t);    // arena.cpp
void add_process_functions(FunctionTable& t);   // process.cpp
void add_file_functions(FunctionTable& t);      // files.cpp
void add_find_functions(FunctionTable& t);      // find.cpp

// Sets the result of a function: carry clear, or carry set with the code in AX (and kept for 59h).
void succeed(Cpu& cpu);
void fail(Dos& dos, Cpu& cpu, uint16_t code);

// --- the memory arena (arena.cpp)
void arena_init(Dos& dos);
// Allocates `paragraphs` for `owner`; 0 when no block is large enough, with the largest in *largest.
uint16_t mem_allocate(Dos& dos, uint16_t paragraphs, uint16_t owner, uint16_t* largest);
// Resizes the block at `segment` (the paragraph after its MCB). Returns true when done; otherwise
// false with the most the block can hold in *most (it is then made that large, as DOS does).
// Throws DosError 7 or 9.
bool mem_resize(Dos& dos, uint16_t segment, uint16_t paragraphs, uint16_t* most);
void mem_free(Dos& dos, uint16_t segment);  // throws DosError 7 or 9
void mem_free_owned(Dos& dos, uint16_t owner);
uint16_t mem_largest(Dos& dos);
void mem_set_name(Dos& dos, uint16_t segment, const std::string& program);

// --- the master environment (environment.cpp)
// Builds DOS's environment block from the configuration and returns its segment.
uint16_t build_master_environment(Dos& dos);

// --- programs (process.cpp)
// Loads and runs the program `path` with the parameter block at `block` (4Bh/00h layout), as a
// child of the current PSP. Returns when it has ended. Throws DosError 2 or 8 when it cannot start.
void exec(Dos& dos, const std::string& path, FarAddress block);
// Ends the current program; does not return.
[[noreturn]] void terminate(Dos& dos, uint8_t code, EndType how, uint16_t keep_paragraphs = 0);

// --- files (files.cpp)
void files_init(Dos& dos);
// The child's job file table from the parent's, as DOS inherits handles.
void inherit_handles(Dos& dos, uint16_t parent, uint16_t child);
void close_process_handles(Dos& dos, uint16_t psp);
// DOS's attributes of a host file or directory: read-only without write permission bits, hidden for a
// name that begins with a dot, archive for every file.
// Whether the host file or directory at `host_path` lies in one of the machine's protected
// directories (MachineConfig::protected_dirs), at any depth.
bool write_protected(const Dos& dos, const std::string& host_path);
uint8_t host_attributes(const std::string& host_path, const std::string& host_name);
uint8_t host_attributes(const struct stat& st, const std::string& host_name);  // from its stat
// The local date and time of a host file in DOS form.
uint16_t dos_time(int64_t seconds);
uint16_t dos_date(int64_t seconds);
// A date and time of the PC's calendar in DOS form: dates before 1980 are 1 January 1980, dates after
// 2107 its last day.
uint16_t dos_time(const std::tm& when);
uint16_t dos_date(const std::tm& when);

// --- console (console.cpp)
void con_write(Dos& dos, uint8_t c);
void con_write(Dos& dos, const std::string& text);
// Reads one key from the console: InDOS stays set, int 28h runs while nothing waits.
uint8_t con_read(Dos& dos);
// Checks for Ctrl-C / Ctrl-Break waiting at the keyboard; when there is one, echoes ^C, raises
// int 23h and either ends the program (the handler set carry) or returns true (continue the call).
bool break_check(Dos& dos, const Cpu& caller);
// Reads one line with DOS's editing into `max` - 1 characters; the CR is echoed, not stored.
std::string con_read_line(Dos& dos, unsigned max, const Cpu& caller);

// --- device faults and int 24h (critical.cpp)
enum class Area : uint8_t { dos = 0, fat = 1, directory = 2, data = 3 };
// Called before DOS touches drive `drive` (an access that writes when `write`). While an injected
// fault holds, raises int 24h and honours the answer: returns true to go on, false when the handler
// chose ignore (the caller counts the operation as done); throws DosError 53h on fail, ends the
// program on abort.
bool disk_access(Dos& dos, char drive, bool write, Area area);
// The same for an access that has no result to pretend (opening, finding, creating, deleting): an
// ignore answer makes the call fail with DOS's error for the device (13h write-protected, 15h not
// ready).
void disk_check(Dos& dos, char drive, bool write);
// The same for output to the printer; `no_printer` when no printer file is configured.
bool printer_access(Dos& dos);
bool printer_ready(Dos& dos);

}  // namespace pc::dos
