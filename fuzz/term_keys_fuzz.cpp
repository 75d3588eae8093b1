// Terminal input: the input is the bytes a terminal sends, decoded by the terminal front end's input
// decoder (host::TermInput over the xterm-256color entry); the scan codes of every key it gives must
// be its name's sequence when the key script can type that name, and whole press-and-release
// sequences in any case; every mouse report must land on the screen. The first byte chooses the terminal's interrupt character (a Ctrl-letter or none) and the
// screen's row count.
#include <termkey.h>

#include <cstdint>
#include <string>

#include "harness.h"
#include "host/pc_keys.h"
#include "host/term_input.h"
#include "host/term_keys.h"
#include "key_checks.h"

namespace {

constexpr int kRowChoices[] = {25, 43, 50};

void check_event(const host::TermEvent& event, const host::KeyContext& context, host::MouseTracker& mouse, int rows) {
    const TermKeyKey& key = event.key;
    if (event.kind == host::TermEvent::Kind::mouse) {
        const host::MouseAction action = mouse.event(event.mouse, event.button, event.line, event.column, rows);
        if (action.report) {
            const host::MouseReport& r = *action.report;
            fuzz_require(r.x >= 0 && r.x < 80 * host::kPixelsPerCell && r.y >= 0 && r.y < rows * host::kPixelsPerCell,
                         "mouse report off the screen at " + std::to_string(r.x) + "," + std::to_string(r.y));
            fuzz_require(r.buttons <= (host::kMouseLeft | host::kMouseRight | host::kMouseMiddle), "unknown button");
        }
        if (action.key) fuzz_require(host::key_sequence(*action.key).has_value(), "wheel gives no key: " + *action.key);
        return;
    }
    const auto name = host::pc_key_name(key, context);
    const std::vector<uint8_t> codes = host::pc_scan_codes(key, context);
    // A name the key script cannot type (a modifier the PC does not combine with the key) gives the
    // key alone or nothing; any other name gives exactly its sequence.
    if (name)
        if (const auto seq = host::key_sequence(*name)) fuzz_require(codes == *seq, "scan codes of \"" + *name + "\" are not its sequence");
    if (!codes.empty()) fuzz::require_key_sequence(codes, "a terminal key");
}

}  // namespace

FUZZ_HARNESS(term_keys) {
    if (size < 1) return 0;
    host::KeyContext context;
    context.interrupt_char = uint8_t(data[0] & 0x1F);
    const int rows = kRowChoices[(data[0] >> 5) % 3];
    host::MouseTracker mouse;
    // The front end's decoder, a new one for each input so that every run is reproducible from its
    // bytes alone: the CSI filter, libtermkey over the xterm-256color entry, the fill and check of
    // every key it gives (crash-* in the corpus).
    auto input = host::TermInput::open_abstract(
        "xterm-256color", [&](const host::TermEvent& event) { check_event(event, context, mouse, rows); });
    fuzz_require(input != nullptr, "no termkey decoder for xterm-256color");
    input->feed(reinterpret_cast<const char*>(data + 1), size - 1);
    // What is left open at the end is taken as the front end takes it once the escape wait is over.
    uint64_t now = 0;
    input->decode(now);
    for (int waits = 0; input->waiting(); ++waits) {
        fuzz_require(waits < 1000, "the decoder still waits after 1000 escape waits");
        now += host::kEscapeWaitNs;
        input->decode(now);
    }
    return 0;
}
