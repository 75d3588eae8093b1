// Keys of a US 101-key PC keyboard and the set-1 scan codes it sends for them.
//
// A key comes out as make code then break code (make | 80h); the grey keys (the separate arrow and
// editing block, keypad Enter and keypad /) carry an E0h prefix on both. Shift, Ctrl and Alt prefixes
// are the left Shift (2Ah), left Ctrl (1Dh) and left Alt (38h) keys pressed before the key and
// released after it, in the order the prefixes were written. A real keyboard also sends "fake shift"
// codes (E0 2A / E0 AA) around a grey key while Shift is held; they are left out because the BIOS
// ignores them and they would only lengthen every sequence.
#include "host/pc_keys.h"

#include <array>
#include <cctype>
#include <string>

#include "pc/cp437.h"

namespace host {

namespace {

constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kLeftShift = 0x2A, kLeftCtrl = 0x1D, kLeftAlt = 0x38;

struct NamedKey {
    std::string_view name;
    uint8_t make;
    bool grey;  // sent with the E0h prefix
};

// Every key of the keyboard that has a name in the key script. Letters, digits and punctuation are
// reached through their characters (kCharKeys); the modifier keys themselves are the prefixes.
constexpr std::array kNamedKeys = {
    NamedKey{"Esc", 0x01, false},       NamedKey{"Backspace", 0x0E, false}, NamedKey{"Tab", 0x0F, false},
    NamedKey{"Enter", 0x1C, false},     NamedKey{"Space", 0x39, false},     NamedKey{"CapsLock", 0x3A, false},
    NamedKey{"F1", 0x3B, false},        NamedKey{"F2", 0x3C, false},        NamedKey{"F3", 0x3D, false},
    NamedKey{"F4", 0x3E, false},        NamedKey{"F5", 0x3F, false},        NamedKey{"F6", 0x40, false},
    NamedKey{"F7", 0x41, false},        NamedKey{"F8", 0x42, false},        NamedKey{"F9", 0x43, false},
    NamedKey{"F10", 0x44, false},       NamedKey{"F11", 0x57, false},       NamedKey{"F12", 0x58, false},
    NamedKey{"NumLock", 0x45, false},   NamedKey{"ScrollLock", 0x46, false},
    NamedKey{"Pad7", 0x47, false},      NamedKey{"Pad8", 0x48, false},      NamedKey{"Pad9", 0x49, false},
    NamedKey{"Pad4", 0x4B, false},      NamedKey{"Pad5", 0x4C, false},      NamedKey{"Pad6", 0x4D, false},
    NamedKey{"Pad1", 0x4F, false},      NamedKey{"Pad2", 0x50, false},      NamedKey{"Pad3", 0x51, false},
    NamedKey{"Pad0", 0x52, false},      NamedKey{"Pad.", 0x53, false},      NamedKey{"Pad*", 0x37, false},
    NamedKey{"Pad-", 0x4A, false},      NamedKey{"Pad+", 0x4E, false},
    NamedKey{"PadEnter", 0x1C, true},   NamedKey{"Pad/", 0x35, true},
    NamedKey{"Home", 0x47, true},       NamedKey{"Up", 0x48, true},         NamedKey{"PgUp", 0x49, true},
    NamedKey{"Left", 0x4B, true},       NamedKey{"Right", 0x4D, true},      NamedKey{"End", 0x4F, true},
    NamedKey{"Down", 0x50, true},       NamedKey{"PgDn", 0x51, true},       NamedKey{"Ins", 0x52, true},
    NamedKey{"Del", 0x53, true},
};

struct CharKey {
    uint8_t make = 0;  // 0: no key types this character
    bool shift = false;
};

// The US layout: which key types each printable ASCII character, and whether it needs Shift.
constexpr std::array<CharKey, 128> make_char_keys() {
    std::array<CharKey, 128> t{};
    auto row = [&t](std::string_view plain, std::string_view shifted, uint8_t first) {
        for (size_t i = 0; i < plain.size(); ++i) {
            t[size_t(plain[i])] = {uint8_t(first + i), false};
            t[size_t(shifted[i])] = {uint8_t(first + i), true};
        }
    };
    row("`", "~", 0x29);
    row("1234567890-=", "!@#$%^&*()_+", 0x02);
    row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
    row("asdfghjkl;'", "ASDFGHJKL:\"", 0x1E);
    row("\\", "|", 0x2B);
    row("zxcvbnm,./", "ZXCVBNM<>?", 0x2C);
    t[size_t(' ')] = {0x39, false};
    return t;
}
constexpr std::array<CharKey, 128> kCharKeys = make_char_keys();

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void press_release(std::vector<uint8_t>& out, uint8_t make, bool grey) {
    if (grey) out.push_back(kExtendedPrefix);
    out.push_back(make);
    if (grey) out.push_back(kExtendedPrefix);
    out.push_back(uint8_t(make | kBreakBit));
}

// Wraps `inner` in the modifier keys: the first modifier is pressed first and released last.
std::vector<uint8_t> with_modifiers(const std::vector<uint8_t>& modifiers, const std::vector<uint8_t>& inner) {
    std::vector<uint8_t> out(modifiers);
    out.insert(out.end(), inner.begin(), inner.end());
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) out.push_back(uint8_t(*it | kBreakBit));
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> char_sequence(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E || kCharKeys[u].make == 0) return std::nullopt;
    std::vector<uint8_t> key;
    press_release(key, kCharKeys[u].make, false);
    if (!kCharKeys[u].shift) return key;
    return with_modifiers({kLeftShift}, key);
}

std::optional<std::vector<uint8_t>> key_sequence(std::string_view token) {
    if (token.empty()) return std::nullopt;

    // Ctrl-Break: the Pause/Break key with Ctrl held sends E0 46 E0 C6 and no make code of its own.
    if (same_name(token, "Ctrl-Break"))
        return with_modifiers({kLeftCtrl}, {kExtendedPrefix, 0x46, kExtendedPrefix, 0xC6});
    // Pause without Ctrl: E1 1D 45 E1 9D C5, all sent at the press; the key has no break of its own.
    if (same_name(token, "Pause")) return std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};

    std::vector<uint8_t> modifiers;
    std::string_view rest = token;
    for (;;) {
        uint8_t modifier = 0;
        size_t length = 0;
        for (auto [prefix, code] : {std::pair<std::string_view, uint8_t>{"Shift-", kLeftShift},
                                    {"Ctrl-", kLeftCtrl},
                                    {"Alt-", kLeftAlt}}) {
            if (rest.size() > prefix.size() && same_name(rest.substr(0, prefix.size()), prefix)) {
                modifier = code;
                length = prefix.size();
            }
        }
        if (!modifier) break;
        for (uint8_t m : modifiers)
            if (m == modifier) return std::nullopt;  // "Shift-Shift-A" names no key
        modifiers.push_back(modifier);
        rest.remove_prefix(length);
    }

    std::vector<uint8_t> key;
    if (rest.size() == 1) {
        auto u = static_cast<unsigned char>(rest[0]);
        if (u < 0x20 || u > 0x7E || kCharKeys[u].make == 0) return std::nullopt;
        // After a prefix a letter names its key ("Alt-H" is Alt and the H key, unshifted); other
        // characters keep the Shift they need ("Ctrl-+" is Ctrl, Shift and the = key).
        bool letter = std::isalpha(u) != 0;
        bool shift = kCharKeys[u].shift && !(letter && !modifiers.empty());
        press_release(key, kCharKeys[u].make, false);
        if (shift) {
            bool have_shift = false;
            for (uint8_t m : modifiers) have_shift |= m == kLeftShift;
            if (!have_shift) key = with_modifiers({kLeftShift}, key);
        }
    } else {
        const NamedKey* found = nullptr;
        for (const NamedKey& k : kNamedKeys)
            if (same_name(rest, k.name)) found = &k;
        if (!found) return std::nullopt;
        press_release(key, found->make, found->grey);
    }
    return with_modifiers(modifiers, key);
}

bool keyboard_types(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return true;
    if (c < 0x80) return false;
    const std::optional<uint8_t> b = pc::cp437::from_unicode(c);
    return b && *b >= 0x80 && pc::cp437::to_unicode(*b) == c;
}

std::optional<std::vector<uint8_t>> unicode_sequence(char32_t c) {
    constexpr char32_t kCr = 0x0D, kLf = 0x0A, kTab = 0x09, kEscape = 0x1B, kDel = 0x7F;
    if (c >= 0x20 && c < 0x7F) return char_sequence(char(c));
    if (c == kCr || c == kLf) return key_sequence("Enter");
    if (c == kTab) return key_sequence("Tab");
    if (c == kEscape) return key_sequence("Esc");
    if (c == kDel) return key_sequence("Backspace");
    if (c < 0x20) {
        // Ctrl with the key of the character 40h above: Ctrl-A for 01h, Ctrl-[ and the like.
        const char key = char(c == 0 ? '2' : (c >= 1 && c <= 26) ? 'A' + (c - 1) : "[\\]6-"[c - 27]);
        return key_sequence(std::string("Ctrl-") + key);
    }
    if (!keyboard_types(c)) return std::nullopt;
    const uint8_t code = *pc::cp437::from_unicode(c);
    std::vector<uint8_t> out{kLeftAlt};
    for (char digit : std::to_string(code)) {
        auto pad = key_sequence(std::string("Pad") + digit);
        if (!pad) return std::nullopt;
        out.insert(out.end(), pad->begin(), pad->end());
    }
    out.push_back(uint8_t(kLeftAlt | kBreakBit));
    return out;
}

std::vector<std::vector<uint8_t>> text_as_keys(const std::string& utf8) {
    std::vector<std::vector<uint8_t>> keys;
    for (size_t i = 0; i < utf8.size();)
        if (auto seq = unicode_sequence(pc::cp437::next_utf8(utf8, i))) keys.push_back(std::move(*seq));
    return keys;
}

}  // namespace host
