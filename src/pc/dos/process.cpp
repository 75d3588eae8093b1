// Programs: load-and-execute (4Bh/00h), terminate (00h, 4Ch, int 20h), keep-process (31h, int 27h),
// the exit status (4Dh), the current PSP (50h, 51h, 62h), and the host's entry points run_program
// and resident_programs.
//
// A program is a C++ entry point. DOS builds its PSP, environment and memory block, calls the entry
// with DS = ES = PSP, and when the program ends (by returning, or by a terminate call from any depth,
// which unwinds with ProgramEnd) does what DOS's terminate does: vectors 22h-24h back from the PSP,
// handles closed and memory freed (kept, for keep-process), the parent made current again.
#include <algorithm>
#include <cstring>

#include "pc/dos/kernel.h"

namespace pc::dos {

namespace {

constexpr size_t kEnvironmentLimit = 32 * 1024;
constexpr uint16_t kMinimumKeep = 6;  // DOS never keeps less than this of a resident program
constexpr uint8_t kCarriageReturn = 0x0D;

// The environment block for a child: the variables of `source` (segment; 0: none), then, from DOS 3
// on, the word 1 and the program's full path.
std::string child_environment(Dos& dos, uint16_t source, const std::string& program_path) {
    std::string env;
    if (source) {
        const Memory& mem = dos.m.memory();
        uint8_t previous = 0xFF;
        for (size_t i = 0;; ++i) {
            if (i + 1 >= kEnvironmentLimit) throw DosError{error::bad_environment};
            uint8_t c = mem.read8(linear(source, uint16_t(i)));
            env.push_back(char(c));
            if (c == 0 && (i == 0 || previous == 0)) break;
            previous = c;
        }
    }
    // An empty block is two NULs, so that the count word follows a double NUL in every block.
    if (env.size() < 2) env.assign(2, '\0');
    if (dos.major() < 3) return env;
    env += std::string("\x01\x00", 2) + program_path;
    env.push_back('\0');
    return env;
}

void copy_fcb(Memory& mem, FarAddress from, uint8_t* to, size_t n) {
    if (from.is_null()) {
        to[0] = 0;
        std::memset(to + 1, ' ', 11);
        return;
    }
    for (size_t i = 0; i < n; ++i) to[i] = mem.read8(from.linear() + uint32_t(i));
}

// What DOS's terminate does once the program's frames are gone.
void finish(Dos& dos, uint16_t psp, const ProgramEnd& end, const std::string& name) {
    Memory& mem = dos.m.memory();
    Psp& p = Psp::at(mem, psp);
    dos.m.set_vector(0x22, FarAddress::from_dword(p.terminate));
    dos.m.set_vector(0x23, FarAddress::from_dword(p.ctrl_break));
    dos.m.set_vector(0x24, FarAddress::from_dword(p.critical_error));
    uint16_t parent = p.parent;
    if (end.how == EndType::resident) {
        uint16_t most = 0;
        if (!mem_resize(dos, psp, std::max(end.keep_paragraphs, kMinimumKeep), &most)) mem_resize(dos, psp, most, nullptr);
        auto it = std::find_if(dos.kept.begin(), dos.kept.end(), [&](const Dos::Kept& k) { return k.psp == psp; });
        if (it == dos.kept.end()) dos.kept.push_back({name, psp});
    } else {
        close_process_handles(dos, psp);
        mem_free_owned(dos, psp);
    }
    dos.set_current_psp(parent);
    dos.set_dta({parent, 0x80});
    dos.set_word(data::exit_status, uint16_t(end.code | (uint16_t(end.how) << 8)));
}

uint16_t run_first_program(Machine& m, const std::string& name, const std::string& tail);

void terminate_fn(Dos& dos, Cpu&) { terminate(dos, 0, EndType::normal); }  // 00h

void exit_fn(Dos& dos, Cpu& cpu) { terminate(dos, cpu.al(), EndType::normal); }  // 4Ch

void keep_fn(Dos& dos, Cpu& cpu) { terminate(dos, cpu.al(), EndType::resident, cpu.dx); }  // 31h

void exit_status_fn(Dos& dos, Cpu& cpu) {  // 4Dh: DOS hands the status out once
    cpu.ax = dos.word(data::exit_status);
    dos.set_word(data::exit_status, 0);
    succeed(cpu);
}

void exec_fn(Dos& dos, Cpu& cpu) {  // 4Bh
    switch (cpu.al()) {
    case 0x00: {
        std::string path = dos.read_path(cpu.ds, cpu.dx);
        exec(dos, path, {cpu.es, cpu.bx});
        succeed(cpu);
        return;
    }
    case 0x01:
    case 0x03:
        dos.m.fault("int 21h with AX=4B0" + std::to_string(cpu.al()) + "h: load without execute is not provided");
    default: throw DosError{error::invalid_function};
    }
}

void set_psp_fn(Dos& dos, Cpu& cpu) { dos.set_current_psp(cpu.bx); }  // 50h
void get_psp_fn(Dos& dos, Cpu& cpu) { cpu.bx = dos.current_psp(); }   // 51h, 62h

}  // namespace

void exec(Dos& dos, const std::string& path, FarAddress block) {
    const Dos::Program* program = dos.find_program(path);
    if (!program) throw DosError{error::file_not_found};
    std::string name = program->name;
    ProgramEntry entry = program->entry;
    uint16_t image = program->image_paragraphs;
    std::string full = dos.parse(path).text();

    Memory& mem = dos.m.memory();
    uint16_t parent = dos.current_psp();
    uint16_t env_given = mem.read16(block.linear());
    FarAddress tail = mem.read_far(block.linear() + 2);
    FarAddress fcb1 = mem.read_far(block.linear() + 6);
    FarAddress fcb2 = mem.read_far(block.linear() + 10);

    std::string env = child_environment(dos, env_given ? env_given : Psp::at(mem, parent).environment, full);
    uint16_t env_seg = mem_allocate(dos, uint16_t((env.size() + 15) / 16), parent, nullptr);
    if (!env_seg) throw DosError{error::insufficient_memory};
    // As for an .EXE, the program gets the largest block there is.
    uint16_t largest = mem_largest(dos);
    if (largest < kPspParagraphs + image) {
        mem_free(dos, env_seg);
        throw DosError{error::insufficient_memory};
    }
    uint16_t psp = mem_allocate(dos, largest, parent, nullptr);
    Mcb::at(mem, uint16_t(env_seg - 1)).owner = psp;
    Mcb::at(mem, uint16_t(psp - 1)).owner = psp;
    mem_set_name(dos, psp, name);
    mem.copy_in(linear(env_seg, 0), env.data(), uint32_t(env.size()));

    Psp& p = Psp::at(mem, psp);
    std::memset(&p, 0, sizeof p);
    p.int20[0] = 0xCD;
    p.int20[1] = 0x20;
    p.memory_top = uint16_t(psp + largest);
    FarAddress cpm = cpm_call_address();
    p.cpm_call[0] = 0x9A;
    std::memcpy(p.cpm_call + 1, &cpm.offset, 2);
    std::memcpy(p.cpm_call + 3, &cpm.segment, 2);
    p.terminate = program_return_address().as_dword();
    p.ctrl_break = dos.m.vector(0x23).as_dword();
    p.critical_error = dos.m.vector(0x24).as_dword();
    p.parent = parent;
    inherit_handles(dos, parent, psp);
    p.environment = env_seg;
    p.jft_size = sizeof p.jft;
    p.jft_pointer = (uint32_t(psp) << 16) | offsetof(Psp, jft);
    p.previous_psp = 0xFFFFFFFF;
    p.dos_version = uint16_t(dos.major() | (dos.m.config().dos_minor << 8));
    p.dos_call[0] = 0xCD;
    p.dos_call[1] = 0x21;
    p.dos_call[2] = 0xCB;
    copy_fcb(mem, fcb1, p.fcb1, 16);
    copy_fcb(mem, fcb2, p.fcb2, 16);
    uint8_t length = tail.is_null() ? 0 : std::min<uint8_t>(mem.read8(tail.linear()), 126);
    p.tail_length = length;
    for (uint8_t i = 0; i < length; ++i) p.tail[i] = char(mem.read8(tail.linear() + 1 + i));
    p.tail[length] = char(kCarriageReturn);
    dos.m.set_vector(0x22, program_return_address());

    // DOS leaves itself when it jumps to the program: InDOS is clear while the child runs.
    uint8_t indos = dos.byte(data::indos);
    dos.set_byte(data::indos, 0);
    dos.set_current_psp(psp);
    dos.set_dta({psp, 0x80});

    ProgramEnd end{psp, 0, EndType::normal, 0};
    Cpu cpu;
    cpu.ds = cpu.es = psp;
    // An unwind that passes through this call (an ancestor ended, a pop-up left from inside the
    // child, the host stopping the run) still ends the child as DOS's terminate would: its vectors,
    // handles and memory do not outlive it.
    auto abandon = [&] {
        finish(dos, psp, ProgramEnd{psp, 0, EndType::normal, 0}, name);
        dos.set_byte(data::indos, indos);
    };
    try {
        entry(dos.m, cpu);
    } catch (const ProgramEnd& e) {
        if (e.psp != psp) {
            abandon();
            throw;
        }
        end = e;
    } catch (...) {
        abandon();
        throw;
    }
    finish(dos, psp, end, name);
    dos.set_byte(data::indos, indos);
}

void terminate(Dos& dos, uint8_t code, EndType how, uint16_t keep_paragraphs) {
    uint16_t psp = dos.current_psp();
    if (psp == kKernelPspSegment) dos.m.fault("a program ended while no program was running");
    throw ProgramEnd{psp, code, how, keep_paragraphs};
}

void add_process_functions(FunctionTable& t) {
    t[0x00] = terminate_fn;
    t[0x31] = keep_fn;
    t[0x4B] = exec_fn;
    t[0x4C] = exit_fn;
    t[0x4D] = exit_status_fn;
    t[0x50] = set_psp_fn;
    t[0x51] = get_psp_fn;
    t[0x62] = get_psp_fn;
}

int run_program(Machine& m, const std::string& name, const std::string& tail) {
    return run_first_program(m, name, tail) & 0xFF;
}

int run_session(Machine& m, const std::string& name, const std::string& tail) {
    const uint16_t status = run_first_program(m, name, tail);
    if (EndType(status >> 8) != EndType::resident) return status & 0xFF;
    // As DOS gives the prompt back after a resident program: the interpreter COMSPEC names.
    Memory& mem = m.memory();
    const uint16_t env = Psp::at(mem, kKernelPspSegment).environment;
    std::string comspec;
    for (uint16_t at = 0; env && at < kEnvironmentLimit;) {
        std::string entry = mem.read_string(linear(env, at), kEnvironmentLimit);
        if (entry.empty()) break;
        if (entry.rfind("COMSPEC=", 0) == 0) comspec = entry.substr(8);
        at = uint16_t(at + entry.size() + 1);
    }
    if (comspec.empty()) m.fault(name + " stayed resident, and COMSPEC names no command interpreter to go on with");
    return run_program(m, comspec, "");
}

namespace {

// run_program's work; returns the whole exit status word (type in the high byte, code in the low).
uint16_t run_first_program(Machine& m, const std::string& name, const std::string& tail) {
    Dos& dos = dos_of(m);
    Memory& mem = m.memory();
    constexpr uint16_t kPath = data::scratch, kBlock = data::scratch + 0x80, kTail = data::scratch + 0x100;
    std::string path = name.substr(0, 127);
    mem.write_string(linear(kDataSegment, kPath), path);
    std::string text = tail.empty() || tail[0] == ' ' ? tail : " " + tail;  // as COMMAND.COM passes it
    if (text.size() > 126) text.resize(126);
    mem.write8(linear(kDataSegment, kTail), uint8_t(text.size()));
    mem.write_string(linear(kDataSegment, kTail + 1), text, false);
    mem.write8(linear(kDataSegment, uint16_t(kTail + 1 + text.size())), kCarriageReturn);
    mem.write16(linear(kDataSegment, kBlock), 0);
    mem.write_far(linear(kDataSegment, kBlock + 2), {kDataSegment, kTail});
    mem.write_far(linear(kDataSegment, kBlock + 6), {0, 0});
    mem.write_far(linear(kDataSegment, kBlock + 10), {0, 0});
    try {
        exec(dos, path, {kDataSegment, kBlock});
    } catch (const DosError& e) {
        m.fault("cannot start " + name + ": " +
                (e.code == error::file_not_found ? std::string("no such program")
                 : e.code == error::insufficient_memory ? std::string("not enough memory")
                                                        : "DOS error " + std::to_string(e.code)));
    } catch (const ProgramEnd& e) {
        // A program made another PSP current (50h) and ended that one: no DOS call started it.
        m.fault("a program ended the process at PSP " + std::to_string(e.psp) + ", which no load-and-execute started");
    }
    return dos.word(data::exit_status);
}

}  // namespace

std::vector<ResidentProgram> resident_programs(Machine& m) {
    Dos& dos = dos_of(m);
    std::vector<ResidentProgram> out;
    for (const auto& k : dos.kept) {
        const Mcb& mcb = Mcb::at(m.memory(), uint16_t(k.psp - 1));
        if ((mcb.kind == Mcb::kMiddle || mcb.kind == Mcb::kLast) && mcb.owner == k.psp)
            out.push_back({k.name, k.psp, mcb.size});
    }
    return out;
}

}  // namespace pc::dos
