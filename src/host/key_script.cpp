// Parsing of the headless key script. Mouse tokens are turned into absolute reports here, following
// the pointer position and held buttons through the script, so that `press:` and `release` act where
// the last mouse token left the pointer. A click becomes two steps: the press and, at the next input
// point, the release.
#include "host/key_script.h"

#include <cctype>
#include <charconv>

#include "host/pc_keys.h"

namespace host {

namespace {

// These are bit masks in the layout of ScriptStep::buttons, so they combine with |, and kBoth is 1
// | 2 = 3. Zero is left free to mean no button, which token() uses to tell `move:` from the
// clicks.
constexpr unsigned kLeft = 1, kRight = 2, kBoth = 3;
constexpr int kCellPixels = 8;

// Only the token is lower-cased, so `prefix` must already be in lower case: "CLICK:3,4" matches
// "click:". The length test comes first because the loop indexes the token by the prefix's length.
bool starts_with_word(std::string_view token, std::string_view prefix) {
    if (token.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(token[i])) != prefix[i]) return false;
    return true;
}

// The whole text must be a number. from_chars takes a minus sign but no leading blank or plus, and
// reports a value too large for int through `ec`; comparing `end` refuses leftovers such as "12x".
bool parse_int(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// "79,49" is the last cell accepted and "80,0" is refused. A second comma ends up in the row text,
// where parse_int rejects it. The outputs may have been changed even when the result is false.
bool parse_cell(std::string_view s, int& column, int& row) {
    size_t comma = s.find(',');
    if (comma == std::string_view::npos) return false;
    return parse_int(s.substr(0, comma), column) && parse_int(s.substr(comma + 1), row) && column >= 0 &&
           column < kScriptColumns && row >= 0 && row < kScriptRows;
}

// Turns one token at a time into steps appended to `script`. The pointer position and held buttons
// carry over from token to token, so tokens must be fed in script order to one Parser.
class Parser {
public:
    KeyScript script;

    // Returns an empty string, or the reason the token is bad.
    std::string token(std::string_view t) {
        if (starts_with_word(t, "text:")) {
            std::string_view word = t.substr(5);
            if (word.empty()) return "text: needs the characters to type";
            for (char c : word) {
                // Each character becomes a step of its own, so "text:ab" gives two steps that both
                // carry the token "text:ab". Steps added before a refused character do no harm, as
                // parse_key_script drops the whole script on an error.
                auto seq = char_sequence(c);
                if (!seq) return "text: can only type printable ASCII characters";
                add_keys(*seq, t);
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
        // The four pointer tokens differ only in the buttons they add, and 0 marks the plain move.
        for (auto [name, buttons] : {std::pair<std::string_view, unsigned>{"move:", 0}, {"click:", kLeft},
                                     {"rclick:", kRight}, {"bclick:", kBoth}}) {
            if (!starts_with_word(t, name)) continue;
            int column = 0, row = 0;
            if (!parse_cell(t.substr(name.size()), column, row))
                return std::string(name) + " needs COLUMN,ROW with columns 0-" + std::to_string(kScriptColumns - 1) +
                       " and rows 0-" + std::to_string(kScriptRows - 1);
            // The position is stored in pixels at the cell's top left corner: `click:10,5` gives x
            // = 80, y = 40.
            x_ = column * kCellPixels;
            y_ = row * kCellPixels;
            if (buttons == 0) {
                add_mouse(held_, t);
            } else {
                // Buttons held by an earlier `press:` stay down through the click. After
                // `press:left`, `rclick:` reports 3 and then 1, not 2 and then 0.
                add_mouse(held_ | buttons, t);
                add_mouse(held_, t);
            }
            return {};
        }
        if (starts_with_word(t, "press:")) {
            std::string_view which = t.substr(6);
            unsigned b = which == "left" ? kLeft : which == "right" ? kRight : which == "both" ? kBoth : 0;
            if (!b) return "press: needs left, right or both";
            // Presses add up: `press:left` followed by `press:right` leaves both buttons held,
            // until `release` clears them together.
            held_ |= b;
            add_mouse(held_, t);
            return {};
        }
        if (t == "release") {
            held_ = 0;
            add_mouse(held_, t);
            return {};
        }
        // Whatever matched none of the forms above must be a key name, so this lookup stays last.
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

    // The pointer starts at the top left cell with no button held, so a `press:` before any move
    // acts at 0,0.
    int x_ = 0, y_ = 0;
    unsigned held_ = 0;
};

}  // namespace

KeyScript parse_key_script(std::string_view text) {
    Parser p;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        // Trailing blanks bring the scan to the end without a token; stopping here keeps an empty
        // one from being reported as a bad key.
        if (start == i) break;
        std::string_view t = text.substr(start, i - start);
        std::string why = p.token(t);
        if (!why.empty()) {
            // A fresh KeyScript carries the error, so a failed parse hands back no steps from the
            // tokens before the bad one.
            KeyScript bad;
            bad.error = "bad key script token \"" + std::string(t) + "\": " + why;
            return bad;
        }
    }
    // The script is a member of `p`, not a local of its own, so it would be copied without the
    // explicit move.
    return std::move(p.script);
}

}  // namespace host
