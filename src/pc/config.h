// What a virtual PC is built from: adapter, DOS version, drives, environment, devices, clock mode.
//
// The host front ends fill this from their options; tests fill it in one line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pc {

enum class Adapter { mda, cga, ega, vga };
enum class ClockMode {
    headless,     // virtual time only: deterministic, never sleeps
    interactive,  // virtual time may not run ahead of real time: the machine sleeps on host input
};

struct DriveMapping {
    char letter = 'C';     // 'A'..'Z'
    std::string host_dir;  // absolute host directory that is the drive's root
};

// A device fault injected into the machine: DOS raises int 24h when a program touches the device.
struct FaultSpec {
    enum class Kind { not_ready, write_protect, printer_not_ready, printer_out_of_paper };
    Kind kind = Kind::not_ready;
    char drive = 'C';  // the drive for disk faults; ignored for the printer
    int count = -1;    // how many accesses fail before the fault clears; -1: it never clears
};

// Tuesday 1 January 1980, 00:00:00: DOS's first moment, where a PC without a clock card starts.
constexpr int64_t kDosEpoch = 315'532'800;

struct MachineConfig {
    Adapter adapter = Adapter::vga;
    int rows = 25;  // EGA/VGA text rows at boot (24..50); CGA and MDA always have 25
    uint8_t dos_major = 5, dos_minor = 0;
    bool mouse = true;  // a Microsoft-compatible driver is installed at boot
    ClockMode clock = ClockMode::headless;
    // The PC's wall clock at power-on, in seconds since 1 January 1970 of the PC's own calendar (its
    // local time: DOS knows no time zones). DOS's date and time and the BIOS tick count start from it
    // and go on with the machine's virtual time, so that a headless run shows the same times each run.
    int64_t boot_time = kDosEpoch;

    // Drive mappings; empty means the default (C: is the host root). The working directory is
    // host_cwd; when its DOS path does not fit 64 bytes DOS gives it a drive of its own.
    std::vector<DriveMapping> drives;
    std::string host_cwd;

    // The host environment as NAME=VALUE pairs, in order; DOS writes PATH and HELPPATH in DOS form.
    std::vector<std::pair<std::string, std::string>> environment;
    // COMSPEC when the environment sets none; nothing: the PC's environment has no COMSPEC.
    std::optional<std::string> default_comspec = "C:\\COMMAND.COM";

    // Host directories whose files DOS shows read-only and never writes, whatever the host's
    // permissions: the installed manuals, shared by every user, which a "save setup" must not change.
    // Nothing in them can be opened for writing, created, deleted, renamed or made writable.
    std::vector<std::string> protected_dirs;

    std::optional<std::string> printer_file;  // LPT1 output is appended here; none: printer not ready
    std::vector<FaultSpec> faults;
};

}  // namespace pc
