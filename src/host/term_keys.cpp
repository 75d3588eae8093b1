// Terminal keys and mouse reports as a PC keyboard and mouse (see term_keys.h).
//
// Terminals report F13-F24 for Shift-F1..F12, F25-F36 for Ctrl-F1..F12, F37-F48 for Ctrl-Shift and
// F49-F60 for Alt (the xterm convention their terminfo entries follow); they are named back as the
// PC key with its shift keys. Characters beyond ASCII are typed as Alt held with the keypad digits of
// their code page 437 code, which the BIOS turns into that character when Alt is released.
#include "host/term_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "host/pc_keys.h"

namespace host {

namespace {
constexpr char kEsc = 0x1B;
constexpr unsigned char kCsi8 = 0x9B;
// A sequence longer than this (opener included) is no key: it is dropped up to its final byte, as a
// terminal drops one with more parameters than it keeps. libtermkey 0.22 reads past its own buffers
// on a CSI of 63 parameter bytes and more.
constexpr size_t kLongestCsi = 64;
constexpr long kLastKeyCode = 0x10FFFF;  // CSI u names a key by its Unicode code point

// The first parameter of the CSI sequence at `parameters` (up to the final byte), as a number capped
// just past kLastKeyCode; -1 when it is empty.
long first_parameter(const std::string& parameters) {
    long value = -1;
    for (char c : parameters) {
        if (c < '0' || c > '9') break;
        value = std::min(kLastKeyCode + 1, (value < 0 ? 0 : value) * 10 + (c - '0'));
    }
    return value;
}
}  // namespace

std::string CsiFilter::feed(const char* data, size_t size) {
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (held_.empty()) {
            if (c == kEsc || c == kCsi8)
                held_.push_back(char(c));
            else
                out.push_back(char(c));
            continue;
        }
        if (held_ == std::string(1, kEsc)) {
            // ESC then '[' opens a CSI; anything else ends the hold (Esc, Alt-key, SS3 ...).
            if (c == '[') {
                held_.push_back(char(c));
                continue;
            }
            out += held_;
            held_.clear();
            --i;  // look at this byte again with nothing held
            continue;
        }
        held_.push_back(char(c));
        // Only 40h-7Eh ends a CSI. Bytes of 7Fh and above belong in none, and libtermkey makes up
        // keys of half-set fields from them, so they condemn the sequence as intermediates do.
        if (c < 0x40 || c >= 0x7F) {
            if ((c >= 0x20 && c <= 0x2F) || c >= 0x7F) condemned_ = true;
            if (held_.size() > kLongestCsi) {
                // Too long to be a key: only the opener is kept, to know what is being dropped.
                condemned_ = true;
                held_.resize(held_[0] == kEsc ? 2 : 1);
            }
            continue;
        }
        // The final byte: the sequence is complete. CSI u names its key by the first parameter;
        // without one libtermkey 0.22 makes the key up from an argument it never read.
        const size_t opener = held_[0] == kEsc ? 2 : 1;
        // With a code beyond Unicode, its number overflows libtermkey's and it crashes.
        const long key_code = first_parameter(held_.substr(opener));
        const bool keyless_u = c == 'u' && (key_code < 0 || key_code > kLastKeyCode);
        // A private marker (< = > ?) before the parameters: libtermkey 0.22 adds it to the final byte
        // and indexes its cursor-key table with the sum, far outside it. Only the SGR mouse report,
        // ESC [ < ... M or m, has such a marker and is decoded right.
        const char marker = held_.size() > opener + 1 ? held_[opener] : '\0';
        const bool private_marker = marker >= 0x3C && marker <= 0x3F;
        const bool mouse_report = marker == '<' && (c == 'M' || c == 'm');
        if (!condemned_ && !keyless_u && (!private_marker || mouse_report)) out += held_;
        held_.clear();
        condemned_ = false;
    }
    return out;
}

std::string CsiFilter::flush() {
    std::string out;
    if (!condemned_) out.swap(held_);
    held_.clear();
    condemned_ = false;
    return out;
}

namespace {

constexpr int kFunctionKeys = 12;

std::string modifier_prefix(int modifiers) {
    std::string p;
    if (modifiers & TERMKEY_KEYMOD_SHIFT) p += "Shift-";
    if (modifiers & TERMKEY_KEYMOD_CTRL) p += "Ctrl-";
    if (modifiers & TERMKEY_KEYMOD_ALT) p += "Alt-";
    return p;
}

std::optional<std::string> symbol_name(TermKeySym sym) {
    switch (sym) {
    case TERMKEY_SYM_BACKSPACE: return "Backspace";
    case TERMKEY_SYM_TAB: return "Tab";
    case TERMKEY_SYM_ENTER: return "Enter";
    case TERMKEY_SYM_ESCAPE: return "Esc";
    case TERMKEY_SYM_SPACE: return "Space";
    case TERMKEY_SYM_DEL: return "Backspace";  // the byte 7Fh most terminals send for Backspace
    case TERMKEY_SYM_UP: return "Up";
    case TERMKEY_SYM_DOWN: return "Down";
    case TERMKEY_SYM_LEFT: return "Left";
    case TERMKEY_SYM_RIGHT: return "Right";
    case TERMKEY_SYM_BEGIN: return "Pad5";  // the keypad's middle key without NumLock
    case TERMKEY_SYM_FIND: return "Home";   // VT220 editing keys where Home and End would be
    case TERMKEY_SYM_SELECT: return "End";
    case TERMKEY_SYM_INSERT: return "Ins";
    case TERMKEY_SYM_DELETE: return "Del";
    case TERMKEY_SYM_PAGEUP: return "PgUp";
    case TERMKEY_SYM_PAGEDOWN: return "PgDn";
    case TERMKEY_SYM_HOME: return "Home";
    case TERMKEY_SYM_END: return "End";
    case TERMKEY_SYM_KP0: case TERMKEY_SYM_KP1: case TERMKEY_SYM_KP2: case TERMKEY_SYM_KP3:
    case TERMKEY_SYM_KP4: case TERMKEY_SYM_KP5: case TERMKEY_SYM_KP6: case TERMKEY_SYM_KP7:
    case TERMKEY_SYM_KP8: case TERMKEY_SYM_KP9:
        return "Pad" + std::to_string(int(sym) - int(TERMKEY_SYM_KP0));
    case TERMKEY_SYM_KPENTER: return "PadEnter";
    case TERMKEY_SYM_KPPLUS: return "Pad+";
    case TERMKEY_SYM_KPMINUS: return "Pad-";
    case TERMKEY_SYM_KPMULT: return "Pad*";
    case TERMKEY_SYM_KPDIV: return "Pad/";
    case TERMKEY_SYM_KPPERIOD: return "Pad.";
    case TERMKEY_SYM_KPCOMMA: return "Pad.";  // a US keypad has a point where others have a comma
    case TERMKEY_SYM_KPEQUALS: return "=";
    default: return std::nullopt;
    }
}

std::optional<std::string> function_name(int number, int modifiers) {
    if (number < 1 || number > 5 * kFunctionKeys) return std::nullopt;
    static constexpr std::array<int, 5> kBanks = {
        0, TERMKEY_KEYMOD_SHIFT, TERMKEY_KEYMOD_CTRL, TERMKEY_KEYMOD_CTRL | TERMKEY_KEYMOD_SHIFT,
        TERMKEY_KEYMOD_ALT};
    int bank = (number - 1) / kFunctionKeys;
    int key = (number - 1) % kFunctionKeys + 1;
    return modifier_prefix(modifiers | kBanks[size_t(bank)]) + "F" + std::to_string(key);
}

std::optional<std::string> character_name(long cp, int modifiers, const KeyContext& context) {
    if (cp < 0x20 || cp > 0x7E) return std::nullopt;
    char c = char(cp);
    if (modifiers & TERMKEY_KEYMOD_CTRL) {
        char lower = char(std::tolower(static_cast<unsigned char>(c)));
        uint8_t control = uint8_t(lower & 0x1F);
        if (context.interrupt_char && context.interrupt_char != 0x03 && control == context.interrupt_char &&
            lower >= 0x40 && !(modifiers & TERMKEY_KEYMOD_ALT))
            return "Ctrl-Break";
    }
    if (modifiers == 0) return std::string(1, c);
    if (c == ' ') return modifier_prefix(modifiers) + "Space";
    // A letter after a prefix names its key; Shift stays in the name only where it changes the key.
    if (std::isalpha(static_cast<unsigned char>(c))) {
        bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        int mods = modifiers & ~TERMKEY_KEYMOD_SHIFT;
        if (mods == 0) return std::string(1, c);
        if (upper) mods |= TERMKEY_KEYMOD_SHIFT;
        return modifier_prefix(mods) + char(std::toupper(static_cast<unsigned char>(c)));
    }
    // Shift is already in the character ("Alt-!" is Alt, Shift and the 1 key).
    int mods = modifiers & ~TERMKEY_KEYMOD_SHIFT;
    if (mods == 0) return std::string(1, c);
    return modifier_prefix(mods) + c;
}

const char* without_key_mouse(const char* name, const char* value, void*) {
    return std::strcmp(name, "key_mouse") == 0 ? nullptr : value;
}

}  // namespace

void hide_mouse_prefix(TermKey* tk) { termkey_hook_terminfo_getstr(tk, without_key_mouse, nullptr); }

namespace {
// A byte whose repetition is out of range for the key's type, its symbol and its character alike.
constexpr uint8_t kUnsetPattern = 0x55;
constexpr long kLastCodePoint = 0x10FFFF;
}  // namespace

void fill_unset_key(TermKeyKey& key) { std::memset(&key, kUnsetPattern, sizeof key); }

bool key_is_sound(const TermKeyKey& key) {
    // Read as plain integers: an enumeration holding a value outside its enumerators is not to be
    // trusted in a comparison.
    int type = 0, sym = 0;
    std::memcpy(&type, &key.type, sizeof type);
    std::memcpy(&sym, &key.code.sym, sizeof sym);
    if (type < TERMKEY_TYPE_UNKNOWN_CSI || type > TERMKEY_TYPE_OSC) return false;
    if (type == TERMKEY_TYPE_KEYSYM && (sym < TERMKEY_SYM_UNKNOWN || sym >= TERMKEY_N_SYMS)) return false;
    if (type == TERMKEY_TYPE_UNICODE && (key.code.codepoint < 0 || key.code.codepoint > kLastCodePoint)) return false;
    return true;
}

std::optional<std::string> pc_key_name(const TermKeyKey& key, const KeyContext& context) {
    switch (key.type) {
    case TERMKEY_TYPE_UNICODE: return character_name(key.code.codepoint, key.modifiers, context);
    case TERMKEY_TYPE_FUNCTION: return function_name(key.code.number, key.modifiers);
    case TERMKEY_TYPE_KEYSYM: {
        auto name = symbol_name(key.code.sym);
        if (!name) return std::nullopt;
        if (name->size() == 1) return character_name((*name)[0], key.modifiers, context);
        return modifier_prefix(key.modifiers) + *name;
    }
    default: return std::nullopt;
    }
}

std::vector<uint8_t> pc_scan_codes(const TermKeyKey& key, const KeyContext& context) {
    if (auto name = pc_key_name(key, context)) {
        if (auto seq = key_sequence(*name)) return *seq;
        // A modifier the PC does not combine with this key (Ctrl-Alt-! and the like): the key alone.
        if (key.type == TERMKEY_TYPE_UNICODE && key.modifiers) {
            if (auto plain = char_sequence(char(key.code.codepoint))) return *plain;
        }
        return {};
    }
    if (key.type != TERMKEY_TYPE_UNICODE || key.code.codepoint < 0x80 || key.modifiers) return {};
    if (auto seq = unicode_sequence(char32_t(key.code.codepoint))) return *seq;
    return {};
}

bool is_ctrl_break(const std::vector<uint8_t>& scan_codes) {
    static const std::vector<uint8_t> kCtrlBreak = *key_sequence("Ctrl-Break");
    return scan_codes == kCtrlBreak;
}

MouseAction MouseTracker::event(TermKeyMouseEvent event, int button, int line, int col, int rows) {
    MouseAction action;
    auto bit = [](int b) -> unsigned {
        switch (b) {
        case 1: return kMouseLeft;
        case 2: return kMouseMiddle;
        case 3: return kMouseRight;
        default: return 0;
        }
    };
    switch (event) {
    case TERMKEY_MOUSE_PRESS:
        if (button == 4 || button == 5) {
            action.key = button == 4 ? "Up" : "Down";
            return action;
        }
        buttons_ |= bit(button);
        break;
    case TERMKEY_MOUSE_DRAG:
        // A drag names the button that is held; one missed press (a report lost in transit) is made good.
        buttons_ |= bit(button);
        break;
    case TERMKEY_MOUSE_RELEASE:
        // Button 0 is a release without a name (X10) or a motion with no button: nothing is held.
        if (button == 0) buttons_ = 0;
        else buttons_ &= ~bit(button);
        break;
    default: return action;
    }
    int column = std::clamp(col - 1, 0, 79);
    int row = std::clamp(line - 1, 0, std::max(rows, 1) - 1);
    MouseReport report{column * kPixelsPerCell, row * kPixelsPerCell, buttons_};
    if (last_ && *last_ == report) return action;
    last_ = report;
    action.report = report;
    return action;
}

}  // namespace host
