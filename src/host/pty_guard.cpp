// OutputGuard: a small parser of the ECMA-48 sequence forms (escape sequences, CSI, the strings of
// OSC, DCS, SOS, PM and APC), enough to hold each CSI whole and look at it before libvterm does.
// Text runs are copied through in one append; only sequences cost a look at each byte.
#include "host/pty_guard.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

constexpr char kEsc = 0x1B, kBel = 0x07, kCan = 0x18, kSub = 0x1A, kShiftOut = 0x0E, kShiftIn = 0x0F;
constexpr char kDel = 0x7F;
constexpr size_t kMaxEscapeBytes = 8;     // ESC, intermediates and the final of an escape sequence
constexpr size_t kMaxMarkerBytes = 4;     // private markers or intermediates of one CSI
constexpr int kMissing = -1;
// DEC private modes the guard follows.
constexpr long kModeOrigin = 6, kModeSideMargins = 69;
constexpr long kModeInsert = 4, kModeNewLine = 20;  // ANSI modes
constexpr long kModeColumns = 3, kModeAltScreen = 47, kModeAltScreen1047 = 1047, kModeSaveCursor = 1048;
constexpr long kModeAltScreenSaved = 1049;
// SGR colours given with a sub-selector: 38 foreground, 48 background, 58 underline; 5 a palette index
// (one number follows), 2 RGB (three follow).
constexpr long kSgrForeground = 38, kSgrBackground = 48, kSgrUnderlineColour = 58;
constexpr long kSelectIndexed = 5, kSelectRgb = 2;
// What xterm does at the 132-column switch, on a screen that stays 80 wide: margins reset, screen
// cleared, cursor home.
constexpr std::string_view kColumnSwitchClear = "\x1b[r\x1b[2J\x1b[H";
constexpr long kRepeatColumns = 80;  // a screenful of repeats is the most that can show

bool is_c0(unsigned char c) { return c < 0x20; }

// One parameter of a CSI: its bytes in the parameter string and the separator after it (';', ':'
// or 0 for the last).
struct Arg {
    std::string_view text;
    char separator = 0;
};

std::vector<Arg> split_args(std::string_view params) {
    std::vector<Arg> args;
    if (params.empty()) return args;
    size_t start = 0;
    for (size_t i = 0; i <= params.size(); ++i) {
        if (i < params.size() && params[i] != ';' && params[i] != ':') continue;
        args.push_back({params.substr(start, i - start), i < params.size() ? params[i] : char(0)});
        start = i + 1;
    }
    return args;
}

// The value of a parameter, saturating at OutputGuard::kMaxValue + 1; kMissing when empty.
long value_of(std::string_view text) {
    if (text.empty()) return kMissing;
    long v = 0;
    for (char c : text) {
        v = v * 10 + (c - '0');
        if (v > long(OutputGuard::kMaxValue)) return long(OutputGuard::kMaxValue) + 1;
    }
    return v;
}

// A parameter as it is passed on: as it came, unless its value is above the cap.
void append_arg(std::string_view text, std::string& out) {
    if (value_of(text) > long(OutputGuard::kMaxValue)) out += std::to_string(OutputGuard::kMaxValue);
    else out += text;
}

// The end of the SGR unit that starts at `i`: as many parameters as libvterm takes together (a colour
// with its sub-selector and values), widened so that a colon group is never cut.
size_t sgr_unit_end(const std::vector<Arg>& args, size_t i) {
    size_t take = 1;
    const long v = value_of(args[i].text);
    if ((v == kSgrForeground || v == kSgrBackground || v == kSgrUnderlineColour) && i + 1 < args.size()) {
        const long select = value_of(args[i + 1].text);
        take = 2 + (select == kSelectIndexed ? 1 : select == kSelectRgb ? 3 : 0);
    }
    size_t j = std::min(i + take, args.size());
    while (j < args.size() && args[j - 1].separator == ':') ++j;
    return j;
}

}  // namespace

void OutputGuard::feed(std::string_view in, std::string& out) {
    const size_t n = in.size();
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n;) {
        const char c = in[i];
        switch (state_) {
        case State::ground: {
            const size_t start = i;
            while (i < n && in[i] != kEsc && in[i] != kShiftIn && in[i] != kShiftOut) ++i;
            out.append(in.substr(start, i - start));
            note_graphic(in.substr(start, i - start));
            if (i == n) return;
            if (in[i] == kEsc) {
                escape_.assign(1, kEsc);
                state_ = State::escape;
            } else {
                control(in[i], out);
            }
            ++i;
            break;
        }
        case State::string: {
            const size_t start = i;
            while (i < n && in[i] != kEsc && in[i] != kBel && in[i] != kCan && in[i] != kSub) ++i;
            out.append(in.substr(start, i - start));
            if (i == n) return;
            if (in[i] == kEsc) {
                escape_.assign(1, kEsc);
                state_ = State::escape;
            } else {
                out += in[i];
                state_ = State::ground;
            }
            ++i;
            break;
        }
        case State::escape:
            escape_byte(c, out);
            ++i;
            break;
        case State::csi:
            csi_byte(c, out);
            ++i;
            break;
        }
    }
}

// The last graphic character of the text so far, for REP: a printable ASCII byte, or a UTF-8
// sequence whose lead byte is followed at once by all its continuation bytes; controls and stray
// continuation bytes are passed over, and a sequence a control cuts short does not count. A sequence
// the end of a read cuts short is completed from the next (`pending_`), so that the result does not
// depend on how the output is cut into reads.
void OutputGuard::note_graphic(std::string_view run) {
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    auto length = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0xC0 || u >= 0xF8 ? size_t(1) : u < 0xE0 ? size_t(2) : u < 0xF0 ? size_t(3) : size_t(4);
    };
    size_t i = 0;
    for (; i < run.size() && !pending_.empty(); ++i) {
        if (!continuation(run[i])) {
            pending_.clear();
            break;
        }
        pending_ += run[i];
        if (pending_.size() == length(pending_[0])) {
            last_graphic_ = pending_;
            pending_.clear();
        }
    }
    const std::string_view rest = run.substr(std::min(i, run.size()));
    // Backwards to the last character that is whole; one cut off by the end of the read waits.
    bool at_end = true;
    for (size_t p = rest.size(); p-- > 0;) {
        const auto u = static_cast<unsigned char>(rest[p]);
        if (u < 0x20 || u == 0x7F) {
            at_end = false;
            continue;
        }
        if (continuation(rest[p])) continue;
        const size_t need = length(rest[p]);
        size_t have = 1;
        while (have < need && p + have < rest.size() && continuation(rest[p + have])) ++have;
        if (have == need) {
            last_graphic_.assign(rest.substr(p, need));
            return;
        }
        if (at_end && p + have == rest.size()) pending_.assign(rest.substr(p, have));
        at_end = false;
    }
}

void OutputGuard::control(char c, std::string& out) {
    if (c == kShiftIn) charsets_.gl = 0;
    if (c == kShiftOut) charsets_.gl = 1;
    out += c;
}

void OutputGuard::escape_byte(char c, std::string& out) {
    const auto u = static_cast<unsigned char>(c);
    // The sequence so far is abandoned, as a terminal abandons it, and never passed on: an ESC
    // passed alone could begin a sequence with what follows that the guard has not seen.
    if (c == kEsc) {
        escape_.assign(1, kEsc);
    } else if (c == kCan || c == kSub || u >= 0x80) {
        out += c;
        state_ = State::ground;
    } else if (is_c0(u)) {
        control(c, out);
    } else if (u < 0x30) {  // an intermediate
        if (escape_.size() < kMaxEscapeBytes - 1) escape_ += c;
    } else if (c == kDel) {
        out += c;
    } else if (escape_.size() == 1 && c == '[') {
        leader_.clear();
        params_.clear();
        intermediates_.clear();
        malformed_ = false;
        state_ = State::csi;
    } else if (escape_.size() == 1 && (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_')) {
        out += escape_;
        out += c;
        state_ = State::string;
    } else if (c == '[' || c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
        // After intermediates these end no sequence xterm knows, and libvterm would begin a CSI or a
        // string with them that the guard never saw begin: dropped.
        state_ = State::ground;
    } else {
        escape_ += c;
        escape_done(out);
    }
}

void OutputGuard::escape_done(std::string& out) {
    state_ = State::ground;
    out += escape_;
    if (escape_.size() >= 3) {
        // A character set designated: ( ) * + for G0-G3 of 94 characters, - . / for G1-G3 of 96.
        constexpr std::string_view k94 = "()*+", k96 = "-./";
        if (size_t g = k94.find(escape_[1]); g != std::string_view::npos) charsets_.designation[g] = escape_;
        else if (size_t h = k96.find(escape_[1]); h != std::string_view::npos) charsets_.designation[h + 1] = escape_;
        return;
    }
    if (escape_.size() != 2) return;
    switch (escape_[1]) {
    case '7': save_charsets(); break;
    case '8': restore_charsets(out); break;
    case 'c':  // full reset
        last_graphic_.clear();
        pending_.clear();
        charsets_ = {};
        saved_ = {};
        screen_ = 0;
        region_whole_ = region_whole_always_ = true;
        origin_ = insert_ = newline_ = side_margins_ = false;
        break;
    case 'n': charsets_.gl = 2; break;
    case 'o': charsets_.gl = 3; break;
    default: break;
    }
}

void OutputGuard::csi_byte(char c, std::string& out) {
    const auto u = static_cast<unsigned char>(c);
    if (c == kEsc) {  // the CSI is abandoned unfinished, as a terminal abandons it
        escape_.assign(1, kEsc);
        state_ = State::escape;
    } else if (c == kCan || c == kSub || u >= 0x80) {
        out += c;
        state_ = State::ground;
    } else if (is_c0(u)) {
        control(c, out);
    } else if (c == kDel) {
        // ignored inside a sequence
    } else if ((c >= '0' && c <= '9') || c == ';' || c == ':') {
        if (!intermediates_.empty()) malformed_ = true;
        else if (params_.size() < kMaxParameterBytes) params_ += c;
    } else if (u >= 0x3C && u <= 0x3F) {  // a private marker: only before the parameters
        if (!params_.empty() || !intermediates_.empty() || leader_.size() >= kMaxMarkerBytes) malformed_ = true;
        else leader_ += c;
    } else if (u < 0x30) {
        if (intermediates_.size() >= kMaxMarkerBytes) malformed_ = true;
        else intermediates_ += c;
    } else {
        state_ = State::ground;
        csi_done(c, out);
    }
}

void OutputGuard::csi_done(char final_byte, std::string& out) {
    if (malformed_) return;
    const std::vector<Arg> args = split_args(params_);
    // Parameters [first, last) as one sequence of this CSI's form.
    auto emit = [&](size_t first, size_t last) {
        out += "\x1b[";
        out += leader_;
        for (size_t k = first; k < last; ++k) {
            append_arg(args[k].text, out);
            if (k + 1 < last) out += args[k].separator;
        }
        out += intermediates_;
        out += final_byte;
    };
    auto emit_all = [&] { emit(0, std::min(args.size(), kMaxArguments)); };
    const bool plain = leader_.empty() && intermediates_.empty();

    if (plain && final_byte == 'm' && args.size() > kMaxArguments) {
        size_t chunk = 0;
        for (size_t i = 0; i < args.size();) {
            const size_t j = sgr_unit_end(args, i);
            if (j - i > kMaxArguments) {  // one colour longer than any: capped
                if (chunk < i) emit(chunk, i);
                emit(i, i + kMaxArguments);
                chunk = j;
            } else if (j - chunk > kMaxArguments) {
                emit(chunk, i);
                chunk = i;
            }
            i = j;
        }
        if (chunk < args.size()) emit(chunk, args.size());
        return;
    }
    if ((leader_.empty() || leader_ == "?") && intermediates_.empty() && (final_byte == 'h' || final_byte == 'l')) {
        if (args.empty()) return emit(0, 0);
        // One sequence per mode; a mode given with sub-parameters keeps them.
        for (size_t i = 0; i < args.size();) {
            size_t j = i + 1;
            while (j < args.size() && args[j - 1].separator == ':') ++j;
            emit(i, std::min(j, i + kMaxArguments));
            mode(final_byte == 'h', leader_ == "?", value_of(args[i].text), out);
            i = j;
        }
        return;
    }
    if (plain && final_byte == 'r') {
        long top = args.size() > 0 ? value_of(args[0].text) : kMissing;
        long bottom = args.size() > 1 ? value_of(args[1].text) : kMissing;
        if (top <= 0) top = 1;
        if (bottom <= 0 || bottom > rows_) bottom = rows_;
        if (top >= bottom) return;  // refused, as xterm refuses it
        region_whole_ = top == 1 && bottom == rows_;
        region_whole_always_ = top == 1 && (args.size() < 2 || value_of(args[1].text) <= 0);
        return emit_all();
    }
    if (plain && final_byte == 'b') {
        // REP: libvterm 0.1.4 loops for ever on it when nothing was printed before; the preceding
        // character is sent again instead, as many times (at most a screenful), as xterm repeats it.
        if (last_graphic_.empty()) return;
        long count = args.empty() ? kMissing : value_of(args[0].text);
        if (count <= 0) count = 1;
        count = std::min<long>(count, long(rows_) * kRepeatColumns);
        for (long k = 0; k < count; ++k) out += last_graphic_;
        return;
    }
    if (plain && args.empty() && final_byte == 's') {
        save_charsets();
        return emit_all();
    }
    if (plain && args.empty() && final_byte == 'u') {
        emit_all();
        return restore_charsets(out);
    }
    if (leader_.empty() && intermediates_ == "!" && final_byte == 'p') {  // soft reset
        charsets_ = {};
        region_whole_ = region_whole_always_ = true;
        origin_ = insert_ = false;
    }
    emit_all();
}

void OutputGuard::mode(bool set, bool dec, long number, std::string& out) {
    if (!dec) {
        if (number == kModeInsert) insert_ = set;
        if (number == kModeNewLine) newline_ = set;
        return;
    }
    switch (number) {
    case kModeColumns:
        out += kColumnSwitchClear;
        region_whole_ = region_whole_always_ = true;
        break;
    case kModeOrigin: origin_ = set; break;
    case kModeSideMargins: side_margins_ = set; break;
    case kModeAltScreen:
    case kModeAltScreen1047: screen_ = set ? 1 : 0; break;
    case kModeSaveCursor:
        if (set) save_charsets();
        else restore_charsets(out);
        break;
    case kModeAltScreenSaved:
        if (set) {
            save_charsets();
            screen_ = 1;
        } else {
            screen_ = 0;
            restore_charsets(out);
        }
        break;
    default: break;
    }
}

bool OutputGuard::plain_text_state() const {
    const std::string& gl = charsets_.designation[size_t(charsets_.gl)];
    return state_ == State::ground && region_whole_ && !origin_ && !insert_ && !newline_ && !side_margins_ &&
           gl.size() == 3 && gl[2] == 'B';
}

void OutputGuard::restore_charsets(std::string& out) {
    const Charsets& saved = saved_[size_t(screen_)];
    for (size_t g = 0; g < saved.designation.size(); ++g)
        if (charsets_.designation[g] != saved.designation[g]) out += saved.designation[g];
    if (charsets_.gl != saved.gl) {
        constexpr std::array<std::string_view, 4> kShift = {"\x0f", "\x0e", "\x1bn", "\x1bo"};
        out += kShift[size_t(saved.gl)];
    }
    charsets_ = saved;
}

}  // namespace host
