// The PC's screen in the terminal, drawn with ncursesw (term_screen.h). Curses stays in this file.
//
// Colour pairs are numbered by PC colours: 1 + foreground + 16 x background where the terminal has
// 257 pairs or more; 8-colour terminals use 1 + foreground + 8 x background, and where a terminal
// has exactly as many pairs as needed, pair 0 (curses' white on black) stands for 07h and 07h's own
// number for black on black.
//
// Curses only handles colours and the cells; the mouse reporting modes and the cursor's shape are
// set with the terminal's own strings around it: DECSET 1000/1003/1006 (which curses would only
// enable without motion) and the terminfo "Ss"/"Se" cursor-style capabilities.
#include "host/term_screen.h"

#include <curses.h>
#include <term.h>
// term.h's capability macros that clash with ordinary names.
#undef lines
#undef columns

#include <langinfo.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "host/term_glyphs.h"
#include "pc/cp437.h"

namespace host {

namespace {

constexpr int kMinLines = 25;
constexpr int kScreenColumnsShown = 80;
constexpr uint16_t kUnknownCell = 0xFFFF;
constexpr const char* kMouseOn = "\033[?1000h\033[?1003h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1006l\033[?1003l\033[?1000l";
constexpr int kBlinkingBlock = 1, kBlinkingUnderline = 3;

// A terminfo string capability, or empty when the terminal lacks it.
std::string capability(const char* name) {
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

std::string str(const char* s) { return s ? std::string(s) : std::string(); }

void put(const std::string& s) {
    if (!s.empty()) putp(s.c_str());
}

}  // namespace

std::unique_ptr<TerminalScreen> TerminalScreen::open(bool mono_adapter, std::string& error) {
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        const char* term = std::getenv("TERM");
        error = std::string("cannot use the terminal (TERM=") + (term ? term : "") + ")";
        return nullptr;
    }
    std::unique_ptr<TerminalScreen> s(new TerminalScreen());
    s->open_ = true;
    s->alternate_ = enter_ca_mode != nullptr && exit_ca_mode != nullptr;
    if (!s->alternate_) {
        // Without an alternate screen the picture replaces the terminal's contents: push them into
        // the scrollback first so that nothing is lost.
        for (int i = 0; i < LINES; ++i) std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    s->display_.mono_adapter = mono_adapter;
    s->display_.can_blink = !capability("blink").empty();
    if (has_colors() && start_color() == OK) {
        if (COLORS >= 256) s->display_.depth = ColourDepth::vga256;
        else if (COLORS >= 16) s->display_.depth = ColourDepth::sixteen;
        else s->display_.depth = ColourDepth::eight;
        s->init_pairs();
    } else {
        s->display_.depth = ColourDepth::none;
    }
    s->choose_glyphs();
    s->cursor_style_cap_ = capability("Ss");
    s->cursor_reset_cap_ = capability("Se");
    // Curses sets cbreak mode, which turns the signal characters back on: the keys stay the PC's.
    // ncursesw 6.4 flushes its output at every cursor movement until the screen has been through one
    // endwin and refresh (its "initial" state): go through them once, so that a frame goes out in one
    // write() instead of one per line.
    endwin();
    refresh();
    // endwin took the keypad out of application mode, which libtermkey had set.
    put(str(keypad_xmit));
    raw();
    // No look at the keyboard between lines of an update: libtermkey reads the keys.
    typeahead(-1);
    noecho();
    nonl();
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    std::fputs(kMouseOn, stdout);
    std::fflush(stdout);

    s->emergency_reset_ = std::string(kMouseOff) + (s->alternate_ ? str(exit_ca_mode) : "") +
                          str(exit_attribute_mode) + str(cursor_normal) + s->cursor_reset_cap_ +
                          str(keypad_local);
    return s;
}

TerminalScreen::~TerminalScreen() {
    if (open_) leave_to_terminal();
}

void TerminalScreen::init_pairs() {
    bool sixteen = display_.depth != ColourDepth::eight;
    int colours = sixteen ? 16 : 8;
    int needed = colours * colours;
    if (COLOR_PAIRS <= needed && sixteen && COLOR_PAIRS < needed) {
        display_.depth = ColourDepth::eight;  // too few pairs for 16 x 16
        sixteen = false;
        colours = 8;
        needed = 64;
    }
    pair_stride_ = colours;
    pair_zero_07_ = COLOR_PAIRS <= needed;
    // With a pair to spare, pair 0 is the terminal's own colours (the margins of the last picture, the
    // size message). Without, pair 0 keeps curses' default, white on black sent as such: 07h.
    if (!pair_zero_07_) use_default_colors();
    for (int bg = 0; bg < colours; ++bg)
        for (int fg = 0; fg < colours; ++fg) {
            CellStyle style;
            style.fg = fg;
            style.bg = bg;
            short pair = pair_for(style);
            if (pair == 0) continue;
            init_pair(pair, short(terminal_colour(fg, display_.depth)), short(terminal_colour(bg, display_.depth)));
        }
}

short TerminalScreen::pair_for(const CellStyle& style) {
    if (style.fg < 0 || display_.depth == ColourDepth::none) return 0;
    int n = style.fg + pair_stride_ * style.bg;
    if (!pair_zero_07_) return short(n + 1);
    int grey_on_black = 7;
    if (n == grey_on_black) return 0;
    if (n == 0) return short(grey_on_black);
    return short(n);
}

// In a UTF-8 locale every glyph is its Unicode character. Otherwise the line-drawing and block glyphs
// come from the terminal's alternate character set where its terminfo "acsc" has them, the others are
// written as themselves where the locale's character set has them, and the rest as ASCII stand-ins.
void TerminalScreen::choose_glyphs() {
    const char* codeset = nl_langinfo(CODESET);
    const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    const std::string acsc = capability("acsc");
    for (int ch = 0; ch < 256; ++ch) {
        const wchar_t u = wchar_t(pc::cp437::to_unicode(uint8_t(ch)));
        glyph_acs_[ch] = false;
        if (ch == 0) {
            glyph_[ch] = L' ';
            continue;
        }
        if (utf8 || u < 0x7F) {
            glyph_[ch] = u;
            continue;
        }
        const NarrowGlyph g = narrow_glyph(uint8_t(ch));
        // acsc lists pairs: the VT100 letter, then what the terminal sends for it.
        bool has_acs = false;
        for (size_t i = 0; g.acs && i < acsc.size(); i += 2)
            if (acsc[i] == g.acs) has_acs = true;
        if (has_acs) {
            glyph_[ch] = wchar_t(g.acs);
            glyph_acs_[ch] = true;
            continue;
        }
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        const bool shown = std::wcrtomb(bytes, u, &state) != size_t(-1) && wcwidth(u) == 1;
        glyph_[ch] = shown ? u : wchar_t(g.ascii);
    }
}

int TerminalScreen::lines() const { return LINES; }
int TerminalScreen::columns() const { return COLS; }

void TerminalScreen::resize(int lines, int columns) {
    resizeterm(lines, columns);
    clearok(curscr, TRUE);
    full_redraw_ = true;
}

void TerminalScreen::draw_cell(int row, int column, uint8_t ch, uint8_t attr) {
    CellStyle style = style_for(attr, display_);
    wchar_t text[CCHARW_MAX + 1] = {style.invisible ? L' ' : glyph_[ch], L'\0'};
    attr_t a = A_NORMAL;
    if (glyph_acs_[ch] && !style.invisible) {
        // curses' own line-drawing character for the letter: what this terminal and locale draw it as.
        attr_t acs_attrs = A_NORMAL;
        short acs_pair = 0;
        getcchar(NCURSES_WACS(char(glyph_[ch])), text, &acs_attrs, &acs_pair, nullptr);
        a |= acs_attrs;
    }
    if (style.bold) a |= A_BOLD;
    if (style.blink) a |= A_BLINK;
    if (style.underline) a |= A_UNDERLINE;
    if (style.reverse) a |= A_REVERSE;
    cchar_t cc;
    setcchar(&cc, text, a, pair_for(style), nullptr);
    mvadd_wch(row, column, &cc);  // the bottom-right cell reports ERR yet is drawn
}

void TerminalScreen::draw_margins(const Frame& frame, bool in_border) {
    CellStyle style = in_border ? border_style(frame.border, display_) : CellStyle{};
    cchar_t cc;
    wchar_t blank[2] = {L' ', L'\0'};
    setcchar(&cc, blank, A_NORMAL, pair_for(style), nullptr);
    for (int r = 0; r < LINES; ++r) {
        int from = r < frame.rows ? frame.columns : 0;
        for (int c = from; c < COLS; ++c) mvadd_wch(r, c, &cc);
    }
}

void TerminalScreen::draw_all(const Frame& frame, bool margins_in_border) {
    shown_.assign(size_t(frame.rows) * size_t(frame.columns), kUnknownCell);
    shown_rows_ = frame.rows;
    shown_columns_ = frame.columns;
    for (int r = 0; r < frame.rows; ++r)
        for (int c = 0; c < frame.columns; ++c) {
            size_t i = size_t(r) * size_t(frame.columns) + size_t(c);
            uint8_t ch = frame.cells[2 * i], attr = frame.cells[2 * i + 1];
            draw_cell(r, c, ch, attr);
            shown_[i] = uint16_t(ch | attr << 8);
        }
    draw_margins(frame, margins_in_border);
    shown_border_ = margins_in_border ? frame.border : -1;
}

void TerminalScreen::place_cursor(const Frame& frame) {
    bool visible = frame.cursor_shown && frame.cursor_row >= 0 && frame.cursor_row < frame.rows &&
                   frame.cursor_column >= 0 && frame.cursor_column < frame.columns;
    if (!visible) {
        curs_set(0);
        return;
    }
    move(frame.cursor_row, frame.cursor_column);
    if (cursor_style_cap_.empty()) {
        curs_set(frame.cursor_block ? 2 : 1);
        return;
    }
    curs_set(1);
}

void TerminalScreen::show_too_small() {
    erase();
    char first[96], second[96];
    std::snprintf(first, sizeof first, "Orvex needs a terminal of at least %d x %d.", kScreenColumnsShown,
                  std::max(kMinLines, shown_rows_));
    std::snprintf(second, sizeof second, "This one is %d x %d: please make it larger.", COLS, LINES);
    int top = std::max(0, LINES / 2 - 1);
    for (const char* text : {first, second}) {
        int width = int(std::strlen(text));
        mvaddnstr(top++, std::max(0, (COLS - width) / 2), text, COLS);
    }
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    std::fflush(stdout);
    too_small_ = true;
    full_redraw_ = true;
}

void TerminalScreen::render(const Frame& frame) {
    if (COLS < kScreenColumnsShown || LINES < std::max(kMinLines, frame.rows)) {
        shown_rows_ = frame.rows;
        show_too_small();
        return;
    }
    if (too_small_) {
        erase();
        too_small_ = false;
        full_redraw_ = true;
    }
    if (full_redraw_ || frame.rows != shown_rows_ || frame.columns != shown_columns_) {
        draw_all(frame, true);
        full_redraw_ = false;
    } else {
        for (int r = 0; r < frame.rows; ++r) {
            size_t row = size_t(r) * size_t(frame.columns);
            for (int c = 0; c < frame.columns; ++c) {
                size_t i = row + size_t(c);
                uint8_t ch = frame.cells[2 * i], attr = frame.cells[2 * i + 1];
                uint16_t v = uint16_t(ch | attr << 8);
                if (shown_[i] == v) continue;
                draw_cell(r, c, ch, attr);
                shown_[i] = v;
            }
        }
        if (shown_border_ != frame.border) {
            draw_margins(frame, true);
            shown_border_ = frame.border;
        }
    }
    place_cursor(frame);
    wnoutrefresh(stdscr);
    doupdate();
    int style = frame.cursor_block ? kBlinkingBlock : kBlinkingUnderline;
    if (!cursor_style_cap_.empty() && style != shown_cursor_style_) {
        put(tparm(cursor_style_cap_.c_str(), style));
        shown_cursor_style_ = style;
    }
    std::fflush(stdout);
}

void TerminalScreen::sound_bell() { beep(); }

void TerminalScreen::suspend() {
    if (!open_ || suspended_) return;
    suspended_ = true;
    curs_set(1);
    endwin();
    std::fputs(kMouseOff, stdout);
    if (shown_cursor_style_ >= 0) put(cursor_reset_cap_);
    std::fflush(stdout);
}

void TerminalScreen::resume() {
    if (!open_ || !suspended_) return;
    suspended_ = false;
    // The first refresh after endwin puts curses' modes and the alternate screen back.
    clearok(curscr, TRUE);
    refresh();
    std::fputs(kMouseOn, stdout);
    std::fflush(stdout);
    shown_cursor_style_ = -1;
    full_redraw_ = true;
}

void TerminalScreen::end_curses(bool keep_normal_screen) {
    if (!open_) return;
    open_ = false;
    if (keep_normal_screen) {
        // Curses would leave the alternate screen again and put the cursor on the bottom line.
        enter_ca_mode = nullptr;
        exit_ca_mode = nullptr;
    }
    curs_set(1);
    endwin();
    std::fputs(kMouseOff, stdout);
    if (shown_cursor_style_ >= 0) put(cursor_reset_cap_);
    std::fflush(stdout);
}

void TerminalScreen::leave_to_terminal() { end_curses(false); }

void TerminalScreen::leave_with_picture(const Frame& frame) {
    if (!open_) return;
    if (alternate_) {
        put(str(exit_ca_mode));
        // The terminal's own screen goes into its scrollback; the picture takes its place.
        put(str(tparm(cursor_address, LINES - 1, 0)));
        std::string down = scroll_forward ? scroll_forward : "\n";
        for (int i = 0; i < LINES; ++i) put(down);
        std::fflush(stdout);
    }
    clearok(curscr, TRUE);
    if (COLS >= kScreenColumnsShown && LINES >= frame.rows) {
        draw_all(frame, false);
        place_cursor(frame);
    } else {
        erase();
    }
    wnoutrefresh(stdscr);
    doupdate();
    std::fflush(stdout);
    end_curses(true);
    int row = std::clamp(frame.cursor_row, 0, std::max(0, LINES - 1));
    int column = std::clamp(frame.cursor_column, 0, std::max(0, COLS - 1));
    put(str(tparm(cursor_address, row, column)));
    std::fflush(stdout);
}

}  // namespace host
