// The renderer over terminfo (term_paint.h).
//
// Costs are counted in bytes: every cursor movement is the shortest of the terminal's ways to get
// there (an address, a column or row address, a relative move, carriage return and line feed, or
// writing again the unchanged cells in between), and colour changes send only what differs from the
// colours in force. A change that ends with an attribute switched off needs sgr0 first; terminfo has
// no string that turns one attribute off.
#include "host/term_paint.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "host/term_glyphs.h"
#include "pc/cp437.h"

namespace host {

namespace {

constexpr int kUnknownColour = -2;
constexpr int kMaxOverwrite = 8;   // unchanged cells written again rather than skipped, at most
constexpr int kMaxBackspaces = 4;  // cub1 repeated rather than cub, at most
constexpr int kMinScrolledRows = 2;
constexpr int kMinScrollSaving = 32;  // cells a scroll must spare from drawing to be worth its strings
constexpr int kMinErased = 5;         // blanks erased with ech rather than written, at least
constexpr int kScreenColumnsMax = 80;

std::string utf8(char32_t u) {
    std::string s;
    if (u < 0x80) {
        s += char(u);
    } else if (u < 0x800) {
        s += char(0xC0 | (u >> 6));
        s += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        s += char(0xE0 | (u >> 12));
        s += char(0x80 | ((u >> 6) & 0x3F));
        s += char(0x80 | (u & 0x3F));
    } else {
        s += char(0xF0 | (u >> 18));
        s += char(0x80 | ((u >> 12) & 0x3F));
        s += char(0x80 | ((u >> 6) & 0x3F));
        s += char(0x80 | (u & 0x3F));
    }
    return s;
}

// The parameters of `s` when it is exactly one ANSI SGR sequence, ESC [ digits-and-semicolons m.
bool sgr_parameters(std::string_view s, std::string_view& params) {
    if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return false;
    params = s.substr(2, s.size() - 3);
    return params.find_first_not_of("0123456789;") == std::string_view::npos;
}

// How a cell style is sent: terminal colour numbers, -1 for the terminal's own.
Pen pen_of(const CellStyle& style, ColourDepth depth) {
    Pen p;
    p.fg = style.fg < 0 ? -1 : terminal_colour(style.fg, depth);
    p.bg = style.bg < 0 ? -1 : terminal_colour(style.bg, depth);
    p.bold = style.bold;
    p.blink = style.blink;
    p.underline = style.underline;
    p.reverse = style.reverse;
    return p;
}

// `one` sent `count` times.
std::string repeated(const std::string& one, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += one;
    return s;
}

// The shorter of two ways to say the same, where either may be missing (empty).
const std::string& shorter(const std::string& a, const std::string& b) {
    return !a.empty() && (b.empty() || a.size() < b.size()) ? a : b;
}

uint64_t row_hash(const uint32_t* cells, int count) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < count; ++i) h = (h ^ cells[i]) * 1099511628211ull;
    return h;
}

}  // namespace

GlyphTable make_glyphs(bool utf8_locale, const std::string& acsc) {
    GlyphTable table;
    for (int ch = 0; ch < 256; ++ch) {
        Glyph& g = table[size_t(ch)];
        const char32_t u = pc::cp437::to_unicode(uint8_t(ch));
        if (ch == 0) {
            g.bytes = " ";
            continue;
        }
        if (utf8_locale || u < 0x7F) {
            g.bytes = utf8(u);
            continue;
        }
        const NarrowGlyph narrow = narrow_glyph(uint8_t(ch));
        // acsc lists pairs: the VT100 letter, then the character the terminal draws it for.
        for (size_t i = 0; narrow.acs && i + 1 < acsc.size(); i += 2)
            if (acsc[i] == narrow.acs) {
                g.bytes = std::string(1, acsc[i + 1]);
                g.acs = true;
            }
        if (g.acs) continue;
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        const size_t n = std::wcrtomb(bytes, wchar_t(u), &state);
        if (n != size_t(-1) && wcwidth(wchar_t(u)) == 1) g.bytes.assign(bytes, n);
        else g.bytes = std::string(1, narrow.ascii);
    }
    return table;
}

Painter::Painter(const TermCaps& caps, const Display& display, const GlyphTable& glyphs)
    : caps_(caps), display_(display), glyphs_(glyphs) {
    for (int a = 0; a < 256; ++a) {
        const CellStyle style = style_for(uint8_t(a), display_);
        attr_pens_[size_t(a)] = pen_of(style, display_.depth);
        attr_invisible_[size_t(a)] = style.invisible;
    }
    for (const Glyph& g : glyphs_) uses_acs_ = uses_acs_ || g.acs;
    // What is known after sgr0: ANSI terminals reset their colours with it, and some end the
    // alternate character set too (xterm's "ESC ( B ESC [ m").
    const std::string& s = caps_.sgr0;
    size_t csi = s.rfind("\033[");
    std::string_view params;
    sgr0_resets_colours_ = csi != std::string::npos && sgr_parameters(std::string_view(s).substr(csi), params) &&
                           (params.empty() || params == "0");
    sgr0_ends_acs_ = !caps_.rmacs.empty() && s.find(caps_.rmacs) != std::string::npos;
    resize(caps_.lines > 0 ? caps_.lines : 25, caps_.cols > 0 ? caps_.cols : 80);
}

void Painter::resize(int lines, int columns) {
    lines_ = std::max(1, lines);
    columns_ = std::max(1, columns);
    forget();
}

void Painter::forget() {
    clear_first_ = true;
    shown_.clear();
    shown_rows_ = shown_columns_ = 0;
    margins_.assign(size_t(lines_), kMarginUnknown);
    pen_known_ = false;
    cursor_known_ = false;
    cursor_visibility_ = -1;
}

const Glyph& Painter::glyph_for(uint8_t ch, uint8_t attr) const {
    static const Glyph blank{" ", false};
    return attr_invisible_[attr] ? blank : glyphs_[ch];
}

Pen Painter::pen_for(uint8_t ch, uint8_t attr) const {
    Pen p = attr_pens_[attr];
    p.acs = glyph_for(ch, attr).acs;
    return p;
}

Pen Painter::margin_pen(int margin) const {
    if (margin == kMarginDefault) return Pen{};
    return pen_of(border_style(uint8_t(margin), display_), display_.depth);
}

// Appends a rendition string, merged into the SGR sequence that ends `out` when both are plain SGR
// sequences: "ESC[38;5;231m" then "ESC[48;5;19m" go out as "ESC[38;5;231;48;5;19m".
void Painter::append_rendition(const std::string& s, std::string& out) {
    if (s.empty()) return;
    std::string_view params;
    if (open_sgr_end_ == out.size() && sgr_parameters(s, params)) {
        out.pop_back();
        if (open_sgr_empty_) out += '0';
        out += ';';
        out += params.empty() ? std::string_view("0") : params;
        out += 'm';
        open_sgr_empty_ = false;
        open_sgr_end_ = out.size();
        return;
    }
    out += s;
    size_t csi = s.rfind("\033[");
    if (csi != std::string::npos && sgr_parameters(std::string_view(s).substr(csi), params)) {
        open_sgr_end_ = out.size();
        open_sgr_empty_ = params.empty();
    } else {
        open_sgr_end_ = std::string::npos;
    }
}

void Painter::set_pen(const Pen& want, std::string& out) {
    if (pen_known_ && pen_ == want) return;
    Pen now = pen_known_ ? pen_ : Pen{kUnknownColour, kUnknownColour};
    bool acs_known = pen_known_;
    const bool attribute_off = !pen_known_ || (now.bold && !want.bold) || (now.blink && !want.blink) ||
                               (now.underline && !want.underline) || (now.reverse && !want.reverse);
    if (attribute_off && !caps_.sgr0.empty()) {
        append_rendition(caps_.sgr0, out);
        now = Pen{};
        if (!sgr0_resets_colours_) now.fg = now.bg = kUnknownColour;
        acs_known = sgr0_ends_acs_ || !uses_acs_;
        now.acs = false;
    }
    if ((want.fg == -1 && now.fg != -1) || (want.bg == -1 && now.bg != -1)) {
        append_rendition(caps_.op, out);
        now.fg = now.bg = -1;
    }
    if (want.bold && !now.bold) append_rendition(caps_.bold, out);
    if (want.blink && !now.blink) append_rendition(caps_.blink, out);
    if (want.underline && !now.underline) append_rendition(caps_.smul, out);
    if (want.reverse && !now.reverse) append_rendition(caps_.rev, out);
    if (want.fg >= 0 && want.fg != now.fg) append_rendition(expand(caps_.setaf, want.fg), out);
    if (want.bg >= 0 && want.bg != now.bg) append_rendition(expand(caps_.setab, want.bg), out);
    if (uses_acs_ && (!acs_known || want.acs != now.acs)) append_rendition(want.acs ? caps_.smacs : caps_.rmacs, out);
    pen_ = want;
    pen_known_ = true;
}

void Painter::reset_pen(std::string& out) {
    open_sgr_end_ = std::string::npos;
    set_pen(Pen{}, out);
}

std::string Painter::movement(int row, int column) const {
    if (cursor_known_ && row_ == row && column_ == column) return {};
    std::string best = expand(caps_.cup, row, column);
    auto consider = [&](std::string s) {
        if (!s.empty() && s.size() < best.size()) best = std::move(s);
    };
    if (!cursor_known_) return best;
    if (row == row_) {
        consider(expand(caps_.hpa, column));
        if (column == 0) consider(caps_.cr);
        if (column > column_) {
            consider(expand(caps_.cuf, column - column_));
            if (column == column_ + 1) consider(caps_.cuf1);
        } else {
            consider(expand(caps_.cub, column_ - column));
            if (column_ - column <= kMaxBackspaces) consider(repeated(caps_.cub1, column_ - column));
        }
    } else if (column == column_) {
        consider(expand(caps_.vpa, row));
        if (row == row_ + 1) consider(caps_.cud1);
    }
    // The line feed only moves down: output post-processing is off while the screen is ours.
    if (row == row_ + 1 && column == 0 && !caps_.cr.empty() && caps_.cud1 == "\n") consider(caps_.cr + "\n");
    return best;
}

void Painter::move_to(int row, int column, std::string& out) {
    const std::string s = movement(row, column);
    if (s.empty() && cursor_known_) return;
    out += s;
    open_sgr_end_ = std::string::npos;
    row_ = row;
    column_ = column;
    cursor_known_ = true;
}

// Writes one glyph where the cursor is. The last column leaves the cursor in the margin's limbo (or
// wrapped), so its place is unknown after; the bottom right cell of a terminal that scrolls when it
// is written is written with automatic margins off, or not at all.
void Painter::put_glyph(int row, int column, const Glyph& g, std::string& out) {
    const bool last_column = column == columns_ - 1;
    const bool scrolls = last_column && row == lines_ - 1 && caps_.auto_margin && !caps_.wrap_glitch;
    if (scrolls && (caps_.rmam.empty() || caps_.smam.empty())) return;
    if (scrolls) out += caps_.rmam;
    out += g.bytes;
    open_sgr_end_ = std::string::npos;
    if (scrolls) out += caps_.smam;
    column_ = column + 1;
    if (last_column) cursor_known_ = false;
}

// Blanks in the current pen from (row, column) on, the cursor at their start: erased where the
// terminal can erase in that pen, else written.
void Painter::put_blanks(int row, int column, int count, std::string& out) {
    move_to(row, column, out);
    const bool erase_keeps_pen = !pen_.reverse && !pen_.underline && !pen_.acs &&
                                 (caps_.back_colour_erase || (pen_.fg == -1 && pen_.bg == -1));
    if (erase_keeps_pen && !caps_.ech.empty()) {
        std::string erase = expand(caps_.ech, count);
        if (erase.size() < size_t(count)) {
            out += erase;
            open_sgr_end_ = std::string::npos;
            return;
        }
    }
    static const Glyph blank{" ", false};
    for (int c = column; c < column + count; ++c) put_glyph(row, c, blank, out);
}

void Painter::paint_row(const Frame& frame, int row, std::string& out) {
    const int width = frame.columns;
    uint32_t* shown = shown_.data() + size_t(row) * size_t(width);
    const uint8_t* cells = frame.cells + size_t(row) * size_t(width) * 2;
    auto cell = [&](int c) { return uint32_t(cells[2 * c]) | uint32_t(cells[2 * c + 1]) << 8; };
    for (int c = 0; c < width;) {
        if (shown[c] == cell(c)) {
            ++c;
            continue;
        }
        const uint8_t ch = cells[2 * c], attr = cells[2 * c + 1];
        const Glyph& g = glyph_for(ch, attr);
        // Reaching column c along the row: the unchanged cells in between are written again when
        // they are all in the current pen or all in the new cell's, and that is shorter than moving.
        const Pen pen = pen_for(ch, attr);
        if (cursor_known_ && pen_known_ && row_ == row && column_ < c && c - column_ <= kMaxOverwrite) {
            std::string again;
            bool in_current = true, in_new = true;
            for (int k = column_; k < c; ++k) {
                const Pen gap = pen_for(cells[2 * k], cells[2 * k + 1]);
                in_current = in_current && gap == pen_;
                in_new = in_new && gap == pen;
                again += glyph_for(cells[2 * k], cells[2 * k + 1]).bytes;
            }
            if ((in_current || in_new) && again.size() < movement(row, c).size()) {
                if (!in_current) set_pen(pen, out);
                out += again;
                open_sgr_end_ = std::string::npos;
                column_ = c;
            }
        }
        set_pen(pen, out);
        // A run of one blank: erased in one go where that is shorter.
        if (g.bytes == " " && !g.acs) {
            int end = c + 1;
            while (end < width && cell(end) == cell(c) && shown[end] != cell(end)) ++end;
            if (end - c >= kMinErased) {
                put_blanks(row, c, end - c, out);
                for (int k = c; k < end; ++k) shown[k] = cell(k);
                c = end;
                continue;
            }
        }
        move_to(row, c, out);
        put_glyph(row, c, g, out);
        shown[c] = cell(c);
        ++c;
    }
}

void Painter::paint_margin(const Frame& frame, int row, int margin, std::string& out) {
    const int from = row < frame.rows ? frame.columns : 0;
    if (from < columns_) {
        set_pen(margin_pen(margin), out);
        put_blanks(row, from, columns_ - from, out);
    }
    margins_[size_t(row)] = margin;
}

// Rows that moved up or down as a block since the last picture are moved with the terminal's
// scrolling region rather than drawn again; the rows that come into view are drawn after. Returns
// whether it scrolled.
bool Painter::scroll_rows(const Frame& frame, std::string& out) {
    const int rows = frame.rows, width = frame.columns;
    if (rows < 3 || caps_.csr.empty()) return false;
    const size_t n = static_cast<size_t>(rows);
    std::vector<uint64_t> now(n), before(n);
    std::vector<uint32_t> row_cells(static_cast<size_t>(width));
    std::vector<int> differing(n);  // cells of each row that differ from what is shown there
    int changed = 0;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* cells = frame.cells + size_t(r) * size_t(width) * 2;
        for (int c = 0; c < width; ++c) row_cells[size_t(c)] = uint32_t(cells[2 * c]) | uint32_t(cells[2 * c + 1]) << 8;
        now[size_t(r)] = row_hash(row_cells.data(), width);
        const uint32_t* shown = shown_.data() + size_t(r) * size_t(width);
        before[size_t(r)] = row_hash(shown, width);
        for (int c = 0; c < width; ++c) differing[size_t(r)] += row_cells[size_t(c)] != shown[c];
        if (differing[size_t(r)]) ++changed;
    }
    if (changed < kMinScrolledRows) return false;
    auto same = [&](int r, int source) {
        if (now[size_t(r)] != before[size_t(source)] || now[size_t(r)] == before[size_t(r)]) return false;
        const uint8_t* cells = frame.cells + size_t(r) * size_t(width) * 2;
        const uint32_t* shown = shown_.data() + size_t(source) * size_t(width);
        for (int c = 0; c < width; ++c)
            if (shown[c] != (uint32_t(cells[2 * c]) | uint32_t(cells[2 * c + 1]) << 8)) return false;
        return true;
    };
    int best_from = 0, best_to = -1, best_shift = 0, best_saving = 0;
    for (int shift = -(rows - 1); shift <= rows - 1; ++shift) {
        if (shift == 0) continue;
        if (shift > 0 ? (caps_.ind.empty() && caps_.indn.empty()) : (caps_.ri.empty() && caps_.rin.empty())) continue;

        int run_from = -1, run_saving = 0;
        for (int r = 0; r <= rows; ++r) {
            const int source = r + shift;
            const bool moved = r < rows && source >= 0 && source < rows && same(r, source);
            if (moved && run_from < 0) {
                run_from = r;
                run_saving = 0;
            }
            if (moved) run_saving += differing[size_t(r)];
            if (!moved && run_from >= 0) {
                // The rows that scroll into view are drawn again, even where they showed the right cells.
                const int count = std::abs(shift);
                const int revealed = shift > 0 ? r : run_from - count;
                for (int k = revealed; k < revealed + count; ++k) run_saving -= width - differing[size_t(k)];
                // Rows scrolled up off the top line would go into a scrollback the screen keeps.
                const bool pushes = keep_history_ && shift > 0 && run_from == 0;
                if (!pushes && r - run_from >= kMinScrolledRows && run_saving >= kMinScrollSaving &&
                    run_saving > best_saving) {
                    best_from = run_from;
                    best_to = r - 1;
                    best_shift = shift;
                    best_saving = run_saving;
                }
                run_from = -1;
            }
        }
    }
    if (best_saving == 0) return false;

    const int count = std::abs(best_shift);
    const int top = best_shift > 0 ? best_from : best_from - count;
    const int bottom = best_shift > 0 ? best_to + count : best_to;
    out += expand(caps_.csr, top, bottom);
    cursor_known_ = false;  // setting the region homes the cursor on most terminals
    open_sgr_end_ = std::string::npos;
    if (best_shift > 0) {
        move_to(bottom, 0, out);
        out += shorter(expand(caps_.indn, count), repeated(caps_.ind, count));
    } else {
        move_to(top, 0, out);
        out += shorter(expand(caps_.rin, count), repeated(caps_.ri, count));
    }
    out += expand(caps_.csr, 0, lines_ - 1);
    cursor_known_ = false;
    open_sgr_end_ = std::string::npos;

    // What the terminal shows now: the block moved, the rows scrolled into view unknown.
    const size_t w = size_t(width);
    std::vector<uint32_t> old(shown_.begin() + ptrdiff_t(size_t(top) * w), shown_.begin() + ptrdiff_t(size_t(bottom + 1) * w));
    std::vector<int> old_margins(margins_.begin() + top, margins_.begin() + bottom + 1);
    for (int r = top; r <= bottom; ++r) {
        const int source = r + best_shift;
        const bool inside = source >= top && source <= bottom;
        for (size_t c = 0; c < w; ++c)
            shown_[size_t(r) * w + c] = inside ? old[size_t(source - top) * w + c] : kUnknownCell;
        margins_[size_t(r)] = inside ? old_margins[size_t(source - top)] : kMarginUnknown;
    }
    return true;
}

void Painter::place_cursor(const Frame& frame, std::string& out) {
    const bool visible = frame.cursor_shown && frame.cursor_row >= 0 && frame.cursor_row < frame.rows &&
                         frame.cursor_column >= 0 && frame.cursor_column < frame.columns;
    int want = 0;
    if (visible) {
        move_to(frame.cursor_row, frame.cursor_column, out);
        // Where the terminal sets the cursor's shape itself (term_screen.cpp), its normal form.
        want = frame.cursor_block && caps_.cursor_style.empty() && !caps_.cvvis.empty() ? 2 : 1;
    }
    if (want == cursor_visibility_) return;
    out += want == 0 ? caps_.civis : want == 2 ? caps_.cvvis : caps_.cnorm;
    open_sgr_end_ = std::string::npos;
    cursor_visibility_ = want;
}

void Painter::paint(const Frame& frame, bool margins_in_border, std::string& out) {
    open_sgr_end_ = std::string::npos;
    const size_t cells = size_t(frame.rows) * size_t(frame.columns);
    // A frame of another size leaves the old one's cells where margins now go: start afresh.
    if (frame.rows != shown_rows_ || frame.columns != shown_columns_ || shown_.size() != cells) clear_first_ = true;
    if (clear_first_) {
        set_pen(Pen{}, out);
        if (!caps_.clear.empty() && !keep_history_) {
            out += caps_.clear;
            open_sgr_end_ = std::string::npos;
            margins_.assign(size_t(lines_), kMarginDefault);
        } else {
            margins_.assign(size_t(lines_), kMarginUnknown);
        }
        cursor_known_ = false;
        clear_first_ = false;
        shown_.assign(cells, kUnknownCell);
        shown_rows_ = frame.rows;
        shown_columns_ = frame.columns;
    } else {
        scroll_rows(frame, out);
    }
    for (int r = 0; r < frame.rows && r < lines_; ++r) paint_row(frame, r, out);
    const int margin = margins_in_border ? int(frame.border & 0x0F) : kMarginDefault;
    for (int r = 0; r < lines_; ++r)
        if (margins_[size_t(r)] != margin) paint_margin(frame, r, margin, out);
    place_cursor(frame, out);
}

// One row for the scrollback at terminal row `row`, unless the terminal shows it there already: the
// PC's plain attribute (07h) in the terminal's own colours, as the shell's text would be in a plain
// terminal's scrollback, other attributes as the picture has them, and the blanks at its end
// erased to the end of the line.
void Painter::history_row(const uint8_t* cells, int width, int row, std::string& out) {
    constexpr uint8_t kPlain = 0x07;
    const uint32_t* shown = shown_.data() + size_t(row) * size_t(width);
    bool same = margins_[size_t(row)] == kMarginDefault || width == columns_;
    for (int c = 0; c < width && same; ++c) same = shown[c] == (uint32_t(cells[2 * c]) | uint32_t(cells[2 * c + 1]) << 8);
    if (same) return;
    int end = width;
    while (end > 0 && (cells[2 * (end - 1)] == ' ' || cells[2 * (end - 1)] == 0) && cells[2 * (end - 1) + 1] == kPlain) --end;
    if (cursor_known_ && row_ == row - 1 && !caps_.cr.empty() && caps_.cud1 == "\n") {
        out += caps_.cr;  // the usual way from one row to the next, without working out the shortest
        out += '\n';
        open_sgr_end_ = std::string::npos;
        row_ = row;
        column_ = 0;
    } else {
        move_to(row, 0, out);
    }
    // The common row, plain ASCII text: its characters as they are.
    bool ascii = end < columns_;
    char text[kScreenColumnsMax];
    for (int c = 0; c < end && ascii; ++c) {
        ascii = cells[2 * c + 1] == kPlain && cells[2 * c] >= 0x20 && cells[2 * c] < 0x7F && c < kScreenColumnsMax;
        if (ascii) text[c] = char(cells[2 * c]);
    }
    if (ascii) {
        set_pen(Pen{}, out);
        out.append(text, size_t(end));
        open_sgr_end_ = std::string::npos;
        column_ = end;
        end = 0;
    }
    for (int c = 0; c < end; ++c) {
        const uint8_t ch = cells[2 * c], attr = cells[2 * c + 1];
        Pen pen = attr == kPlain ? Pen{} : pen_for(ch, attr);
        pen.acs = glyph_for(ch, attr).acs;
        set_pen(pen, out);
        put_glyph(row, c, glyph_for(ch, attr), out);
    }
    if (column_ < columns_ && cursor_known_) {
        set_pen(Pen{}, out);
        if (!caps_.el.empty()) {
            out += caps_.el;
            open_sgr_end_ = std::string::npos;
        } else {
            put_blanks(row, column_, columns_ - column_, out);
        }
    }
    margins_[size_t(row)] = kMarginDefault;
}

void Painter::push_history(const Frame& frame, const uint8_t* rows, int count, std::string& out) {
    const int width = frame.columns, group = std::min(frame.rows, lines_);
    if (count <= 0 || group <= 0 || width > columns_) return;
    open_sgr_end_ = std::string::npos;
    if (clear_first_ || shown_rows_ != frame.rows || shown_columns_ != width) {
        // Nothing known of the screen: every cell is written.
        clear_first_ = false;
        shown_.assign(size_t(frame.rows) * size_t(width), kUnknownCell);
        shown_rows_ = frame.rows;
        shown_columns_ = width;
        margins_.assign(size_t(lines_), kMarginUnknown);
    }
    if (cursor_visibility_ != 0 && !caps_.civis.empty()) {
        out += caps_.civis;
        cursor_visibility_ = 0;
    }
    const std::string& down = !caps_.ind.empty() ? caps_.ind : caps_.cud1;
    const size_t w = size_t(width);
    for (int done = 0; done < count;) {
        const int n = std::min(group, count - done);
        for (int r = 0; r < n; ++r) history_row(rows + (size_t(done) + size_t(r)) * w * 2, width, r, out);
        // Lines come in at the bottom in the terminal's own colours (a bce terminal fills them with
        // the current background).
        reset_pen(out);
        move_to(lines_ - 1, 0, out);
        for (int k = 0; k < n; ++k) out += down;
        open_sgr_end_ = std::string::npos;
        if (done == 0 && n == count) {
            for (int r = 0; r < shown_rows_; ++r)
                for (size_t c = 0; c < w; ++c)
                    shown_[size_t(r) * w + c] = r + n < shown_rows_ ? shown_[size_t(r + n) * w + c] : kUnknownCell;
            for (int r = 0; r < lines_; ++r) margins_[size_t(r)] = r + n < lines_ ? margins_[size_t(r + n)] : kMarginUnknown;
        } else if (done == 0) {
            // A whole screen's rows went up: nothing shown before is left.
            std::fill(shown_.begin(), shown_.end(), kUnknownCell);
            std::fill(margins_.begin(), margins_.end(), kMarginUnknown);
        }
        done += n;
    }
}

}  // namespace host
