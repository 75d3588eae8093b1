// libvterm behind PtyScreen: the program's output decoded into PC cells, colours folded onto the 16
// text attributes, and PC keys turned into libvterm key events, so that the program's own modes
// (application cursor keys, keypad mode) decide the bytes it receives.
#include "host/pty_screen.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/cp437.h"

namespace host {

namespace {

// PC colour n as the VGA text palette shows it.
constexpr std::array<std::array<uint8_t, 3>, 16> kPcPalette = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};
// ANSI colour n (red = 1, blue = 4) as a PC colour (blue = 1, red = 4).
constexpr std::array<uint8_t, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kDefaultForeground = 7, kDefaultBackground = 0, kBrightBit = 8, kBlinkBit = 0x80;

// Look-alikes for characters that code page 437 lacks but Linux programs often print.
struct Fold {
    // Codes below 20h are allowed as a target, because video memory shows them as glyphs such as
    // arrows and does not act on them as controls.
    char32_t from;
    uint8_t to;
};
constexpr std::array kFolds = {
    Fold{U'\u2018', '\''}, Fold{U'\u2019', '\''}, Fold{U'\u201A', ','},  Fold{U'\u201C', '"'},
    Fold{U'\u201D', '"'},  Fold{U'\u2010', '-'},  Fold{U'\u2011', '-'},  Fold{U'\u2012', '-'},
    Fold{U'\u2013', '-'},  Fold{U'\u2014', '-'},  Fold{U'\u2026', 0xFA}, Fold{U'\u00A0', 0xFF},
    Fold{U'\u256D', 0xDA}, Fold{U'\u256E', 0xBF}, Fold{U'\u256F', 0xD9}, Fold{U'\u2570', 0xC0},
    Fold{U'\u2501', 0xC4}, Fold{U'\u2503', 0xB3}, Fold{U'\u250F', 0xDA}, Fold{U'\u2513', 0xBF},
    Fold{U'\u2517', 0xC0}, Fold{U'\u251B', 0xD9}, Fold{U'\u2523', 0xC3}, Fold{U'\u252B', 0xB4},
    Fold{U'\u2533', 0xC2}, Fold{U'\u253B', 0xC1}, Fold{U'\u254B', 0xC5}, Fold{U'\u2022', 0x07},
    Fold{U'\u00D7', 'x'},  Fold{U'\u2192', 0x1A}, Fold{U'\u2190', 0x1B}, Fold{U'\u2191', 0x18},
    Fold{U'\u2193', 0x19},
};

// Colours 16-255 of the 256-colour palette as xterm has them (libvterm's own cube and grey ramp
// differ): a 6x6x6 cube, then 24 greys.
std::array<uint8_t, 3> xterm_colour(uint8_t index) {
    constexpr std::array<uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
    constexpr uint8_t kCubeFirst = 16, kGreyFirst = 232, kGreyBase = 8, kGreyStep = 10;
    if (index >= kGreyFirst) {
        const auto grey = uint8_t(kGreyBase + kGreyStep * (index - kGreyFirst));
        return {grey, grey, grey};
    }
    const int cube = index - kCubeFirst;
    return {kCubeLevels[size_t(cube / 36)], kCubeLevels[size_t(cube / 6 % 6)], kCubeLevels[size_t(cube % 6)]};
}

uint8_t pc_colour(const VTermState* state, VTermColor c, uint8_t fallback) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return fallback;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        if (c.indexed.idx < 16) return uint8_t(kAnsiToPc[c.indexed.idx & 7] | (c.indexed.idx & kBrightBit));
        const std::array<uint8_t, 3> rgb = xterm_colour(c.indexed.idx);
        return nearest_pc_colour(rgb[0], rgb[1], rgb[2]);
    }
    vterm_state_convert_color_to_rgb(state, &c);
    return nearest_pc_colour(c.rgb.red, c.rgb.green, c.rgb.blue);
}

CellRect cell_rect(VTermRect r) { return {r.start_row, r.end_row, r.start_col, r.end_col}; }

// The shift keys held when the key was typed (the flags of 0040:0017 at that moment) as libvterm's
// modifiers.
int held_modifiers(uint8_t flags) {
    constexpr uint8_t kShiftBits = 0x03, kCtrlBit = 0x04, kAltBit = 0x08;
    return ((flags & kShiftBits) ? VTERM_MOD_SHIFT : 0) | ((flags & kCtrlBit) ? VTERM_MOD_CTRL : 0) |
           ((flags & kAltBit) ? VTERM_MOD_ALT : 0);
}

// Keys that int 16h reports by scan code: the named keys with and without Ctrl and Alt.
struct ScanKey {
    uint8_t scan;
    VTermKey key;
    // kNone lets key() add a held Shift; with any other value the table's modifier is sent alone.
    int modifier;  // VTermModifier bits the scan code itself stands for
};
constexpr int kNone = VTERM_MOD_NONE, kCtrl = VTERM_MOD_CTRL, kAlt = VTERM_MOD_ALT;
constexpr std::array kScanKeys = {
    ScanKey{0x47, VTERM_KEY_HOME, kNone},     ScanKey{0x48, VTERM_KEY_UP, kNone},
    ScanKey{0x49, VTERM_KEY_PAGEUP, kNone},   ScanKey{0x4B, VTERM_KEY_LEFT, kNone},
    ScanKey{0x4D, VTERM_KEY_RIGHT, kNone},    ScanKey{0x4F, VTERM_KEY_END, kNone},
    ScanKey{0x50, VTERM_KEY_DOWN, kNone},     ScanKey{0x51, VTERM_KEY_PAGEDOWN, kNone},
    ScanKey{0x52, VTERM_KEY_INS, kNone},      ScanKey{0x53, VTERM_KEY_DEL, kNone},
    ScanKey{0x77, VTERM_KEY_HOME, kCtrl},     ScanKey{0x8D, VTERM_KEY_UP, kCtrl},
    ScanKey{0x84, VTERM_KEY_PAGEUP, kCtrl},   ScanKey{0x73, VTERM_KEY_LEFT, kCtrl},
    ScanKey{0x74, VTERM_KEY_RIGHT, kCtrl},    ScanKey{0x75, VTERM_KEY_END, kCtrl},
    ScanKey{0x91, VTERM_KEY_DOWN, kCtrl},     ScanKey{0x76, VTERM_KEY_PAGEDOWN, kCtrl},
    ScanKey{0x92, VTERM_KEY_INS, kCtrl},      ScanKey{0x93, VTERM_KEY_DEL, kCtrl},
    ScanKey{0x97, VTERM_KEY_HOME, kAlt},      ScanKey{0x98, VTERM_KEY_UP, kAlt},
    ScanKey{0x99, VTERM_KEY_PAGEUP, kAlt},    ScanKey{0x9B, VTERM_KEY_LEFT, kAlt},
    ScanKey{0x9D, VTERM_KEY_RIGHT, kAlt},     ScanKey{0x9F, VTERM_KEY_END, kAlt},
    ScanKey{0xA0, VTERM_KEY_DOWN, kAlt},      ScanKey{0xA1, VTERM_KEY_PAGEDOWN, kAlt},
    ScanKey{0xA2, VTERM_KEY_INS, kAlt},       ScanKey{0xA3, VTERM_KEY_DEL, kAlt},
    ScanKey{0x01, VTERM_KEY_ESCAPE, kAlt},    ScanKey{0x0E, VTERM_KEY_BACKSPACE, kAlt},
    ScanKey{0x1C, VTERM_KEY_ENTER, kAlt},     ScanKey{0xA6, VTERM_KEY_KP_ENTER, kAlt},
    ScanKey{0x0F, VTERM_KEY_TAB, VTERM_MOD_SHIFT}, ScanKey{0x94, VTERM_KEY_TAB, kCtrl},
    ScanKey{0xA5, VTERM_KEY_TAB, kAlt},
};

// Alt with a character key: int 16h gives the scan code and no character.
// With Shift held too, the shifted character: Alt-Shift-A is ESC A, Alt-< is ESC <, as xterm sends them.
constexpr char kAltLetters[] = "qwertyuiop[]\0\0asdfghjkl;'`\0\\zxcvbnm,./";  // scan 10h..35h
constexpr char kAltShiftedLetters[] = "QWERTYUIOP{}\0\0ASDFGHJKL:\"~\0|ZXCVBNM<>?";
constexpr uint8_t kAltLettersFirst = 0x10;
constexpr char kAltDigits[] = "1234567890-=";  // scan 78h..83h
constexpr char kAltShiftedDigits[] = "!@#$%^&*()_+";
constexpr uint8_t kAltDigitsFirst = 0x78;

// Function keys: F1-F10 plain, Shift, Ctrl and Alt; F11 and F12 likewise.
bool function_key(uint8_t scan, int& n, int& mod) {
    struct Range {
        uint8_t first;
        int count, base, mod;
    };
    constexpr std::array kRanges = {
        Range{0x3B, 10, 1, kNone}, Range{0x54, 10, 1, VTERM_MOD_SHIFT}, Range{0x5E, 10, 1, kCtrl},
        Range{0x68, 10, 1, kAlt},  Range{0x85, 2, 11, kNone},           Range{0x87, 2, 11, VTERM_MOD_SHIFT},
        Range{0x89, 2, 11, kCtrl}, Range{0x8B, 2, 11, kAlt},
    };
    // `n` and `mod` are written only on a match. Scan 56h falls in the range starting at 54h, so n
    // = 1 + 2 = 3 with Shift: Shift-F3.
    for (const Range& r : kRanges)
        if (scan >= r.first && scan < r.first + r.count) {
            n = r.base + (scan - r.first);
            mod = r.mod;
            return true;
        }
    return false;
}

}  // namespace

uint8_t cp437_for(char32_t c) {
    // libvterm reports a cell nothing was written to as character 0.
    if (c == 0) return ' ';
    if (c >= 0x20 && c < 0x7F) return uint8_t(c);
    // Control codes 01h to 1Fh and 7Fh skip the code page lookup and match no fold, so they end as
    // the replacement glyph.
    if (c >= 0x80) {
        if (auto b = pc::cp437::from_unicode(c)) return *b;
    }
    for (const Fold& f : kFolds)
        if (f.from == c) return f.to;
    return kReplacementGlyph;
}

// Compares squared distances, which need no root and fit easily in a long. On a tie the lower
// colour number stays. Grey 128,128,128 is 3 × 42² = 5292 from colour 7 and 3 × 43² = 5547 from
// colour 8, so it becomes 7.
uint8_t nearest_pc_colour(uint8_t r, uint8_t g, uint8_t b) {
    uint8_t best = 0;
    long best_distance = -1;
    for (size_t i = 0; i < kPcPalette.size(); ++i) {
        long dr = long(r) - kPcPalette[i][0], dg = long(g) - kPcPalette[i][1], db = long(b) - kPcPalette[i][2];
        long d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance) {
            best = uint8_t(i);
            best_distance = d;
        }
    }
    return best;
}

// libvterm's state layer calls these with what the program's output does; ScreenCells keeps the
// result. Each returns 1: the operation is done.
struct PtyScreenCallbacks {
    static PtyScreen& of(void* user) { return *static_cast<PtyScreen*>(user); }
    static int putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
        PtyScreen& s = of(user);
        TextCell c = s.pen_;
        c.ch = cp437_for(info->chars[0]);
        s.cells_.put(pos.row, pos.col, c);
        // The right half of a wide glyph: a blank in the same colours.
        for (int k = 1; k < info->width; ++k) {
            c.ch = ' ';
            s.cells_.put(pos.row, pos.col + k, c);
        }
        s.damage(pos.row, pos.row + 1);
        return 1;
    }
    static int movecursor(VTermPos, VTermPos, int, void*) { return 1; }
    static int scrollrect(VTermRect rect, int down, int right, void* user) {
        PtyScreen& s = of(user);
        s.cells_.scroll(cell_rect(rect), down, right, s.blank());
        s.damage(rect.start_row, rect.end_row);
        return 1;
    }
    static int moverect(VTermRect dest, VTermRect src, void* user) {
        PtyScreen& s = of(user);
        s.cells_.move(cell_rect(dest), cell_rect(src));
        s.damage(dest.start_row, dest.end_row);
        return 1;
    }
    static int erase(VTermRect rect, int, void* user) {
        PtyScreen& s = of(user);
        s.cells_.erase(cell_rect(rect), s.blank());
        s.damage(rect.start_row, rect.end_row);
        return 1;
    }
    static int initpen(void* user) {
        of(user).pen_ = TextCell{};
        return 1;
    }
    static int setpenattr(VTermAttr attr, VTermValue* value, void* user) {
        PtyScreen& s = of(user);
        auto flag = [&](uint8_t bit) {
            s.pen_.flags = uint8_t(value->boolean ? s.pen_.flags | bit : s.pen_.flags & ~bit);
        };
        switch (attr) {
        case VTERM_ATTR_BOLD: flag(TextCell::kBold); break;
        case VTERM_ATTR_BLINK: flag(TextCell::kBlink); break;
        case VTERM_ATTR_REVERSE: flag(TextCell::kReverse); break;
        case VTERM_ATTR_FOREGROUND: s.pen_.fg = pc_colour(s.state_, value->color, kDefaultForeground); break;
        case VTERM_ATTR_BACKGROUND: s.pen_.bg = pc_colour(s.state_, value->color, kDefaultBackground); break;
        default: break;  // underline, italic, strike-through, fonts: the PC has no form for them
        }
        return 1;
    }
    static int settermprop(VTermProp prop, VTermValue* value, void* user) {
        PtyScreen& s = of(user);
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE: s.cursor_visible_ = value->boolean; break;
        case VTERM_PROP_ALTSCREEN:
            s.altscreen_ = value->boolean;
            s.cells_.set_alternate(value->boolean, s.blank());
            s.damage(0, s.rows_);
            break;
        case VTERM_PROP_MOUSE: s.mouse_mode_ = value->number; break;
        case VTERM_PROP_REVERSE:
            s.reverse_screen_ = value->boolean;
            s.damage(0, s.rows_);
            break;
        default: break;
        }
        return 1;
    }
    static int bell(void*) { return 1; }
    static int resize(int rows, int, VTermPos* delta, void* user) {
        PtyScreen& s = of(user);
        VTermPos pos;
        vterm_state_get_cursorpos(s.state_, &pos);
        delta->row = s.cells_.resize(rows, pos.row);
        return 1;
    }
    static int setlineinfo(int, const VTermLineInfo*, const VTermLineInfo*, void*) { return 1; }
    static void output(const char* bytes, size_t n, void* user) {
        of(user).sent_ += n;
        of(user).send_(std::string_view(bytes, n));
    }
};

PtyScreen::PtyScreen(int rows, std::function<void(std::string_view)> send)
    : rows_(rows), send_(std::move(send)), guard_(rows), cells_(rows, kPtyColumns) {
    vt_ = vterm_new(rows_, kPtyColumns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, PtyScreenCallbacks::output, this);
    state_ = vterm_obtain_state(vt_);
    vterm_state_set_bold_highbright(state_, 1);
    static const VTermStateCallbacks callbacks = [] {
        VTermStateCallbacks c;
        std::memset(&c, 0, sizeof c);
        c.putglyph = PtyScreenCallbacks::putglyph;
        c.movecursor = PtyScreenCallbacks::movecursor;
        c.scrollrect = PtyScreenCallbacks::scrollrect;
        c.moverect = PtyScreenCallbacks::moverect;
        c.erase = PtyScreenCallbacks::erase;
        c.initpen = PtyScreenCallbacks::initpen;
        c.setpenattr = PtyScreenCallbacks::setpenattr;
        c.settermprop = PtyScreenCallbacks::settermprop;
        c.bell = PtyScreenCallbacks::bell;
        c.resize = PtyScreenCallbacks::resize;
        c.setlineinfo = PtyScreenCallbacks::setlineinfo;
        return c;
    }();
    vterm_state_set_callbacks(state_, &callbacks, this);
    vterm_state_reset(state_, 1);
    cells_.take_scrolled();
    damage(0, rows_);
}

PtyScreen::~PtyScreen() { vterm_free(vt_); }

// An erased cell: the current background, as xterm and tmux erase (not the pen's other attributes).
TextCell PtyScreen::blank() const {
    TextCell c;
    c.bg = pen_.bg;
    return c;
}

// Keeps one half-open range of rows covering all changes. Marking 10..12 and then 20..21 gives
// 10..21, so the rows between are redrawn as well.
void PtyScreen::damage(int first, int last) {
    first = std::clamp(first, 0, rows_);
    last = std::clamp(last, 0, rows_);
    if (first >= last) return;
    // Equal bounds mean nothing is marked. Merging with the empty 0..0 would wrongly pull the
    // range up to row 0.
    if (damage_first_ == damage_last_) {
        damage_first_ = first;
        damage_last_ = last;
        return;
    }
    damage_first_ = std::min(damage_first_, first);
    damage_last_ = std::max(damage_last_, last);
}

// Hands the range out once: the caller has to draw it or lose it.
std::pair<int, int> PtyScreen::take_damage() {
    std::pair<int, int> d{damage_first_, damage_last_};
    damage_first_ = damage_last_ = 0;
    return d;
}

void PtyScreen::feed(std::string_view bytes) {
    if (bytes.empty()) return;
    const bool plain_before = guard_.plain_text_state();
    guarded_.clear();
    guard_.feed(bytes, guarded_);
    std::string_view rest = guarded_;
    // Output without a sequence in it, in modes where text is written as a teletype writes it:
    // whole lines are written here, and libvterm is told where the cursor went.
    const auto sequence = [](char c) { return c == 0x1B || c == 0x0E || c == 0x0F; };
    if (plain_before && guard_.plain_text_state() && std::none_of(rest.begin(), rest.end(), sequence)) {
        const size_t done = plain_lines(rest);
        rest.remove_prefix(done);
    }
    if (!rest.empty()) vterm_input_write(vt_, rest.data(), rest.size());
}

// Writes the lines at the start of `text` that hold only printable ASCII, carriage returns and line
// feeds and end before the last column (where a terminal's wrapping begins), as libvterm would with
// the current pen; returns how many bytes it wrote. The lines (a last one without its line feed
// included) are checked before any is written, so that libvterm takes over exactly where they end.
size_t PtyScreen::plain_lines(std::string_view text) {
    constexpr char kCarriageReturn = '\r', kLineFeed = '\n';
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    int row = pos.row, column = pos.col;
    if (row < 0 || row >= rows_ || column < 0 || column >= kPtyColumns) return 0;
    size_t done = 0;
    int first_row = row;
    bool scrolled = false;
    while (done < text.size()) {
        size_t end = text.find(kLineFeed, done);
        end = end == std::string_view::npos ? text.size() : end + 1;
        int c = column;
        bool plain = true;
        for (size_t i = done; i < end && plain; ++i) {
            const char b = text[i];
            if (b == kCarriageReturn) c = 0;
            else if (b == kLineFeed) break;
            else if (b < 0x20 || b > 0x7E || c >= kPtyColumns - 1) plain = false;
            else ++c;
        }
        if (!plain) break;
        TextCell cell = pen_;
        TextCell* cells = cells_.row(row);
        for (size_t i = done; i < end; ++i) {
            const char b = text[i];
            if (b == kCarriageReturn) {
                column = 0;
            } else if (b == kLineFeed) {
                if (row == rows_ - 1) {
                    cells_.scroll({0, rows_, 0, kPtyColumns}, 1, 0, blank());
                    scrolled = true;
                } else {
                    ++row;
                }
                cells = cells_.row(row);
            } else {
                cell.ch = uint8_t(b);
                cells[column++] = cell;
            }
        }
        done = end;
    }
    if (done == 0) return 0;
    damage(scrolled ? 0 : first_row, scrolled ? rows_ : row + 1);
    const std::string place = "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    vterm_input_write(vt_, place.data(), place.size());
    return done;
}

void PtyScreen::resize(int rows) {
    if (rows == rows_ || rows <= 0) return;
    rows_ = rows;
    guard_.set_rows(rows_);
    damage_first_ = std::min(damage_first_, rows_);
    damage_last_ = std::min(damage_last_, rows_);
    // The scroll region goes back to the whole screen, as xterm and tmux reset it on a resize
    // (libvterm 0.1.4 keeps one that no longer fits and then moves memory outside its screen); the
    // cursor stays where it was.
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    const std::string reset = "\x1b[r\x1b[" + std::to_string(pos.row + 1) + ";" + std::to_string(pos.col + 1) + "H";
    vterm_input_write(vt_, reset.data(), reset.size());
    const bool fewer = rows_ < cells_.rows();
    vterm_set_size(vt_, rows_, kPtyColumns);
    vterm_state_get_cursorpos(state_, &pos);
    if (pos.row < 0 || pos.row >= rows_) {
        std::string place = "\x1b[" + std::to_string(std::clamp(pos.row, 0, rows_ - 1) + 1) + ";" +
                            std::to_string(std::max(pos.col, 0) + 1) + "H";
        vterm_input_write(vt_, place.data(), place.size());
    }
    // libvterm 0.1.4 keeps a saved cursor below a smaller screen and writes there after a restore:
    // the save is moved to the cursor, which is on the screen now.
    if (fewer) vterm_input_write(vt_, "\x1b" "7", 2);
    damage(0, rows_);
}

std::vector<PcCell> PtyScreen::take_scrolled() {
    const std::vector<TextCell> rows = cells_.take_scrolled();
    std::vector<PcCell> out(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) out[i] = pc_cell(rows[i]);
    return out;
}

PcCell PtyScreen::cell(int row, int column) const { return pc_cell(cells_.at(row, column)); }

PcCell PtyScreen::pc_cell(const TextCell& c) const {
    return PcCell{c.ch, attributes_[size_t(reverse_screen_)][attribute_index(c)]};
}

// The PC attribute of every combination of colours and attributes, made once.
std::array<std::array<uint8_t, PtyScreen::kAttributeCombinations>, 2> PtyScreen::make_attributes() {
    std::array<std::array<uint8_t, kAttributeCombinations>, 2> table{};
    for (int reverse = 0; reverse < 2; ++reverse)
        for (size_t i = 0; i < kAttributeCombinations; ++i) {
            TextCell c;
            c.fg = uint8_t(i & 0x0F);
            c.bg = uint8_t((i >> 4) & 0x0F);
            c.flags = uint8_t(i >> 8);
            table[size_t(reverse)][i] = attribute_of(c, reverse != 0);
        }
    return table;
}

uint8_t PtyScreen::attribute_of(const TextCell& c, bool reverse_screen) {
    uint8_t fg = c.fg, bg = c.bg;
    if ((c.flags & TextCell::kBold) && fg < kBrightBit) fg = uint8_t(fg | kBrightBit);
    if (bool(c.flags & TextCell::kReverse) != reverse_screen) std::swap(fg, bg);
    // The background has eight colours while bit 7 is the blink bit: a bright one loses its
    // brightness, unless that would hide the text.
    if (bg >= kBrightBit) {
        bg = uint8_t(bg & 7);
        if (bg == fg) fg = uint8_t(fg | kBrightBit);
    }
    return uint8_t((bg << 4) | fg | ((c.flags & TextCell::kBlink) ? kBlinkBit : 0));
}

int PtyScreen::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    return std::clamp(pos.row, 0, rows_ - 1);
}

int PtyScreen::cursor_column() const {
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    return std::clamp(pos.col, 0, kPtyColumns - 1);
}

void PtyScreen::key(PcKey k, uint8_t interrupt_char) {
    const uint8_t scan = uint8_t(k.code >> 8), ch = uint8_t(k.code);
    constexpr uint8_t kGrey = 0xE0, kEscape = 0x1B, kBackspace = 0x08, kTab = 0x09, kReturn = 0x0D;
    constexpr uint8_t kLineFeed = 0x0A, kDelete = 0x7F, kCtrlC = 0x03;
    constexpr uint8_t kScanEsc = 0x01, kScanBackspace = 0x0E, kScanTab = 0x0F, kScanEnter = 0x1C;
    constexpr uint8_t kScanC = 0x2E, kScanGreyEnter = 0xE0;
    const int held = held_modifiers(k.shift_flags);
    auto named = [&](VTermKey key, int mod) { vterm_keyboard_key(vt_, key, VTermModifier(mod)); };
    // Alt with a character: ESC and the character, shifted when Shift was held, a control character
    // when Ctrl was (Ctrl-Alt-A is ESC 01h).
    auto alt_char = [&](char plain, char shifted) {
        char c = (held & VTERM_MOD_SHIFT) ? shifted : plain;
        if ((held & VTERM_MOD_CTRL) && c >= 0x40) c = char(c & 0x1F);
        const char bytes[2] = {kEscape, c};
        send_(std::string_view(bytes, 2));
    };

    if (k.code == 0 || (ch == kCtrlC && scan == kScanC)) {  // Ctrl-Break, Ctrl-C
        if (interrupt_char) send_(std::string_view(reinterpret_cast<const char*>(&interrupt_char), 1));
        return;
    }
    if (scan == kScanGreyEnter) {  // keypad Enter and keypad / on the enhanced read
        if (ch == kReturn) return named(VTERM_KEY_ENTER, kNone);
        if (ch == kLineFeed) return send_("\n");
        return vterm_keyboard_unichar(vt_, ch, VTERM_MOD_NONE);
    }
    if (ch == 0 || (ch == kGrey && scan != 0)) {
        int n = 0, mod = 0;
        // The BIOS has no word for Shift with most of these keys, nor for some combinations (Ctrl-Shift):
        // the shift keys held add what the scan code does not say.
        if (function_key(scan, n, mod)) return named(VTermKey(VTERM_KEY_FUNCTION(n)), mod | held);
        for (const ScanKey& s : kScanKeys)
            if (s.scan == scan) return named(s.key, s.modifier | held);
        if (scan >= kAltLettersFirst && scan < kAltLettersFirst + sizeof kAltLetters - 1 &&
            kAltLetters[scan - kAltLettersFirst])
            return alt_char(kAltLetters[scan - kAltLettersFirst], kAltShiftedLetters[scan - kAltLettersFirst]);
        if (scan >= kAltDigitsFirst && scan < kAltDigitsFirst + sizeof kAltDigits - 1)
            return alt_char(kAltDigits[scan - kAltDigitsFirst], kAltShiftedDigits[scan - kAltDigitsFirst]);
        if (ch == 0 && scan == 0x03) return send_(std::string_view("\0", 1));  // Ctrl-2: NUL
        return;
    }
    if (ch == kEscape && scan == kScanEsc) return named(VTERM_KEY_ESCAPE, kNone);
    if (ch == kBackspace && scan == kScanBackspace) return named(VTERM_KEY_BACKSPACE, kNone);
    if (ch == kDelete && scan == kScanBackspace) return named(VTERM_KEY_BACKSPACE, kCtrl);
    if (ch == kTab && scan == kScanTab) return named(VTERM_KEY_TAB, kNone);
    if (ch == kReturn && scan == kScanEnter) return named(VTERM_KEY_ENTER, kNone);
    if (ch == kLineFeed && scan == kScanEnter) return send_("\n");  // Ctrl-Enter, as xterm sends it
    if (ch == ' ' && (held & (VTERM_MOD_CTRL | VTERM_MOD_ALT))) {
        // Ctrl-Space is NUL; Alt puts ESC before it.
        const char bytes[2] = {kEscape, (held & VTERM_MOD_CTRL) ? '\0' : ' '};
        return send_((held & VTERM_MOD_ALT) ? std::string_view(bytes, 2) : std::string_view(bytes + 1, 1));
    }
    if (ch < 0x80) return vterm_keyboard_unichar(vt_, ch, VTERM_MOD_NONE);  // text and Ctrl-letters
    vterm_keyboard_unichar(vt_, uint32_t(pc::cp437::to_unicode(ch)), VTERM_MOD_NONE);
}

void PtyScreen::text(std::string_view bytes, bool paste) {
    if (!paste) return send_(bytes);
    const size_t before = sent_;
    vterm_keyboard_start_paste(vt_);  // puts out the opening bracket only in mode 2004
    if (sent_ == before) return send_(bytes);
    constexpr std::string_view kPasteEnd = "\x1b[201~";
    std::string inside(bytes);
    for (size_t at; (at = inside.find(kPasteEnd)) != std::string::npos;) inside.erase(at, kPasteEnd.size());
    send_(inside);
    vterm_keyboard_end_paste(vt_);
}

void PtyScreen::mouse(int row, int column, unsigned buttons) {
    if (!mouse_mode_) {
        // Remembered even while reports are off, so a button already held when the program turns
        // them on is not reported as a new press.
        mouse_buttons_ = buttons;
        return;
    }
    row = std::clamp(row, 0, rows_ - 1);
    column = std::clamp(column, 0, kPtyColumns - 1);
    // The move comes before the buttons because libvterm reports a button at the last position it
    // was told. The initial -1 makes the first report include a move.
    if (row != mouse_row_ || column != mouse_column_) {
        vterm_mouse_move(vt_, row, column, VTERM_MOD_NONE);
        mouse_row_ = row;
        mouse_column_ = column;
    }
    // PC bits: left, right, middle; xterm's buttons: 1 left, 2 middle, 3 right.
    constexpr int kXtermButton[] = {1, 3, 2};
    // XOR leaves the buttons that changed: from 001 to 011 only bit 1 differs, so xterm button 3
    // is pressed.
    for (unsigned bit = 0; bit < 3; ++bit)
        if (((buttons ^ mouse_buttons_) >> bit) & 1u)
            vterm_mouse_button(vt_, kXtermButton[bit], (buttons >> bit) & 1u, VTERM_MOD_NONE);
    mouse_buttons_ = buttons;
}

void PtyScreen::wheel(int steps) {
    if (!mouse_mode_) return;
    // libvterm's buttons 4 and 5 are the wheel's up and down.
    for (; steps < 0; ++steps) vterm_mouse_button(vt_, 4, true, VTERM_MOD_NONE);
    for (; steps > 0; --steps) vterm_mouse_button(vt_, 5, true, VTERM_MOD_NONE);
}

void PtyScreen::preload(const PcCell* cells, int rows, int row, int column) {
    std::string text = "\x1b[H\x1b[2J";
    int last_attr = -1;
    for (int r = 0; r < std::min(rows, rows_); ++r) {
        text += "\x1b[" + std::to_string(r + 1) + ";1H";
        int end = kPtyColumns;
        while (end > 0 && (cells[r * kPtyColumns + end - 1].ch == ' ' || cells[r * kPtyColumns + end - 1].ch == 0) &&
               cells[r * kPtyColumns + end - 1].attr == 0x07)
            --end;
        for (int c = 0; c < end; ++c) {
            const PcCell& cell = cells[r * kPtyColumns + c];
            if (cell.attr != last_attr) {
                uint8_t fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 7;
                auto ansi = [](uint8_t pc_colour) {
                    return std::distance(kAnsiToPc.begin(),
                                         std::find(kAnsiToPc.begin(), kAnsiToPc.end(), uint8_t(pc_colour & 7)));
                };
                text += "\x1b[0;" + std::to_string((fg & kBrightBit ? 90 : 30) + ansi(fg)) + ";" +
                        std::to_string(40 + ansi(bg)) + "m";
                last_attr = cell.attr;
            }
            pc::cp437::append_utf8(text, cell.ch == 0 ? U' ' : pc::cp437::to_unicode(cell.ch));
        }
    }
    text += "\x1b[0m\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    feed(text);
    cells_.take_scrolled();  // nothing of the PC's own screen scrolled away
}

}  // namespace host
