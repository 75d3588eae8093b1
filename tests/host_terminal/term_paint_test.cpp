// The renderer over terminfo, checked against a terminal emulator: what the Painter sends for a
// sequence of pictures is fed to libvterm, and the emulator's screen must then show every frame
// cell (glyph, colours, attributes), the margins and the cursor. Sequences are drawn at random from
// the changes a viewer makes (runs of new text, rows scrolled as a block, the border, the cursor,
// another row count), for the terminal kinds the front end meets. Two cases check what the renderer
// is for: few bytes for a cursor move, and the terminal's scrolling for rows that moved.
#include "host/term_paint.h"

#include <fcntl.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "host/term_glyphs.h"
#include "pc/cp437.h"

namespace {

using host::ColourDepth;
using host::Display;
using host::Frame;
using host::Painter;
using host::TermCaps;

TermCaps caps_for(const char* term) {
    TermCaps caps;
    std::string error;
    int fd = ::open("/dev/null", O_WRONLY);
    const bool ok = host::load_term_caps(term, fd, caps, error);
    ::close(fd);
    EXPECT_TRUE(ok) << error;
    return caps;
}

Display display_for(const TermCaps& caps, bool mono = false) {
    Display d;
    d.mono_adapter = mono;
    d.can_blink = !caps.blink.empty();
    d.depth = caps.colours >= 256 ? ColourDepth::vga256 : caps.colours >= 16 ? ColourDepth::sixteen
              : caps.colours >= 8 ? ColourDepth::eight : ColourDepth::none;
    return d;
}

// A libvterm screen fed with the painter's bytes.
class Emulator {
public:
    Emulator(int rows, int columns) : rows_(rows), columns_(columns) {
        vt_ = vterm_new(rows, columns);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
            if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(self)->cursor_visible_ = value->boolean;
            return 1;
        };
        callbacks_.sb_pushline = [](int columns, const VTermScreenCell* cells, void* self) {
            std::string text;
            for (int c = 0; c < columns; ++c) pc::cp437::append_utf8(text, cells[c].chars[0] ? char32_t(cells[c].chars[0]) : U' ');
            static_cast<Emulator*>(self)->history.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
            return 1;
        };
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes) {
        vterm_input_write(vt_, bytes.data(), bytes.size());
        vterm_screen_flush_damage(screen_);
    }
    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
        return c;
    }
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    bool cursor_visible() const { return cursor_visible_; }
    // The text of each line the emulator's screen scrolled into its scrollback, blanks at its end cut.
    std::vector<std::string> history;
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // What letter `letter` of the alternate character set draws here.
    char32_t acs_glyph(const TermCaps& caps, char terminal_char) {
        char32_t& known = acs_[uint8_t(terminal_char)];
        if (known == 0) {
            Emulator probe(1, 4);
            probe.feed(caps.smacs + std::string(1, terminal_char) + caps.rmacs);
            known = probe.cell(0, 0).chars[0];
        }
        return known;
    }

private:
    int rows_, columns_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool cursor_visible_ = true;
    char32_t acs_[256] = {};
};

// Colour of an emulator cell as a terminal colour number, -1 for the terminal's own.
int colour_of(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return -100;  // RGB: never sent
}

char32_t decode_utf8(const std::string& s) {
    const auto b = [&](size_t i) { return char32_t(uint8_t(s[i])); };
    if (s.empty()) return 0;
    if (b(0) < 0x80) return b(0);
    if (b(0) < 0xE0) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    if (b(0) < 0xF0) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

struct Screen {
    int rows = 25, columns = 80;
    std::vector<uint8_t> cells;
    int cursor_row = 0, cursor_column = 0;
    bool cursor_shown = true;
    uint8_t border = 0;
    Frame frame() const {
        Frame f;
        f.cells = cells.data();
        f.rows = rows;
        f.columns = columns;
        f.cursor_row = cursor_row;
        f.cursor_column = cursor_column;
        f.cursor_shown = cursor_shown;
        f.border = border;
        return f;
    }
};

// Checks that the emulator shows `s` as the painter promises; the first mismatch is reported.
void expect_shows(Emulator& emu, const Screen& s, const TermCaps& caps, const Display& display,
                  const host::GlyphTable& glyphs, bool margins_in_border, const std::string& context) {
    for (int r = 0; r < emu.rows(); ++r)
        for (int c = 0; c < emu.columns(); ++c) {
            const bool in_frame = r < s.rows && c < s.columns;
            const uint8_t ch = in_frame ? s.cells[size_t(2 * (r * s.columns + c))] : ' ';
            const uint8_t attr = in_frame ? s.cells[size_t(2 * (r * s.columns + c) + 1)] : 0;
            host::CellStyle style = in_frame ? host::style_for(attr, display)
                                    : margins_in_border ? host::border_style(s.border, display) : host::CellStyle{};
            const host::Glyph& g = style.invisible ? glyphs[' '] : glyphs[ch];
            const char32_t want = g.acs ? emu.acs_glyph(caps, g.bytes[0]) : decode_utf8(g.bytes);
            const VTermScreenCell got = emu.cell(r, c);
            const char32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
            const int fg = style.fg < 0 ? -1 : host::terminal_colour(style.fg, display.depth);
            const int bg = style.bg < 0 ? -1 : host::terminal_colour(style.bg, display.depth);
            const bool blank = want == U' ';
            const std::string where = context + " at row " + std::to_string(r) + " column " + std::to_string(c);
            ASSERT_EQ(uint32_t(shown), uint32_t(want)) << where;
            ASSERT_EQ(colour_of(got.bg, false), bg) << where;
            if (!blank) {
                ASSERT_EQ(colour_of(got.fg, true), fg) << where;
            }
            ASSERT_EQ(bool(got.attrs.reverse), style.reverse) << where;
            if (!blank) {
                ASSERT_EQ(bool(got.attrs.bold), style.bold) << where;
                ASSERT_EQ(bool(got.attrs.blink), style.blink) << where;
            }
            ASSERT_EQ(bool(got.attrs.underline), style.underline) << where;
        }
    const bool visible = s.cursor_shown && s.cursor_row < s.rows && s.cursor_column < s.columns;
    if (!caps.civis.empty()) {
        ASSERT_EQ(emu.cursor_visible(), visible) << context;
    }
    if (visible) {
        ASSERT_EQ(emu.cursor().row, s.cursor_row) << context;
        ASSERT_EQ(emu.cursor().col, s.cursor_column) << context;
    }
}

// A viewer-like picture: rows of words in a few attributes, boxes, blanks.
constexpr uint8_t kAttrs[] = {0x1F, 0x1E, 0x1B, 0x70, 0x07, 0x4F, 0x9F, 0x00, 0x08, 0x01, 0x0F, 0xF0};
constexpr uint8_t kGlyphs[] = {'a', 'e', 'n', 's', 't', 'O', ' ', ' ', ' ', 0xCD, 0xBA, 0xC4, 0xB3, 0xDB, 0xB0,
                               0x18, 0x19, 0x00, 0xFF, 0xE3, 0x82, 0x9C, 0x10, 0x1E};

void random_run(Screen& s, std::mt19937& rng, int row) {
    std::uniform_int_distribution<int> column(0, s.columns - 1), length(1, 30), attr(0, sizeof kAttrs - 1),
        glyph(0, sizeof kGlyphs - 1);
    const int from = column(rng), n = length(rng);
    const uint8_t a = kAttrs[attr(rng)];
    for (int c = from; c < std::min(s.columns, from + n); ++c) {
        s.cells[size_t(2 * (row * s.columns + c))] = kGlyphs[glyph(rng)];
        s.cells[size_t(2 * (row * s.columns + c) + 1)] = a;
    }
}

void resize_screen(Screen& s, int rows, int columns, std::mt19937& rng) {
    s.rows = rows;
    s.columns = columns;
    s.cells.assign(size_t(2 * rows * columns), 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            s.cells[size_t(2 * (r * columns + c))] = ' ';
            s.cells[size_t(2 * (r * columns + c) + 1)] = 0x1F;
        }
        random_run(s, rng, r);
    }
}

void mutate(Screen& s, std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 9), row(0, s.rows - 1);
    switch (kind(rng)) {
    case 0: case 1: case 2: case 3:  // a few runs of new text
        for (int i = 0; i < 3; ++i) random_run(s, rng, row(rng));
        break;
    case 4: case 5: {  // a block of rows scrolled, new rows coming into view
        int a = row(rng), b = row(rng);
        if (a > b) std::swap(a, b);
        if (b - a < 2) break;
        std::uniform_int_distribution<int> by(1, std::max(1, (b - a) / 2));
        const int k = by(rng) * (kind(rng) < 5 ? 1 : -1);
        const size_t w = size_t(2 * s.columns);
        std::vector<uint8_t> old(s.cells);
        for (int r = a; r <= b; ++r) {
            const int source = r + k;
            if (source >= a && source <= b) std::copy_n(old.begin() + ptrdiff_t(size_t(source) * w), w, s.cells.begin() + ptrdiff_t(size_t(r) * w));
            else random_run(s, rng, r);
        }
        break;
    }
    case 6: s.border = uint8_t(row(rng) & 0x0F); break;
    case 7:
        s.cursor_shown = !s.cursor_shown;
        s.cursor_row = row(rng);
        s.cursor_column = row(rng) % s.columns;
        break;
    case 8:
        s.cursor_row = row(rng);
        s.cursor_column = (row(rng) * 3) % s.columns;
        break;
    default: for (int i = 0; i < 12; ++i) random_run(s, rng, row(rng)); break;
    }
}

struct Kind {
    const char* term;
    bool utf8;
    bool mono;
    int lines, columns;
};

TEST(TermPaint, TheEmulatorShowsEveryFrame) {
    const Kind kinds[] = {
        {"xterm-256color", true, false, 50, 100},
        {"xterm-256color", true, false, 25, 80},  // the bottom right cell written, no margins
        {"rxvt-unicode", true, false, 45, 90},    // 88 colours: the 16 of the terminal's own palette
        {"tmux-256color", true, false, 45, 80},   // no background colour erase
        {"linux", false, false, 45, 80},
        {"xterm", false, false, 45, 82},          // 8 colours, the alternate character set
        {"vt100", false, false, 45, 81},          // no colours: reverse video, no erase-characters
        {"xterm-256color", true, true, 30, 80},   // the monochrome adapter
    };
    for (const Kind& kind : kinds) {
        const TermCaps caps = caps_for(kind.term);
        const Display display = display_for(caps, kind.mono);
        const host::GlyphTable glyphs = host::make_glyphs(kind.utf8, caps.acsc);
        Painter painter(caps, display, glyphs);
        painter.resize(kind.lines, kind.columns);
        Emulator emu(kind.lines, kind.columns);
        std::mt19937 rng(12345);
        Screen s;
        resize_screen(s, 25, 80, rng);
        for (int step = 0; step < 400; ++step) {
            if (step % 97 == 96 && kind.lines >= 43) resize_screen(s, s.rows == 25 ? 43 : 25, 80, rng);
            else if (step % 131 == 130) resize_screen(s, s.rows, s.columns == 80 ? 40 : 80, rng);
            else if (step > 0) mutate(s, rng);
            if (step == 200) painter.forget();
            std::string out;
            painter.paint(s.frame(), true, out);
            emu.feed(out);
            const std::string context = std::string(kind.term) + (kind.utf8 ? "" : " (narrow)") +
                                        (kind.mono ? " (MDA)" : "") + " " + std::to_string(kind.lines) + "x" +
                                        std::to_string(kind.columns) + " step " + std::to_string(step);
            expect_shows(emu, s, caps, display, glyphs, true, context);
            if (testing::Test::HasFatalFailure()) return;
        }
        // The last picture again with the terminal's own colours around it, as the front end leaves it.
        std::string out;
        painter.paint(s.frame(), false, out);
        emu.feed(out);
        expect_shows(emu, s, caps, display, glyphs, false, std::string(kind.term) + " last picture");
        if (testing::Test::HasFatalFailure()) return;
    }
}

// Two runs of cells on two rows, as a cursor move between two links changes them: one address and one
// colour sequence per run, nothing else, whatever colours the terminal had in force.
TEST(TermPaint, ACursorMoveSendsAnAddressAndOneColourSequencePerRun) {
    const TermCaps caps = caps_for("xterm-256color");
    const Display display = display_for(caps);
    Painter painter(caps, display, host::make_glyphs(true, caps.acsc));
    painter.resize(25, 80);
    std::mt19937 rng(1);
    Screen s;
    resize_screen(s, 25, 80, rng);
    s.cursor_shown = false;
    std::string out;
    painter.paint(s.frame(), true, out);
    auto put = [&](int row, int column, const char* text, uint8_t attr) {
        for (int i = 0; text[i]; ++i) {
            s.cells[size_t(2 * (row * 80 + column + i))] = uint8_t(text[i]);
            s.cells[size_t(2 * (row * 80 + column + i) + 1)] = attr;
        }
    };
    put(6, 3, " Welcome ", 0x70);
    put(7, 3, " Starting the engine ", 0x1E);
    out.clear();
    painter.paint(s.frame(), true, out);
    put(6, 3, " Welcome ", 0x1E);
    put(7, 3, " Starting the engine ", 0x70);
    out.clear();
    painter.paint(s.frame(), true, out);
    // cup + one SGR of at most both colours + the text, for each run.
    const std::string sgr_yellow_on_blue = "\033[38;5;227;48;5;19m", sgr_black_on_grey = "\033[38;5;16;48;5;248m";
    const size_t fewest = std::string("\033[7;4H").size() + sgr_yellow_on_blue.size() + 9 +
                          std::string("\033[8;4H").size() + sgr_black_on_grey.size() + 21;
    EXPECT_LE(out.size(), fewest) << out;
    EXPECT_EQ(out.find("\033[m"), std::string::npos) << "no reset of the attributes: " << out;
    EXPECT_EQ(out.find("\033(B"), std::string::npos) << out;
}

// A page scrolled by one line inside a frame: the terminal scrolls the region, and only the line that
// comes into view (and what else changed) is drawn.
TEST(TermPaint, RowsThatMovedAsABlockAreScrolledByTheTerminal) {
    const TermCaps caps = caps_for("xterm-256color");
    const Display display = display_for(caps);
    const host::GlyphTable glyphs = host::make_glyphs(true, caps.acsc);
    for (int shift : {1, -1, 3}) {
        Painter painter(caps, display, glyphs);
        painter.resize(25, 80);
        Emulator emu(25, 80);
        std::mt19937 rng(7);
        Screen s;
        resize_screen(s, 25, 80, rng);
        for (int r = 3; r < 24; ++r)
            for (int c = 0; c < 80; ++c) s.cells[size_t(2 * (r * 80 + c))] = uint8_t('A' + (r * 7 + c) % 26);
        std::string out;
        painter.paint(s.frame(), true, out);
        emu.feed(out);
        const size_t full = out.size();
        // Rows 3-23 move by `shift`; the rows that come into view get new text.
        std::vector<uint8_t> old(s.cells);
        for (int r = 3; r < 24; ++r) {
            const int source = r + shift;
            if (source >= 3 && source < 24) std::copy_n(old.begin() + 160 * source, 160, s.cells.begin() + 160 * r);
            else for (int c = 0; c < 80; ++c) s.cells[size_t(2 * (r * 80 + c))] = 'z';
        }
        out.clear();
        painter.paint(s.frame(), true, out);
        emu.feed(out);
        expect_shows(emu, s, caps, display, glyphs, true, "shift " + std::to_string(shift));
        EXPECT_NE(out.find(host::expand(caps.csr, 3, 23)), std::string::npos) << "shift " << shift << ": " << out;
        EXPECT_LT(out.size() * 4, full) << "shift " << shift << ": " << out.size() << " bytes";
    }
}

// The rows a shell scrolled away go into the terminal's scrollback in order, whole, between pictures
// that change as a viewer's do; the pictures themselves never scroll anything into it, and the screen
// shows every frame after them.
TEST(TermPaint, HistoryRowsGoIntoTheScrollbackAndNothingElseDoes) {
    const Kind kinds[] = {
        {"tmux-256color", true, false, 25, 80},
        {"xterm-256color", true, false, 30, 100},
        {"vt100", false, false, 25, 80},
    };
    for (const Kind& kind : kinds) {
        const TermCaps caps = caps_for(kind.term);
        const Display display = display_for(caps);
        const host::GlyphTable glyphs = host::make_glyphs(kind.utf8, caps.acsc);
        Painter painter(caps, display, glyphs);
        painter.resize(kind.lines, kind.columns);
        painter.keep_history();
        Emulator emu(kind.lines, kind.columns);
        std::mt19937 rng(99);
        Screen s;
        resize_screen(s, 25, 80, rng);
        std::vector<std::string> pushed;
        for (int step = 0; step < 120; ++step) {
            const std::string context = std::string(kind.term) + " step " + std::to_string(step);
            if (step % 3 == 1) {
                const int count = std::array{1, 2, 7, 25, 61}[size_t(step / 3 % 5)];
                std::vector<uint8_t> rows(size_t(count) * 80 * 2);
                for (int r = 0; r < count; ++r) {
                    const int length = int(rng() % 81);
                    for (int c = 0; c < 80; ++c) {
                        const size_t at = size_t(2 * (r * 80 + c));
                        rows[at] = c < length ? uint8_t('a' + rng() % 26) : ' ';
                        rows[at + 1] = rng() % 4 == 0 ? 0x1E : 0x07;
                    }
                    std::string text(reinterpret_cast<const char*>(&rows[size_t(r) * 160]), 160);
                    std::string chars;
                    for (size_t i = 0; i < text.size(); i += 2) chars += text[i];
                    pushed.push_back(chars.substr(0, chars.find_last_not_of(' ') + 1));
                }
                std::string out;
                painter.push_history(s.frame(), rows.data(), count, out);
                emu.feed(out);
                ASSERT_EQ(emu.history.size(), pushed.size()) << context;
            }
            if (step % 4 == 2) {
                // The whole picture one row up, as a full-screen program scrolls (less, an editor).
                const size_t row_bytes = size_t(s.columns) * 2;
                std::copy(s.cells.begin() + ptrdiff_t(row_bytes), s.cells.end(), s.cells.begin());
                for (int c = 0; c < s.columns; ++c) s.cells[size_t((s.rows - 1) * s.columns + c) * 2] = uint8_t('A' + c % 26);
            } else {
                mutate(s, rng);
            }
            std::string out;
            painter.paint(s.frame(), true, out);
            emu.feed(out);
            ASSERT_EQ(emu.history.size(), pushed.size()) << context << ": a picture went into the scrollback";
            expect_shows(emu, s, caps, display, glyphs, true, context);
            if (testing::Test::HasFatalFailure()) return;
        }
        // The first rows pushed follow what the terminal's screen held at the start (blank lines).
        std::vector<std::string> got(emu.history.end() - ptrdiff_t(pushed.size()), emu.history.end());
        EXPECT_EQ(got, pushed) << kind.term;
    }
}

}  // namespace
