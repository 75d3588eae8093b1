// A program for the terminal front end's end-to-end tests: `terminal_fixture [host options]` is orvex's
// terminal front end with one more program on the PC, PAINT.COM, which does what a full-screen DOS
// program does through the BIOS, DOS and the mouse driver, and shows what reaches it.
//
// PAINT.COM prints a line through DOS, saves the screen, then draws: a title in 1Fh, the sixteen
// foregrounds and eight backgrounds, a blinking cell, code page 437 glyphs, a blue border, the mouse
// pointer. Every key read from int 16h is logged on the screen as its BIOS word, the mouse position and
// buttons from int 33h, and the row count. Keys: Esc ends leaving the picture with the cursor on row
// 21; F10 puts the saved screen back and ends; F9 clears the screen and ends; "x" ends with exit code 7;
// "b" rings the bell through the teletype; "p" prints through DOS; "s" makes the cursor a block; "h"
// hides it; "c" changes one cell and "f" every cell, without logging (for measuring output); "w" makes
// the wait for a key a busy poll of keyboard and mouse instead of a halt.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "host/boot.h"
#include "host/options.h"
#include "host/terminal.h"
#include "pc/bda.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace {

constexpr uint16_t kColourSegment = 0xB800, kMonoSegment = 0xB000;
constexpr uint8_t kMonoMode = 7;

struct Paint {
    pc::Machine& m;
    uint16_t psp;

    uint16_t segment() { return pc::BiosData::at(m.memory()).video_mode == kMonoMode ? kMonoSegment : kColourSegment; }
    int rows() {
        int r = pc::BiosData::at(m.memory()).video_rows + 1;
        return r < 24 ? 25 : r;  // MDA and CGA leave 0 in the row count
    }
    void cell(int row, int column, uint8_t ch, uint8_t attr) {
        uint16_t off = uint16_t((row * 80 + column) * 2);
        m.poke8(segment(), off, ch);
        m.poke8(segment(), uint16_t(off + 1), attr);
    }
    void text(int row, int column, const std::string& s, uint8_t attr) {
        for (size_t i = 0; i < s.size() && column + int(i) < 80; ++i) cell(row, column + int(i), uint8_t(s[i]), attr);
    }
    void line(int row, const std::string& s, uint8_t attr) { text(row, 0, s + std::string(80 - std::min<size_t>(80, s.size()), ' '), attr); }
    pc::Cpu bios(uint8_t n, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        pc::Cpu c;
        c.ax = ax;
        c.bx = bx;
        c.cx = cx;
        c.dx = dx;
        c.ds = c.es = psp;
        m.interrupt(n, c);
        return c;
    }
    void dos_print(const std::string& s) {
        constexpr uint16_t kBuffer = 0x0200;
        for (size_t i = 0; i < s.size(); ++i) m.memory().write8(psp, uint16_t(kBuffer + i), uint8_t(s[i]));
        m.memory().write8(psp, uint16_t(kBuffer + s.size()), '$');
        bios(0x21, 0x0900, 0, 0, kBuffer);
    }
    void set_cursor(int row, int column) { bios(0x10, 0x0200, 0, 0, uint16_t(row << 8 | column)); }

    void draw() {
        line(0, "Orvex terminal fixture", 0x1F);
        for (int i = 0; i < 16; ++i) cell(1, i, uint8_t("0123456789ABCDEF"[i]), uint8_t(i == 0 ? 0x70 : i));
        for (int i = 0; i < 8; ++i) cell(1, 20 + i, uint8_t('0' + i), uint8_t(i << 4 | 0x0F));
        cell(1, 40, 'B', 0x8E);
        const uint8_t glyphs[] = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xB0, 0xB1, 0xB2, 0xDB, 0x01, 0x03};
        for (size_t i = 0; i < sizeof glyphs; ++i) cell(2, int(i), glyphs[i], 0x07);
        for (int r = 3; r < rows(); ++r) line(r, "", 0x07);
    }
};

void paint(pc::Machine& m, pc::Cpu& entry) {
    Paint p{m, entry.ds};
    p.dos_print("PAINT starting\r\n");
    // The screen it found, as a program saves it before drawing.
    int saved_rows = p.rows();
    std::vector<uint8_t> saved(size_t(saved_rows) * 160);
    for (size_t i = 0; i < saved.size(); ++i) saved[i] = m.memory().read8(p.segment(), uint16_t(i));
    pc::Cpu cursor = p.bios(0x10, 0x0300);

    p.draw();
    p.bios(0x10, 0x0B00, 0x0001);  // blue border
    p.bios(0x33, 0x0000);
    p.bios(0x33, 0x0001);
    p.set_cursor(4, 0);
    std::vector<std::string> log;
    bool cell_on = false;
    bool busy = false;  // poll without halting, as a program that polls keyboard and mouse in turn
    uint8_t fill = 0x1E;
    for (;;) {
        char status[80];
        pc::Cpu mouse = p.bios(0x33, 0x0003);
        std::snprintf(status, sizeof status, "MOUSE %d %d %d", mouse.cx, mouse.dx, mouse.bx);
        p.line(6, status, 0x07);
        std::snprintf(status, sizeof status, "ROWS %d", p.rows());
        p.line(7, status, 0x07);
        pc::Cpu peek = p.bios(0x16, 0x0100);
        if (peek.zero()) {
            if (!busy) {
                m.sti();
                m.halt();
            }
            continue;
        }
        uint16_t key = p.bios(0x16, 0x0000).ax;
        if (uint8_t(key) == 'c') {  // one cell changes, nothing else
            cell_on = !cell_on;
            p.cell(3, 79, cell_on ? '*' : '.', 0x07);
            continue;
        }
        if (uint8_t(key) == 'f') {  // every cell changes
            fill = uint8_t(fill == 0x1E ? 0x2F : 0x1E);
            for (int r = 0; r < p.rows(); ++r)
                for (int c = 0; c < 80; ++c) p.cell(r, c, uint8_t('A' + (r + c + fill) % 26), fill);
            continue;
        }
        char word[8];
        std::snprintf(word, sizeof word, "%04X", key);
        log.push_back(word);
        if (log.size() > 12) log.erase(log.begin());
        std::string keys = "KEYS";
        for (const auto& k : log) keys += " " + k;
        p.line(4, std::string("KEY ") + word, 0x07);
        p.line(5, keys, 0x07);
        uint8_t ch = uint8_t(key), scan = uint8_t(key >> 8);
        if (ch == 0x1B) {
            p.set_cursor(21, 0);
            return;
        }
        if (ch == 0 && scan == 0x44) {  // F10: the screen it found, back as it was
            p.bios(0x33, 0x0002);
            for (size_t i = 0; i < saved.size(); ++i) m.memory().write8(p.segment(), uint16_t(i), saved[i]);
            p.bios(0x10, 0x0B00, 0x0000);
            p.bios(0x10, 0x0200, 0, 0, cursor.dx);
            p.bios(0x10, 0x0100, 0, cursor.cx);
            return;
        }
        if (ch == 0 && scan == 0x43) {  // F9: cleared, cursor home
            p.bios(0x33, 0x0002);
            p.bios(0x10, 0x0600, 0x0700, 0, uint16_t((p.rows() - 1) << 8 | 79));
            p.bios(0x10, 0x0B00, 0x0000);
            p.set_cursor(0, 0);
            return;
        }
        if (ch == 'x') p.bios(0x21, 0x4C07);
        if (ch == 'b') p.bios(0x10, 0x0E07);
        if (ch == 'p') p.dos_print("PRINTED\r\n");
        if (ch == 's') p.bios(0x10, 0x0100, 0, 0x000F);
        if (ch == 'h') p.bios(0x10, 0x0100, 0, 0x2000);
        if (ch == 'w') busy = !busy;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    host::ParsedOptions parsed = host::parse_host_options(args, host::current_host_environment());
    if (!parsed.ok()) {
        std::cerr << "terminal_fixture: " << parsed.error << "\n";
        return 2;
    }
    return host::run_terminal(parsed.options, [](pc::Machine& m) {
        pc::dos::register_program(m, "PAINT.COM", paint);
    });
}
