// Injected device faults and the critical-error interrupt (int 24h).
//
// Before DOS touches a drive or the printer it looks for a fault that holds for it; while one does,
// it raises int 24h with DOS's registers (AH flags, AL drive, DI error code, BP:SI the device header),
// with the critical-error flag and InDOS set, and does what the answer says: ignore, retry, abort or
// (DOS 3 and later) fail. A fault with a count fails that many accesses and then clears.
#include "pc/dos/kernel.h"

namespace pc {
namespace dos {

namespace {

[[maybe_unused]] constexpr uint8_t kAnswerIgnore = 0, kAnswerRetry = 1, kAnswerAbort = 2, kAnswerFail = 3;
constexpr uint8_t kWriting = 0x01, kAllowFail = 0x08, kAllowRetry = 0x10, kAllowIgnore = 0x20;
constexpr uint8_t kCharacterDevice = 0x80;
constexpr uint16_t kWriteProtect = 0x00, kNotReady = 0x02, kOutOfPaper = 0x09;

struct CriticalFlag {
    Dos& dos;
    explicit CriticalFlag(Dos& d) : dos(d) { dos.set_byte(data::critical_flag, 1); }
    ~CriticalFlag() { dos.set_byte(data::critical_flag, 0); }
};

// The fault that holds for this access, counted; nothing when the device works.
std::optional<uint16_t> take_fault(Dos& dos, bool printer, char drive, bool write) {
    for (size_t i = 0; i < dos.faults.size(); ++i) {
        FaultSpec& f = dos.faults[i];
        std::optional<uint16_t> code;
        using Kind = FaultSpec::Kind;
        if (printer && f.kind == Kind::printer_not_ready) code = kNotReady;
        if (printer && f.kind == Kind::printer_out_of_paper) code = kOutOfPaper;
        bool same_drive = std::toupper(static_cast<unsigned char>(f.drive)) == drive;
        if (!printer && same_drive && f.kind == Kind::not_ready) code = kNotReady;
        if (!printer && same_drive && write && f.kind == Kind::write_protect) code = kWriteProtect;
        if (!code) continue;
        if (f.count > 0 && --f.count == 0) dos.faults.erase(dos.faults.begin() + long(i));
        return code;
    }
    return std::nullopt;
}

// Raises int 24h and returns true to go on, false for ignore.
bool raise(Dos& dos, uint8_t ah, uint8_t al, uint16_t code, uint16_t header) {
    if (dos.major() >= 3) ah |= kAllowFail | kAllowRetry | kAllowIgnore;
    Cpu cpu;
    cpu.ax = uint16_t((ah << 8) | al);
    cpu.di = code;
    cpu.bp = kDataSegment;
    cpu.si = header;
    uint8_t answer;
    {
        CriticalFlag flag(dos);
        dos.m.interrupt(kIntCritical, cpu);
        answer = cpu.al();
    }
    switch (answer) {
    case kAnswerIgnore: return false;
    case kAnswerRetry: return true;
    case kAnswerFail:
        if (dos.major() >= 3) throw DosError{error::fail_on_int24};
        break;  // DOS 2 knows no fail: it aborts
    case kAnswerAbort:
    default: break;  // abort, and any answer DOS does not know, ends the program
    }
    terminate(dos, 0, EndType::critical_error);
}

// Nothing when the access may go on; the device's error code when the handler chose ignore.
std::optional<uint16_t> disk_fault(Dos& dos, char drive, bool write, Area area) {
    for (;;) {
        std::optional<uint16_t> code = take_fault(dos, false, drive, write);
        if (!code) return std::nullopt;
        uint8_t ah = uint8_t((write ? kWriting : 0) | (uint8_t(area) << 1));
        if (!raise(dos, ah, uint8_t(drive - 'A'), *code, data::disk_device)) return code;
    }
}

}  // namespace

bool disk_access(Dos& dos, char drive, bool write, Area area) { return !disk_fault(dos, drive, write, area); }

void disk_check(Dos& dos, char drive, bool write) {
    if (auto code = disk_fault(dos, drive, write, Area::directory))
        throw DosError{*code == kWriteProtect ? error::write_protected : error::not_ready};
}

bool printer_access(Dos& dos) {
    for (;;) {
        std::optional<uint16_t> code = take_fault(dos, true, 0, true);
        // With no printer file there is no printer: it is never ready.
        if (!code && !dos.m.config().printer_file) {
            dos.m.host().no_printer(dos.m);
            code = kNotReady;
        }
        if (!code) return true;
        if (!raise(dos, kCharacterDevice | kWriting, 0, *code, data::prn_device)) return false;
    }
}

bool printer_ready(Dos& dos) {
    if (!dos.m.config().printer_file) {
        dos.m.host().no_printer(dos.m);
        return false;
    }
    using Kind = FaultSpec::Kind;
    for (const auto& f : dos.faults)
        if (f.kind == Kind::printer_not_ready || f.kind == Kind::printer_out_of_paper) return false;
    return true;
}

}  // namespace dos

void dos::add_fault(Machine& m, const FaultSpec& fault) { dos_of(m).faults.push_back(fault); }
void dos::clear_faults(Machine& m) { dos_of(m).faults.clear(); }

}  // namespace pc
