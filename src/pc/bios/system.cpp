// The small system services: equipment (int 11h), memory size (int 12h), the disk service (int 13h),
// the AT system services (int 15h) and print screen (int 05h), with the diskette parameter table
// that vector 1Eh points at.
//
// The virtual PC's drives are DOS's mappings of host directories; there is no sector-level disk
// behind int 13h. It exists so that it can be hooked and counted: reset, status and drive
// parameters answer as for one 1.44 MB diskette drive and one fixed disk; sector reads, writes and
// verifies take the time a controller waits for a diskette that is not there (polling, so that
// interrupts arrive meanwhile) and end with a timeout; every other function fails with AH 01h
// (invalid function), carry set.
#include <array>

#include "pc/bios/state.h"

namespace pc::bios {

namespace {

constexpr uint8_t kDiskInvalidFunction = 0x01;
constexpr uint8_t kUnsupportedFunction = 0x86;  // int 15h: AH
constexpr uint8_t kFloppyDrive = 0x00, kFixedDrive = 0x80;
constexpr uint8_t kFloppyType144 = 0x04;
constexpr uint16_t kPrintScreenStatusSegment = 0x0050;
constexpr uint8_t kPrintScreenError = 0xFF;

// Diskette parameters for a 1.44 MB drive, as the BIOS keeps them.
constexpr std::array<uint8_t, 11> kDisketteTable = {0xDF, 0x02, 0x25, 0x02, 0x12, 0x1B,
                                                    0xFF, 0x6C, 0xF6, 0x0F, 0x08};

struct DriveGeometry {
    uint16_t cylinders, heads, sectors;
};
constexpr DriveGeometry kFloppyGeometry{80, 2, 18};
constexpr DriveGeometry kFixedGeometry{1024, 16, 63};

// The "last status" byte of a drive: 0040:0041 for diskettes, 0040:0074 for fixed disks.
uint8_t& last_status(Machine& m, uint8_t drive) {
    BiosData& d = bda(m);
    return drive & 0x80 ? d.disk[0] : d.floppy[3];
}

// How long a sector transfer polls before it reports a timeout, and that status.
constexpr uint64_t kDiskTimeout = 500 * kNanosPerMs;
constexpr uint8_t kDiskTimeoutStatus = 0x80;

void disk_result(Machine& m, Cpu& cpu, uint8_t drive, uint8_t status) {
    last_status(m, drive) = status;
    cpu.set_ah(status);
    cpu.set_carry(status != 0);
}

void drive_parameters(Machine& m, Cpu& cpu) {
    uint8_t drive = cpu.dl();
    if (drive != kFloppyDrive && drive != kFixedDrive) {
        disk_result(m, cpu, drive, kDiskInvalidFunction);
        return;
    }
    bool fixed = drive == kFixedDrive;
    const DriveGeometry& g = fixed ? kFixedGeometry : kFloppyGeometry;
    uint16_t last_cylinder = uint16_t(g.cylinders - 1);
    cpu.set_ch(uint8_t(last_cylinder));
    cpu.set_cl(uint8_t(g.sectors | ((last_cylinder >> 2) & 0xC0)));
    cpu.set_dh(uint8_t(g.heads - 1));
    cpu.set_dl(1);  // drives of this kind
    if (!fixed) {
        cpu.set_bl(kFloppyType144);
        cpu.es = kDisketteParameters.segment;
        cpu.di = kDisketteParameters.offset;
    }
    cpu.set_al(0);
    disk_result(m, cpu, drive, 0);
}

void int13(Machine& m, Cpu& cpu) {
    uint8_t drive = cpu.dl();
    switch (cpu.ah()) {
    case 0x00: disk_result(m, cpu, drive, 0); break;  // reset
    case 0x01: {                                      // status of the last operation
        uint8_t status = last_status(m, drive);
        cpu.set_ah(status);
        cpu.set_carry(status != 0);
        break;
    }
    case 0x08: drive_parameters(m, cpu); break;  // drive parameters
    case 0x02:                                    // read, write and verify sectors: the controller
    case 0x03:                                    // is polled until it gives up, as it does when
    case 0x04: {                                  // no diskette turns in the drive
        const uint64_t until = m.now() + kDiskTimeout;
        m.sti();  // the BIOS waits for the controller's interrupt with interrupts enabled
        while (m.now() < until) m.idle();
        disk_result(m, cpu, drive, kDiskTimeoutStatus);
        break;
    }
    default: disk_result(m, cpu, drive, kDiskInvalidFunction); break;
    }
}

// Without a BIOS printer service the screen cannot be printed; the status byte says so.
void int05(Machine& m, Cpu&) { m.memory().write8(kPrintScreenStatusSegment, 0, kPrintScreenError); }

void int11(Machine& m, Cpu& cpu) { cpu.ax = bda(m).equipment; }

void int12(Machine& m, Cpu& cpu) { cpu.ax = bda(m).memory_kb; }

// No AT system service is provided; like many BIOSes this one answers every function "unsupported".
void int15(Machine&, Cpu& cpu) {
    cpu.set_ah(kUnsupportedFunction);
    cpu.set_carry(true);
}

}  // namespace

void install_system(Machine& m) {
    m.memory().copy_in(kDisketteParameters.linear(), kDisketteTable.data(), uint32_t(kDisketteTable.size()));
    m.add_routine(kDisketteParameters, "BIOS diskette parameter table (data, not code)",
                  [](Machine& mm, Cpu&) { mm.fault("int 1Eh: the vector holds the diskette parameter table"); });
    m.set_vector(0x1E, kDisketteParameters);

    m.add_routine(kInt05PrintScreen, "BIOS int 05h print screen", int05);
    m.set_vector(0x05, kInt05PrintScreen);
    m.add_routine(kInt11Equipment, "BIOS int 11h equipment", int11);
    m.set_vector(0x11, kInt11Equipment);
    m.add_routine(kInt12MemorySize, "BIOS int 12h memory size", int12);
    m.set_vector(0x12, kInt12MemorySize);
    m.add_routine(kInt13Disk, "BIOS int 13h disk", int13);
    m.set_vector(0x13, kInt13Disk);
    m.add_routine(kInt15System, "BIOS int 15h system services", int15);
    m.set_vector(0x15, kInt15System);
}

}  // namespace pc::bios
