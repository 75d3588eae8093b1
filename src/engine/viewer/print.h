// Printing the current topic on the DOS standard printer (handle 4): the whole page with its title,
// continuation headers after each form feed, and the optional filter to plain ASCII for printers
// without the PC character set. run_page (F4, Shift-F4) and the function menu call print_topic
// between show_printing(on) and show_printing(off) and beep when it fails.
#pragma once

#include <cstdint>

namespace orvex::viewer {
struct Engine;
}

namespace orvex::viewer {

constexpr uint16_t kPrintLinesF4 = 55;
constexpr uint16_t kPrintLinesShiftF4 = 77;
constexpr uint16_t kStandardPrinter = 4;
constexpr uint16_t kContinuedTitleLength = 65;

// Prints every line of the loaded page, `lines_per_page` text lines to a printed page. Returns 1, or
// 0 when the printer's status cannot be asked or the opening or a text line could not be sent; what
// was sent before a failure stays printed.
uint16_t print_topic(Engine& e, uint16_t lines_per_page);

// Sends the NUL-terminated `text` one byte at a time. `filtered` applies printer_filter: 1 maps the
// box and arrow characters to ASCII look-alikes and every other byte outside 20h-7Fh to '*'; 0
// blanks the twelve characters printers take as control codes; any other value sends all unchanged.
// Returns 0, or on failure the error code dos_call left in AX (the critical-error code after a
// cancelled device error), or -1 when DOS wrote fewer bytes than asked.
int16_t printer_write(Engine& e, const char* text, bool filtered);

// The byte printer_write sends for `c` under `filter` (the value of printer_filter), when filtered.
uint8_t printer_filter_byte(uint8_t c, uint8_t filter);

}  // namespace orvex::viewer
