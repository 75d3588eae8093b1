// What the terminal front end needs to know of a terminal, read from its terminfo entry.
//
// The strings are the entry's own, unexpanded; `expand` fills in a parameterised one. term_caps.cpp is
// the only file that includes terminfo's header (term.h defines a macro for every capability name, such
// as lines, columns and clear_screen).
#pragma once

#include <string>

namespace host {

struct TermCaps {
    std::string name;  // the TERM it was read for

    // Cursor movement and the screen.
    std::string cup;               // cursor_address (row, column)
    std::string hpa, vpa;          // column_address, row_address
    std::string cuf, cub, cud;     // parm_right/left/down_cursor (count)
    std::string cuf1, cub1, cud1;  // one cell right, left, down
    std::string cr, home, clear;   // carriage_return, cursor_home, clear_screen
    std::string ech;               // erase_chars (count): blanks in the current colours, cursor stays
    std::string el;                // clr_eol: blanks to the end of the line, cursor stays
    std::string csr;               // change_scroll_region (top, bottom)
    std::string ind, ri;           // scroll_forward, scroll_reverse (at the region's bottom or top line)
    std::string indn, rin;         // parm_index, parm_rindex (count)
    bool auto_margin = false;      // am: writing the last column wraps
    bool wrap_glitch = false;  // xenl: ... but only with the next character (VT100 behaviour)
    bool back_colour_erase = false;   // bce: erasing and scrolling fill with the current background
    std::string smam, rmam;        // enter/exit_am_mode

    // Rendition.
    std::string sgr0;                          // exit_attribute_mode
    std::string bold, blink, smul, rev;        // enter_bold/blink/underline/reverse_mode
    std::string smacs, rmacs, acsc;            // alternate character set and its letters
    std::string setaf, setab, op;              // set_a_foreground/background, orig_pair
    int colours = 0;                           // max_colors; 0 without setaf and setab

    // Modes and the rest.
    std::string smcup, rmcup;        // enter/exit_ca_mode (the alternate screen)
    std::string civis, cnorm, cvvis; // cursor invisible, normal, very visible
    std::string cursor_style, cursor_style_reset;  // the extended "Ss" (style) and "Se"
    std::string keypad_off;        // rmkx
    std::string bel, flash;
    int lines = 0, cols = 0;         // the entry's size, for a terminal that cannot report its own
};

// Reads the entry of terminal `term` (nullptr: $TERM) for output on `fd`. False with `error` set when
// there is no such entry or the terminal cannot address the cursor.
bool load_term_caps(const char* term, int fd, TermCaps& caps, std::string& error);

// `cap` with its parameters filled in (terminfo's tparm); empty when `cap` is.
std::string expand(const std::string& cap, int p1 = 0, int p2 = 0);

}  // namespace host
