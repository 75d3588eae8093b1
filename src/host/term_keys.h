// Terminal input as a PC keyboard and mouse: turns keys and mouse reports decoded by libtermkey into
// the scan-code sequences a PC keyboard would send and into mouse hardware reports.
//
// Keys are named the way the key script names them (host/pc_keys.h turns the names into scan codes),
// so the terminal and the headless runner agree on what each key is. The mouse side keeps its own
// button state, because terminals report a release or a plain motion without saying which buttons
// are still held.
#pragma once

#include <termkey.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// libtermkey 0.22 misreads SGR mouse reports as X10 ones when the terminfo entry's key_mouse is
// "\E[<" (xterm-256color). Hiding that string leaves mouse reports to its CSI parser, which decodes
// both kinds right. Call on a decoder made with TERMKEY_FLAG_NOSTART, before termkey_start.
void hide_mouse_prefix(TermKey* tk);

// Sits between the terminal and libtermkey. libtermkey 0.22 indexes a table of its own with the
// intermediate byte (20h-2Fh) of a CSI sequence such as rxvt's ESC [ 2 $ (Shift-Insert) and reads
// outside it, which crashes the program or makes up a key; it likewise makes up a key from a CSI
// holding bytes of 7Fh and above, and from a CSI u without its first parameter (ESC [ u, ESC [ ; 5 u),
// the key code; a CSI u whose key code lies beyond Unicode overflows its numbers and crashes it; a
// private marker before the parameters (ESC [ < 0 D, ESC [ ? 1 A) makes it read outside its cursor-key
// table, so only the SGR mouse report keeps one; and a CSI of 63 parameter bytes or more makes it read
// past its buffers. No PC key is sent for any of them, so such sequences are dropped whole here, an
// overlong one as a terminal drops it: up to its final byte, however long it goes on, while only its
// opening bytes are held. Every other byte passes unchanged and in order. A CSI that is not
// finished at the end of a read, or a lone ESC, is held back until the byte that decides it arrives,
// or until flush() (the escape wait ran out: the bytes were typed keys after all, and go on as they
// are; a lone ESC is then the Esc key; a sequence already condemned is dropped).
class CsiFilter {
public:
    // The bytes to hand to libtermkey now.
    std::string feed(const char* data, size_t size);
    // Whatever is held back, to be handed over as it is.
    std::string flush();
    bool holding() const { return !held_.empty(); }

private:
    std::string held_;     // ESC, or an unfinished CSI: ESC [ or 9Bh, then bytes below 40h
    bool condemned_ = false;  // the CSI held is dropped whole when it ends
};

// libtermkey 0.22 can return a key it has not filled in: for ESC [ ; u a key symbol it never set, and
// for some UTF-8 lead bytes before a CSI a character of which it set only the low half. Fill the key
// with fill_unset_key before each termkey_getkey call; key_is_sound then tells whether every field
// the key's type uses holds a value libtermkey could have meant (a known type, a symbol in its table,
// a character inside Unicode). Keys that fail it are dropped: no PC key is sent for them.
void fill_unset_key(TermKeyKey& key);
bool key_is_sound(const TermKeyKey& key);

struct KeyContext {
    // The terminal's interrupt character (termios VINTR), or 0. Besides Ctrl-C, which is the PC's
    // Ctrl-C, a different interrupt character is the PC's Ctrl-Break key.
    uint8_t interrupt_char = 0x03;
};

// The key-script name of a decoded key ("Ctrl-Home", "Shift-F4", "Alt-H", "Pad7", "a"), or nothing
// when a PC keyboard has no such key. Characters outside ASCII are not named here (see pc_scan_codes).
std::optional<std::string> pc_key_name(const TermKeyKey& key, const KeyContext& context = {});

// The scan codes for a decoded key: the named key's sequence, or for a character of code page 437
// beyond ASCII the Alt+keypad entry of its code, as a DOS user types it. Empty when no PC key fits.
std::vector<uint8_t> pc_scan_codes(const TermKeyKey& key, const KeyContext& context = {});

// True when the key is the PC's Ctrl-Break (it bypasses type-ahead: the BIOS flushes the buffer).
bool is_ctrl_break(const std::vector<uint8_t>& scan_codes);

// Mouse hardware buttons, as Machine::mouse_report takes them.
constexpr unsigned kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4;
constexpr int kPixelsPerCell = 8;

struct MouseReport {
    int x = 0, y = 0;  // pixels: 8 per cell, 0 at the top-left cell
    unsigned buttons = 0;
    friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

// What one terminal mouse event means for the PC.
struct MouseAction {
    std::optional<MouseReport> report;  // a report for the mouse hardware
    std::optional<std::string> key;     // the wheel, as the arrow key it scrolls with
};

class MouseTracker {
public:
    // `rows` is the PC screen's row count: positions are clamped to the 80 x rows screen.
    // `line` and `col` are termkey's 1-based terminal coordinates.
    MouseAction event(TermKeyMouseEvent event, int button, int line, int col, int rows);
    unsigned buttons() const { return buttons_; }

private:
    unsigned buttons_ = 0;
    std::optional<MouseReport> last_;
};

}  // namespace host
