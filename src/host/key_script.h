// The key script of a headless run (--keys): tokens separated by blanks, turned into the steps the
// runner delivers one at a time (headless.cpp). The grammar is in docs/headless.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ScriptStep {
    enum class Kind {
        keys,   // scan codes for the keyboard controller
        mouse,  // one report of the mouse hardware
        wait,   // let `ticks` timer ticks pass before the next step
        text,   // `text` beside the keyboard (pc/text_input.h), typed as keys where nothing takes it
    };
    Kind kind = Kind::keys;
    std::vector<uint8_t> scancodes;
    int x = 0, y = 0;       // pixels, 8 per cell
    unsigned buttons = 0;   // bit 0 left, bit 1 right
    int ticks = 0;
    std::string text;       // UTF-8
    bool paste = false;     // a paste rather than typed characters
    std::string token;      // the token the step came from, for messages

    friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

struct KeyScript {
    std::vector<ScriptStep> steps;
    std::string error;  // empty when every token was good; otherwise names the first bad token
    bool ok() const { return error.empty(); }
};

// The screen a script may point at: columns 0-79, rows 0-49.
constexpr int kScriptColumns = 80, kScriptRows = 50;
constexpr int kMaxWaitTicks = 1'000'000;

KeyScript parse_key_script(std::string_view text);

}  // namespace host
