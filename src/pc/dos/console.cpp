// The console: int 21h functions 01h-0Ch, the line editor of function 0Ah, output with tab
// expansion, and DOS's checks for Ctrl-C and Ctrl-Break.
//
// Output goes through int 29h (the BIOS teletype) and to the host's console_output; input comes
// from int 16h. While DOS waits for a key, InDOS stays set and int 28h is issued before the machine
// halts until the next interrupt, which is where resident programs find DOS idle.
#include "pc/dos/kernel.h"

namespace pc::dos {

namespace {

constexpr uint8_t kCtrlC = 0x03, kBell = 0x07, kBackspace = 0x08, kTab = 0x09, kLineFeed = 0x0A;
constexpr uint8_t kReturn = 0x0D, kEscape = 0x1B, kDelete = 0x7F;
constexpr uint32_t kMaxString = 0x10000;  // a '$' string without its '$' stops at the segment's end

// The key waiting at the keyboard (AX as int 16h 01h gives it), without taking it.
std::optional<uint16_t> peek_key(Dos& dos) {
    Cpu c;
    c.set_ah(kKeyboardStatus);
    dos.m.interrupt(kIntKeyboard, c);
    if (c.zero()) return std::nullopt;
    return c.ax;
}

uint16_t take_key(Dos& dos) {
    Cpu c;
    c.set_ah(kKeyboardRead);
    dos.m.interrupt(kIntKeyboard, c);
    return c.ax;
}

// A Ctrl-Break seen by DOS's int 1Bh: the flag is cleared and the empty key the BIOS stored is
// dropped.
bool take_break(Dos& dos) {
    if (!dos.byte(data::break_pending)) return false;
    dos.set_byte(data::break_pending, 0);
    if (auto k = peek_key(dos); k && *k == 0) take_key(dos);
    return true;
}

// Echoes ^C and raises int 23h: a handler that returns with carry set ends the program.
void ctrl_c(Dos& dos, const Cpu& caller) {
    con_write(dos, "^C\r\n");
    Cpu c = caller;
    c.set_carry(false);
    dos.m.interrupt(kIntBreak, c);
    if (c.carry()) terminate(dos, 0, EndType::ctrl_c);
}

bool key_waiting(Dos& dos) { return dos.pending_scan >= 0 || peek_key(dos).has_value(); }

// Reads a key; ^C (or Ctrl-Break) raises int 23h and reads again when the handler lets the call go on.
uint8_t read_checked(Dos& dos, const Cpu& caller) {
    for (;;) {
        uint8_t k = con_read(dos);
        if (k != kCtrlC) return k;
        ctrl_c(dos, caller);
    }
}

void read_echo_fn(Dos& dos, Cpu& cpu) {  // 01h
    uint8_t k = read_checked(dos, cpu);
    if (k) con_write(dos, k);
    cpu.set_al(k);
}

void write_char_fn(Dos& dos, Cpu& cpu) {  // 02h
    break_check(dos, cpu);
    con_write(dos, cpu.dl());
    cpu.set_al(cpu.dl());
}

void direct_fn(Dos& dos, Cpu& cpu) {  // 06h
    if (cpu.dl() != 0xFF) {
        con_write(dos, cpu.dl());
        cpu.set_al(cpu.dl());
        return;
    }
    if (!key_waiting(dos)) {
        dos.m.idle();
        cpu.set_al(0);
        cpu.set_zero(true);
        return;
    }
    cpu.set_al(con_read(dos));
    cpu.set_zero(false);
}

void read_raw_fn(Dos& dos, Cpu& cpu) { cpu.set_al(con_read(dos)); }        // 07h
void read_fn(Dos& dos, Cpu& cpu) { cpu.set_al(read_checked(dos, cpu)); }  // 08h

void print_fn(Dos& dos, Cpu& cpu) {  // 09h
    break_check(dos, cpu);
    for (uint32_t i = 0; i < kMaxString; ++i) {
        uint8_t c = dos.m.memory().read8(cpu.ds, uint16_t(cpu.dx + i));
        if (c == '$') break;
        con_write(dos, c);
    }
    cpu.set_al('$');
}

void buffered_input_fn(Dos& dos, Cpu& cpu) {  // 0Ah
    Memory& mem = dos.m.memory();
    uint8_t max = mem.read8(cpu.ds, cpu.dx);
    if (max == 0) return;
    std::string line = con_read_line(dos, max, cpu);
    mem.write8(cpu.ds, uint16_t(cpu.dx + 1), uint8_t(line.size()));
    for (size_t i = 0; i < line.size(); ++i) mem.write8(cpu.ds, uint16_t(cpu.dx + 2 + i), uint8_t(line[i]));
    mem.write8(cpu.ds, uint16_t(cpu.dx + 2 + line.size()), kReturn);
}

void status_fn(Dos& dos, Cpu& cpu) {  // 0Bh
    break_check(dos, cpu);
    bool waiting = key_waiting(dos);
    if (!waiting) {
        dos.m.sti();  // DOS runs with interrupts enabled: a key can arrive while it looks
        dos.m.idle();
    }
    cpu.set_al(waiting ? 0xFF : 0x00);
}

void flush_fn(Dos& dos, Cpu& cpu) {  // 0Ch
    dos.pending_scan = -1;
    while (peek_key(dos)) take_key(dos);
    switch (cpu.al()) {
    case 0x01: read_echo_fn(dos, cpu); break;
    case 0x06: direct_fn(dos, cpu); break;
    case 0x07: read_raw_fn(dos, cpu); break;
    case 0x08: read_fn(dos, cpu); break;
    case 0x0A: buffered_input_fn(dos, cpu); break;
    default: cpu.set_al(0); break;
    }
}

}  // namespace

void con_write(Dos& dos, uint8_t c) {
    uint8_t column = dos.byte(data::console_column);
    if (c == kTab) {
        do con_write(dos, ' ');
        while (dos.byte(data::console_column) % 8);
        return;
    }
    Cpu v;
    v.set_al(c);
    dos.m.interrupt(kIntFastConsole, v);
    dos.m.host().console_output(dos.m, c);
    if (c == kReturn)
        column = 0;
    else if (c == kBackspace)
        column = column ? uint8_t(column - 1) : 0;
    else if (c >= 0x20)
        column = uint8_t(column + 1);
    dos.set_byte(data::console_column, column);
}

void con_write(Dos& dos, const std::string& text) {
    for (char c : text) con_write(dos, uint8_t(c));
}

uint8_t con_read(Dos& dos) {
    if (dos.pending_scan >= 0) {
        uint8_t scan = uint8_t(dos.pending_scan);
        dos.pending_scan = -1;
        return scan;
    }
    for (;;) {
        if (take_break(dos)) return kCtrlC;
        if (peek_key(dos)) break;
        Cpu idle;
        dos.m.interrupt(kIntIdle, idle);
        if (take_break(dos)) return kCtrlC;
        if (peek_key(dos)) break;
        dos.m.halt();
    }
    uint16_t key = take_key(dos);
    uint8_t ch = uint8_t(key);
    if (ch == 0x00 || ch == 0xE0) {
        if (key == 0) return kCtrlC;  // the empty key of Ctrl-Break when int 1Bh did not see it
        if (ch == 0xE0 && (key >> 8) == 0) return ch;
        dos.pending_scan = key >> 8;
        return 0;
    }
    return ch;
}

bool break_check(Dos& dos, const Cpu& caller) {
    bool hit = take_break(dos);
    if (!hit) {
        auto k = peek_key(dos);
        if (k && uint8_t(*k) == kCtrlC) {
            take_key(dos);
            hit = true;
        }
    }
    if (hit) ctrl_c(dos, caller);
    return hit;
}

std::string con_read_line(Dos& dos, unsigned max, const Cpu& caller) {
    std::string line;
    std::vector<uint8_t> widths;  // columns each character's echo took, for Backspace
    auto echo = [&](uint8_t k) {
        uint8_t before = dos.byte(data::console_column);
        if (k < 0x20 && k != kTab) {
            con_write(dos, '^');
            con_write(dos, uint8_t(k + 0x40));
        } else {
            con_write(dos, k);
        }
        widths.push_back(uint8_t(dos.byte(data::console_column) - before));
    };
    for (;;) {
        uint8_t k = con_read(dos);
        if (k == 0) {
            con_read(dos);  // an extended key: the template keys are not provided
            continue;
        }
        if (k == kCtrlC) {
            ctrl_c(dos, caller);
            line.clear();
            widths.clear();
            continue;
        }
        if (k == kReturn) {
            con_write(dos, kReturn);
            return line;
        }
        if (k == kBackspace || k == kDelete) {
            if (line.empty()) continue;
            for (uint8_t i = 0; i < widths.back(); ++i) con_write(dos, "\b \b");
            line.pop_back();
            widths.pop_back();
            continue;
        }
        if (k == kEscape) {
            con_write(dos, "\\\r\n");
            line.clear();
            widths.clear();
            continue;
        }
        if (k == kLineFeed) {
            con_write(dos, "\r\n");
            continue;
        }
        if (line.size() + 1 >= max) {
            con_write(dos, kBell);
            continue;
        }
        line.push_back(char(k));
        echo(k);
    }
}

void add_console_functions(FunctionTable& t) {
    t[0x01] = read_echo_fn;
    t[0x02] = write_char_fn;
    t[0x06] = direct_fn;
    t[0x07] = read_raw_fn;
    t[0x08] = read_fn;
    t[0x09] = print_fn;
    t[0x0A] = buffered_input_fn;
    t[0x0B] = status_fn;
    t[0x0C] = flush_fn;
}

}  // namespace pc::dos
