// DOS start-up and the int 21h dispatcher, with the small services that belong to no other file:
// vectors, version, InDOS, the break flag, date and time, and DOS's own interrupt routines
// (20h, 22h-29h, 2Fh and the Ctrl-Break hook on 1Bh).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/bda.h"
#include "pc/dos/kernel.h"

namespace pc::dos {

// The vector and its strings free themselves, but host descriptors do not, so they are closed
// here. Entries still at the default fd of -1 are skipped.
Dos::~Dos() {
    for (OpenFile& f : sft)
        if (f.kind == OpenFile::Kind::file && f.fd >= 0) ::close(f.fd);
}

namespace {

// DOS's routines, at offsets kCodeBase + n of the DOS segment.
enum RoutineSlot : uint16_t {
    // The order fixes each routine's address: kInt22 is 2 and so sits at kCodeBase + 20h.
    kInt20 = 0, kInt21, kInt22, kInt23, kInt24, kInt25, kInt26, kInt27, kInt28, kInt29, kInt2F, kInt1B, kCpmCall,
};
// Both the registration of a routine and the vector that points to it take their address from
// here, so the two agree. Slots are 16 bytes apart.
constexpr FarAddress slot(RoutineSlot s) { return {kDataSegment, uint16_t(kCodeBase + s * 0x10)}; }

constexpr uint8_t kDosGetVersion = 0x30;
constexpr uint8_t kDosExit = 0x4C;
constexpr uint8_t kVideoTeletype = 0x0E;  // int 10h AH
constexpr uint8_t kTeletypeColour = 0x07;  // BL for graphics modes; page 0 in BH
constexpr uint16_t kAbsoluteDiskError = 0x0808;  // int 25h/26h AX: AL 08h is "sector not found"
constexpr int64_t kSecondsPerDay = 86'400;
constexpr uint64_t kNanosPerHundredth = kNanosPerSecond / 100;

// The buffer holds seven digits and the terminator; snprintf cuts anything longer.
std::string hex(unsigned v, int digits) {
    char b[8];
    std::snprintf(b, sizeof b, "%0*X", digits, v);
    return b;
}

// Holds the InDOS byte raised while an int 21h function runs, also when a program's end or a
// pop-up's exit unwinds through it.
struct InDosGuard {
    Dos& dos;
    // A count rather than a flag: an int 21h made while another is running raises it to 2, and the
    // inner guard brings it back to 1, so DOS still shows as busy.
    explicit InDosGuard(Dos& d) : dos(d) { dos.set_byte(data::indos, uint8_t(dos.byte(data::indos) + 1)); }
    ~InDosGuard() {
        uint8_t v = dos.byte(data::indos);
        // The byte lies in memory that programs can write. If one has zeroed it, it stays 0
        // instead of wrapping to 255.
        if (v) dos.set_byte(data::indos, uint8_t(v - 1));
    }
};

void set_vector_fn(Dos& dos, Cpu& cpu) {  // 25h
    dos.m.set_vector(cpu.al(), {cpu.ds, cpu.dx});
}

void get_vector_fn(Dos& dos, Cpu& cpu) {  // 35h
    FarAddress v = dos.m.vector(cpu.al());
    cpu.es = v.segment;
    cpu.bx = v.offset;
}

void version_fn(Dos& dos, Cpu& cpu) {  // 30h
    cpu.set_al(dos.major());
    cpu.set_ah(dos.m.config().dos_minor);
    cpu.bx = 0;
    cpu.cx = 0;
}

void break_flag_fn(Dos& dos, Cpu& cpu) {  // 33h
    switch (cpu.al()) {
    case 0x00: cpu.set_dl(dos.byte(data::break_flag)); break;
    case 0x01: dos.set_byte(data::break_flag, cpu.dl() ? 1 : 0); break;
    case 0x05: cpu.set_dl(3); break;  // boot drive C:
    case 0x06:
        // Major in BL, minor in BH: version 3.30 gives 1E03h.
        cpu.bx = uint16_t(dos.major() | (dos.m.config().dos_minor << 8));
        cpu.dx = 0;
        break;
    default: cpu.set_al(0xFF); break;
    }
}

void indos_fn(Dos&, Cpu& cpu) {  // 34h
    // Hands out the address, not the value, so a program can keep polling the byte that InDosGuard
    // raises and lowers.
    cpu.es = kDataSegment;
    cpu.bx = data::indos;
}

void date_fn(Dos& dos, Cpu& cpu) {  // 2Ah
    // tm_wday already counts from Sunday as 0, as DOS does. The year and month need shifting:
    // tm_year 95 and tm_mon 0 become 1995 and 1.
    const std::tm now = dos.clock().when;
    cpu.set_al(uint8_t(now.tm_wday));
    cpu.cx = uint16_t(now.tm_year + 1900);
    cpu.set_dh(uint8_t(now.tm_mon + 1));
    cpu.set_dl(uint8_t(now.tm_mday));
}

void time_fn(Dos& dos, Cpu& cpu) {  // 2Ch
    // All fields come from one reading, so the hundredths belong to the second reported with them.
    const Dos::Clock now = dos.clock();
    cpu.set_ch(uint8_t(now.when.tm_hour));
    cpu.set_cl(uint8_t(now.when.tm_min));
    cpu.set_dh(uint8_t(now.when.tm_sec));
    cpu.set_dl(now.hundredths);
}

void disk_reset_fn(Dos&, Cpu&) {}  // 0Dh: nothing is buffered

void set_verify_fn(Dos& dos, Cpu& cpu) { dos.set_byte(data::verify_flag, cpu.al() ? 1 : 0); }  // 2Eh
void get_verify_fn(Dos& dos, Cpu& cpu) { cpu.set_al(dos.byte(data::verify_flag)); }           // 54h

void extended_error_fn(Dos& dos, Cpu& cpu) {  // 59h
    // The code that fail() stored last. succeed() does not clear it, so a successful call in
    // between leaves it readable.
    uint16_t code = dos.word(data::last_error);
    cpu.ax = code;
    cpu.set_bh(code == error::file_not_found || code == error::path_not_found ? 8 : 1);  // class
    cpu.set_bl(code == error::not_ready || code == error::write_protected ? 4 : 1);      // action
    cpu.set_ch(code == error::not_ready || code == error::write_protected ? 2 : 1);      // locus
}

const FunctionTable& function_table() {
    // Built once, at the first call. Numbers that nobody fills stay null, which int21 tests for; a
    // module that assigned a number set above would replace it, since the modules are added last.
    static const FunctionTable table = [] {
        FunctionTable t{};
        t[0x0D] = disk_reset_fn;
        t[0x25] = set_vector_fn;
        t[0x2A] = date_fn;
        t[0x2C] = time_fn;
        t[0x2E] = set_verify_fn;
        t[kDosGetVersion] = version_fn;
        t[0x33] = break_flag_fn;
        t[0x34] = indos_fn;
        t[0x35] = get_vector_fn;
        t[0x54] = get_verify_fn;
        t[0x59] = extended_error_fn;
        add_console_functions(t);
        add_memory_functions(t);
        add_process_functions(t);
        add_file_functions(t);
        add_find_functions(t);
        return t;
    }();
    return table;
}

// Functions that never look for Ctrl-C, even with BREAK ON.
bool break_insensitive(uint8_t fn) {
    return fn <= 0x0C || fn == 0x00 || fn == 0x31 || fn == 0x33 || fn == kDosExit || fn == 0x50 || fn == 0x51 ||
           fn == 0x62 || fn == 0x59;
}

// Serves both the interrupt and the CP/M call entry. A DosError from a function becomes carry and
// AX here, while a ProgramEnd is not caught and passes on to process.cpp, with the guard lowering
// InDOS on the way.
void int21(Machine& m, Cpu& cpu) {
    Dos& dos = dos_of(m);
    m.sti();  // DOS runs with interrupts enabled
    InDosGuard guard(dos);
    uint8_t fn = cpu.ah();
    Function f = function_table()[fn];
    if (!f) m.fault("int 21h with AX=" + hex(cpu.ax, 4) + "h: function " + hex(fn, 2) + "h is not provided");
    // Done before the function starts, so a program ended by Ctrl-C leaves the requested operation
    // undone.
    if (dos.byte(data::break_flag) && !break_insensitive(fn)) break_check(dos, cpu);
    try {
        f(dos, cpu);
    } catch (const DosError& e) {
        fail(dos, cpu, e.code);
    }
}

void write_device(Memory& mem, uint16_t off, uint16_t next, uint16_t attribute, const char* name) {
    auto& d = *reinterpret_cast<DeviceHeader*>(mem.data(linear(kDataSegment, off)));
    // The link is a far pointer with the segment in the high word; FFFF:FFFF ends the chain.
    d.next = next == 0xFFFF ? 0xFFFFFFFFu : (uint32_t(kDataSegment) << 16) | next;
    d.attribute = attribute;
    d.strategy = 0;
    d.interrupt = 0;
    // Names are padded with spaces to the full field and carry no terminating zero, so the padding
    // has to come before the copy.
    std::memset(d.name, ' ', sizeof d.name);
    std::memcpy(d.name, name, std::min<size_t>(std::strlen(name), sizeof d.name));
}

void install_routines(Machine& m) {
    auto add = [&](RoutineSlot s, const char* name, Routine r) { m.add_routine(slot(s), name, std::move(r)); };
    add(kInt21, "DOS int 21h", int21);
    add(kCpmCall, "DOS CP/M call", int21);
    add(kInt20, "DOS int 20h", [](Machine& mm, Cpu&) { terminate(dos_of(mm), 0, EndType::normal); });
    add(kInt27, "DOS int 27h", [](Machine& mm, Cpu& cpu) {
        // DX counts bytes from the PSP, rounded up to whole paragraphs: 0101h bytes keep 17, and
        // FFFFh keep 4096.
        terminate(dos_of(mm), 0, EndType::resident, uint16_t((uint32_t(cpu.dx) + 15) / 16));
    });
    add(kInt22, "DOS program return", [](Machine& mm, Cpu&) {
        mm.fault("int 22h called: the terminate address is where DOS returns to a parent, not a service");
    });
    // Returning with carry set tells DOS to end the program, as DOS's default does.
    add(kInt23, "DOS int 23h", [](Machine&, Cpu& cpu) { cpu.set_carry(true); });
    // With nobody to ask, the default answers fail where DOS knows it (3.0 and later) and abort before.
    add(kInt24, "DOS int 24h", [](Machine& mm, Cpu& cpu) { cpu.set_al(mm.config().dos_major >= 3 ? 3 : 2); });
    // A mapped host directory has no sectors to read or write.
    auto absolute = [](Machine&, Cpu& cpu) {
        cpu.ax = kAbsoluteDiskError;
        cpu.set_carry(true);
    };
    add(kInt25, "DOS int 25h", absolute);
    add(kInt26, "DOS int 26h", absolute);
    add(kInt28, "DOS int 28h", [](Machine&, Cpu&) {});
    add(kInt29, "DOS int 29h", [](Machine& mm, Cpu& cpu) {
        // A fresh register set keeps the video call from changing the caller's registers.
        Cpu v;
        v.set_ah(kVideoTeletype);
        v.set_al(cpu.al());
        v.set_bl(kTeletypeColour);
        mm.interrupt(kIntVideo, v);
    });
    add(kInt2F, "DOS int 2Fh", [](Machine&, Cpu&) {});
    // Only leaves a mark: the hook itself neither raises int 23h nor ends the program.
    add(kInt1B, "DOS Ctrl-Break", [](Machine& mm, Cpu&) { dos_of(mm).set_byte(data::break_pending, 1); });

    // kCpmCall has no vector, because programs reach it by a far call through their PSP.
    const std::pair<uint8_t, RoutineSlot> vectors[] = {
        {0x20, kInt20}, {0x21, kInt21}, {0x22, kInt22}, {0x23, kInt23}, {0x24, kInt24}, {0x25, kInt25},
        {0x26, kInt26}, {0x27, kInt27}, {0x28, kInt28}, {0x29, kInt29}, {0x2F, kInt2F}, {0x1B, kInt1B},
    };
    for (auto [v, s] : vectors) m.set_vector(v, slot(s));
}

}  // namespace

Dos& dos_of(Machine& m) { return m.get<Dos>(); }

void succeed(Cpu& cpu) { cpu.set_carry(false); }

void fail(Dos& dos, Cpu& cpu, uint16_t code) {
    cpu.ax = code;
    cpu.set_carry(true);
    dos.set_word(data::last_error, code);
}

// The entry holds "C:\DIR", and the drive and colon are cut off. An entry of two characters or
// fewer, such as a zeroed one, reads as the root. The letter must be an upper case A to Z, since
// it indexes the CDS array.
std::string Dos::cwd(char letter) const {
    std::string s = m.memory().read_string(linear(kDataSegment, uint16_t(data::cds + (letter - 'A') * kCdsSize)), kCdsSize);
    return s.size() > 2 ? s.substr(2) : "\\";
}

void Dos::set_cwd(char letter, const std::string& dir) {
    std::string s = std::string(1, letter) + ":" + dir;
    // Cut to one byte less than the entry, which leaves room for the terminating zero before the
    // next drive's entry.
    if (s.size() >= kCdsSize) s.resize(kCdsSize - 1);
    m.memory().write_string(linear(kDataSegment, uint16_t(data::cds + (letter - 'A') * kCdsSize)), s);
}

Dos::Clock Dos::clock() const {
    // Counts virtual time, not the host's clock. After 2.57 virtual seconds the result is the boot
    // time plus 2 seconds, with 57 hundredths.
    const uint64_t elapsed = m.now() - booted_at;
    const std::time_t seconds = std::time_t(m.config().boot_time + int64_t(elapsed / kNanosPerSecond));
    Clock c;
    gmtime_r(&seconds, &c.when);  // the PC's calendar has no time zone: no conversion
    c.hundredths = uint8_t(elapsed % kNanosPerSecond / kNanosPerHundredth);
    return c;
}

DosPath Dos::parse(const std::string& text, bool wildcards) const {
    // The directory is passed as a callback because the text may name a drive other than the
    // current one, as "D:FILE" does.
    return drives.parse(text, current_drive(), [this](char d) { return cwd(d); }, wildcards);
}

HostLocation Dos::locate(const std::string& text, bool wildcards) { return drives.locate(parse(text, wildcards)); }

std::string Dos::read_path(uint16_t seg, uint16_t off) const {
    // Reads one byte more than is allowed, so that a name of 127 characters passes and a longer
    // one shows up as 128 and is refused.
    std::string s = m.memory().read_string(linear(seg, off), 128);
    if (s.size() > 127) throw DosError{error::path_not_found};
    if (s.empty()) throw DosError{error::path_not_found};
    return s;
}

void install(Machine& m) {
    Dos& dos = m.install<Dos>(m);
    Memory& mem = m.memory();
    // Has to come first: it wipes everything from the DOS segment up to the first MCB, including
    // the device headers, directories and flags that the steps below write.
    for (uint32_t a = linear(kDataSegment, 0); a < linear(kFirstMcb, 0); ++a) mem.write8(a, 0);

    write_device(mem, data::nul_device, data::con_device, 0x8004, "NUL");
    write_device(mem, data::con_device, data::aux_device, 0x8013, "CON");
    write_device(mem, data::aux_device, data::prn_device, 0x8000, "AUX");
    write_device(mem, data::prn_device, data::clock_device, 0xA0C0, "PRN");
    write_device(mem, data::clock_device, data::disk_device, 0x8008, "CLOCK$");
    write_device(mem, data::disk_device, 0xFFFF, 0x0842, "\x1A");

    auto [drive, dir] = dos.drives.configure(m.config());
    // Each mapped drive starts at its root. The configured directory is set afterwards, or this
    // loop would overwrite it.
    for (char d = 'A'; d <= 'Z'; ++d)
        if (dos.drives.mapped(d)) dos.set_cwd(d, "\\");
    dos.set_cwd(drive, dir);
    dos.set_current_drive(drive);
    dos.faults = m.config().faults;
    // The clock starts at the configured time of day, as DOS sets it at boot: the BIOS counts the
    // day's ticks from there.
    dos.booted_at = m.now();
    // The second modulo handles boot times before 1970, where the remainder is negative: -1
    // becomes 86399, the last second of the day.
    const int64_t second_of_day = (m.config().boot_time % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
    // Multiplies before dividing, in 64 bits, to keep the fraction: noon, second 43200, gives half
    // of a day's ticks.
    BiosData::at(mem).timer_ticks = uint32_t(second_of_day * bda::kTicksPerDay / kSecondsPerDay);

    arena_init(dos);
    files_init(dos);  // the kernel PSP with the standard handles
    Psp& kernel = Psp::at(mem, kKernelPspSegment);
    kernel.environment = build_master_environment(dos);
    dos.set_current_psp(kKernelPspSegment);
    // Offset 80h of the PSP is where DOS places a program's default DTA.
    dos.set_dta({kKernelPspSegment, 0x80});

    install_routines(m);
}

// Names are kept in upper case, which find_program relies on. Registering a name again replaces
// its entry and size in place, so the list holds no duplicates.
void register_program(Machine& m, const std::string& name, ProgramEntry entry, uint16_t image_paragraphs) {
    Dos& dos = dos_of(m);
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (auto& p : dos.programs)
        if (p.name == upper) {
            p.entry = std::move(entry);
            p.image_paragraphs = image_paragraphs;
            return;
        }
    dos.programs.push_back({upper, std::move(entry), image_paragraphs});
}

// Matches the file name alone: "C:\BIN\edit.com" and "A:EDIT.COM" both find "EDIT.COM". No
// extension is supplied. The pointer leads into the programs vector, so a later register_program
// that adds a name can invalidate it.
const Dos::Program* Dos::find_program(const std::string& path) const {
    size_t cut = path.find_last_of("\\/:");
    std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
    for (char& c : base) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& p : programs)
        if (p.name == base) return &p;
    return nullptr;
}

FarAddress cpm_call_address() { return slot(kCpmCall); }
// Meant as an address to return to; actually running the routine there raises a fault.
FarAddress program_return_address() { return slot(kInt22); }

}  // namespace pc::dos
