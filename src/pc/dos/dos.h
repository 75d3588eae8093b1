// The DOS of the virtual machine: its data, the memory arena, files, programs and int 21h.
//
// Programs are C++ entry points registered by name; load-and-execute (int 21h 4Bh) starts them with
// a PSP, an environment block and a memory block of their own. Terminate (4Ch, 20h) and keep-process
// (31h) unwind back to the call that started the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/config.h"
#include "pc/cpu.h"

namespace pc {
class Machine;
}

namespace pc::dos {

// Installs DOS on a machine whose BIOS is in place: kernel data with the InDOS byte, the memory
// control block chain, the master environment, the drives, and the DOS interrupt routines.
void install(Machine& m);

// A program's entry. It is called with DS = ES = its PSP segment. Returning from it ends the program
// with exit code 0, as a return to PSP:0000 (int 20h) does.
using ProgramEntry = std::function<void(Machine&, Cpu&)>;

// Makes `name` (such as "ORVEX.EXE") a program that load-and-execute can start, found by its file
// name on any drive. `image_paragraphs` is the size of its code and data image (after the PSP); DOS
// gives a program the largest free block, as it does for an .EXE, and the program shrinks it itself.
void register_program(Machine& m, const std::string& name, ProgramEntry entry, uint16_t image_paragraphs = 0x1000);

// Starts `name` as the first program, as the boot process does (its parent is DOS itself), with
// `tail` as its command tail; like COMMAND.COM, DOS puts one blank in front of a tail that does not
// begin with one. Returns its exit code (what function 4Dh reports in AL). A name that is not
// registered, or too little memory, is a MachineFault; InputExhausted and MachineFault pass through
// to the caller.
int run_program(Machine& m, const std::string& name, const std::string& tail);

// Starts `name` as run_program does. When it ends with keep-process, DOS gives the prompt back as it
// does after a resident program: the command interpreter COMSPEC names runs, interactively (no
// tail), and its exit code is returned; otherwise the program's own.
int run_session(Machine& m, const std::string& name, const std::string& tail);

// Programs that ended with keep-process (int 21h 31h, int 27h) and whose memory is still allocated;
// `paragraphs` is the size of the block that begins at the PSP.
struct ResidentProgram {
    std::string name;
    uint16_t psp = 0;
    uint16_t paragraphs = 0;
};
std::vector<ResidentProgram> resident_programs(Machine& m);

// Device faults, changed while the machine runs (tests, host options). A fault holds for the accesses
// that meet it (count > 0: that many, then it is removed); each raises int 24h.
void add_fault(Machine& m, const FaultSpec& fault);
void clear_faults(Machine& m);

}  // namespace pc::dos
