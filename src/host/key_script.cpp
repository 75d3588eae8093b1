// Parsing of the headless key script. Mouse tokens are turned into absolute reports here, following
// the pointer position and held buttons through the script, so that `press:` and `release` act where
// the last mouse token left the pointer. A click becomes two steps: the press and, at the next input
// point, the release.
#include "host/key_script.h"

#include <cctype>
#include <algorithm>
#include <charconv>

#include "host/pc_keys.h"
#include "pc/cp437.h"

namespace host {

namespace {

// Button bits that combine with OR, so 1 | 2 gives 3 for both. They go unchanged into
// ScriptStep::buttons.
constexpr unsigned kLeft = 1, kRight = 2, kBoth = 3;
constexpr int kCellPixels = 8;

// Only the token's side is lowered, so prefix must be given in lower case: "TEXT:" matches
// "text:". The cast keeps bytes above 7Fh from reaching tolower as negative values.
bool starts_with_word(std::string_view token, std::string_view prefix) {
    if (token.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(token[i])) != prefix[i]) return false;
    return true;
}

// The whole of s must be the number: "12x" stops early and fails, as do a leading "+" and a value
// too big for int. A minus sign passes, so callers check the range themselves.
bool parse_int(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// The text of a type: or paste: token: its bytes as they stand, with \s a blank, \n a line feed, \r a
// carriage return, \t a tab, \e an Esc, \\ a backslash and \xHH any byte.
bool unescape(std::string_view s, std::string& out) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i == s.size()) return false;
        switch (s[i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'e': out += '\x1b'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            unsigned value = 0;
            // With i on the x, both digits must lie inside s. For \x41 alone, i is 1 and the size
            // 4, so 3 < 4 passes; \x4 has size 3 and is refused.
            if (i + 2 >= s.size()) return false;
            auto [end, ec] = std::from_chars(s.data() + i + 1, s.data() + std::min(s.size(), i + 3), value, 16);
            // Stopping before i + 3 means the second character was no hex digit, as in \x4g.
            if (ec != std::errc() || end != s.data() + i + 3) return false;
            out += char(value);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

// Splits at the first comma, so "12,5" is column 12, row 5, while "12,5,6" fails because "5,6" is
// no whole number. The outputs may be changed even when the result is false.
bool parse_cell(std::string_view s, int& column, int& row) {
    size_t comma = s.find(',');
    if (comma == std::string_view::npos) return false;
    return parse_int(s.substr(0, comma), column) && parse_int(s.substr(comma + 1), row) && column >= 0 &&
           column < kScriptColumns && row >= 0 && row < kScriptRows;
}

// Collects the steps of one script. Pointer position and held buttons carry over from token to
// token, so tokens must be passed in script order to a single Parser.
class Parser {
public:
    KeyScript script;

    // Returns an empty string, or the reason the token is bad.
    std::string token(std::string_view t) {
        if (starts_with_word(t, "text:")) {
            std::string_view word = t.substr(5);
            if (word.empty()) return "text: needs the characters to type";
            // One step per character. Steps added before a bad character stay in the script;
            // parse_key_script drops them all when a reason comes back.
            for (char c : word) {
                auto seq = char_sequence(c);
                if (!seq) return "text: can only type printable ASCII characters";
                add_keys(*seq, t);
            }
            return {};
        }
        for (std::string_view name : {"type:", "paste:"}) {
            if (!starts_with_word(t, name)) continue;
            std::string text;
            if (!unescape(t.substr(name.size()), text))
                return "a backslash must begin \\s, \\n, \\r, \\t, \\e, \\\\ or \\xHH";
            if (text.empty()) return std::string(name) + " needs the text";
            if (name == "paste:") {
                add_text(text, true, t);
                return {};
            }
            // Typed: what the PC keyboard types goes as its keys, the rest beside the keyboard.
            for (size_t i = 0; i < text.size();) {
                const size_t start = i;
                const char32_t c = pc::cp437::next_utf8(text, i);
                if (keyboard_types(c) || (c < 0x20 && c != 0) || c == 0x7F) {
                    add_keys(*unicode_sequence(c), t);
                    continue;
                }
                std::string bytes = text.substr(start, i - start);
                // Neighbouring characters that go beside the keyboard share one step. If the
                // keyboard types a and b but not é and ü, "type:aéüb" gives keys, the text "éü",
                // then keys. A keys step in between ends the run, which keeps the characters in
                // order.
                if (!script.steps.empty() && script.steps.back().kind == ScriptStep::Kind::text &&
                    script.steps.back().token == t && !script.steps.back().paste)
                    script.steps.back().text += bytes;
                else
                    add_text(bytes, false, t);
            }
            return {};
        }
        if (starts_with_word(t, "wait:")) {
            int n = 0;
            if (!parse_int(t.substr(5), n) || n < 0 || n > kMaxWaitTicks)
                return "wait: needs a number of timer ticks from 0 to " + std::to_string(kMaxWaitTicks);
            ScriptStep s;
            s.kind = ScriptStep::Kind::wait;
            s.ticks = n;
            s.token = t;
            script.steps.push_back(std::move(s));
            return {};
        }
        // A button value of 0 marks the plain move, which sends one report instead of a press and
        // a release.
        for (auto [name, buttons] : {std::pair<std::string_view, unsigned>{"move:", 0}, {"click:", kLeft},
                                     {"rclick:", kRight}, {"bclick:", kBoth}}) {
            if (!starts_with_word(t, name)) continue;
            int column = 0, row = 0;
            if (!parse_cell(t.substr(name.size()), column, row))
                return std::string(name) + " needs COLUMN,ROW with columns 0-" + std::to_string(kScriptColumns - 1) +
                       " and rows 0-" + std::to_string(kScriptRows - 1);
            // Cell to pixels: column 79, row 49 becomes 632,392. The position stays for later
            // press: and release tokens.
            x_ = column * kCellPixels;
            y_ = row * kCellPixels;
            if (buttons == 0) {
                add_mouse(held_, t);
            } else {
                // Buttons already held stay down through a click: with left held, rclick: reports
                // 3 and then 1.
                add_mouse(held_ | buttons, t);
                add_mouse(held_, t);
            }
            return {};
        }
        if (starts_with_word(t, "press:")) {
            std::string_view which = t.substr(6);
            // The button names are compared exactly, unlike the prefix: "PRESS:left" is good,
            // "press:LEFT" is not. Zero stands for an unknown name.
            unsigned b = which == "left" ? kLeft : which == "right" ? kRight : which == "both" ? kBoth : 0;
            if (!b) return "press: needs left, right or both";
            // Presses add up: press:left followed by press:right holds 3.
            held_ |= b;
            add_mouse(held_, t);
            return {};
        }
        if (t == "release") {
            // Lets go of all held buttons at once, with the pointer where it was.
            held_ = 0;
            add_mouse(held_, t);
            return {};
        }
        // Whatever matched no form above must be a key name, including a "release" not written in
        // lower case.
        auto seq = key_sequence(t);
        if (!seq) return "no such key";
        add_keys(*seq, t);
        return {};
    }

private:
    void add_keys(const std::vector<uint8_t>& codes, std::string_view t) {
        ScriptStep s;
        s.kind = ScriptStep::Kind::keys;
        s.scancodes = codes;
        // Copies the characters, so the step does not depend on the script text staying alive.
        s.token = t;
        script.steps.push_back(std::move(s));
    }
    void add_text(const std::string& text, bool paste, std::string_view t) {
        ScriptStep s;
        s.kind = ScriptStep::Kind::text;
        s.text = text;
        s.paste = paste;
        s.token = t;
        script.steps.push_back(std::move(s));
    }
    void add_mouse(unsigned buttons, std::string_view t) {
        ScriptStep s;
        s.kind = ScriptStep::Kind::mouse;
        s.x = x_;
        s.y = y_;
        s.buttons = buttons;
        s.token = t;
        script.steps.push_back(std::move(s));
    }

    // Before any token names a cell, the pointer is at the top left with no button held, so a
    // leading press: acts there.
    int x_ = 0, y_ = 0;
    unsigned held_ = 0;
};

}  // namespace

// Splits at white space, which is why a blank inside type: or paste: text has to be written \s. An
// empty or blank script is good and has no steps.
KeyScript parse_key_script(std::string_view text) {
    Parser p;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        // Blanks at the end of the script leave no token; without this an empty one would be
        // parsed as a key name.
        if (start == i) break;
        std::string_view t = text.substr(start, i - start);
        std::string why = p.token(t);
        if (!why.empty()) {
            // A fresh result, so a script with a bad token carries the message and none of the
            // steps gathered so far.
            KeyScript bad;
            bad.error = "bad key script token \"" + std::string(t) + "\": " + why;
            return bad;
        }
    }
    // A member of a local is not moved on return by itself; without std::move all steps would be
    // copied.
    return std::move(p.script);
}

}  // namespace host
