// The headless key script: the input is a --keys text. parse_key_script must give steps or name the
// bad token; every key step is a whole press-and-release sequence, every mouse step lies on the
// 80 x 50 screen with the left and right buttons only, every wait is within its range.
#include <string>
#include <string_view>

#include "harness.h"
#include "host/key_script.h"
#include "host/pc_keys.h"
#include "key_checks.h"

FUZZ_HARNESS(key_script) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const host::KeyScript script = host::parse_key_script(text);
    if (!script.ok()) {
        fuzz_require(script.steps.empty(), "steps beside an error");
        fuzz_require(script.error.find("bad key script token") == 0, "error does not name the token: " + script.error);
        return 0;
    }
    for (const host::ScriptStep& s : script.steps) {
        fuzz_require(!s.token.empty(), "a step without its token");
        switch (s.kind) {
            case host::ScriptStep::Kind::keys:
                fuzz::require_key_sequence(s.scancodes, "token \"" + s.token + "\"");
                break;
            case host::ScriptStep::Kind::mouse:
                fuzz_require(s.x >= 0 && s.x < host::kScriptColumns * 8 && s.y >= 0 && s.y < host::kScriptRows * 8,
                             "mouse step off the screen: " + s.token);
                fuzz_require(s.buttons <= 3, "mouse step with a button other than left and right: " + s.token);
                break;
            case host::ScriptStep::Kind::wait:
                fuzz_require(s.ticks >= 0 && s.ticks <= host::kMaxWaitTicks, "wait out of range: " + s.token);
                break;
            case host::ScriptStep::Kind::text:
                fuzz_require(!s.text.empty(), "an empty text step: " + s.token);
                for (const std::vector<uint8_t>& k : host::text_as_keys(s.text))
                    fuzz::require_key_sequence(k, "text of token \"" + s.token + "\"");
                break;
        }
    }
    return 0;
}
