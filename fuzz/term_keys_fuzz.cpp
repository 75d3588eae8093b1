// Terminal input: the input is the bytes a terminal sends. They reach libtermkey (set up as the
// terminal front end sets it up, over the xterm-256color entry) through the front end's CSI filter;
// the scan codes of every key it gives must be its name's sequence when the key script can type that
// name, and whole press-and-release sequences in any case; every mouse report must land on the
// screen. The first byte chooses the terminal's interrupt character (a Ctrl-letter or none) and the
// screen's row count.
#include <termkey.h>

#include <memory>
#include <string>

#include "harness.h"
#include "host/pc_keys.h"
#include "host/term_keys.h"
#include "key_checks.h"

namespace {

struct TermKeyDeleter {
    void operator()(TermKey* tk) const { termkey_destroy(tk); }
};

constexpr int kRowChoices[] = {25, 43, 50};

void check_key(TermKey* tk, const TermKeyKey& key, const host::KeyContext& context, host::MouseTracker& mouse, int rows) {
    if (key.type == TERMKEY_TYPE_MOUSE) {
        TermKeyMouseEvent event;
        int button = 0, line = 0, col = 0;
        if (termkey_interpret_mouse(tk, &key, &event, &button, &line, &col) != TERMKEY_RES_KEY) return;
        const host::MouseAction action = mouse.event(event, button, line, col, rows);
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
    // A decoder of its own for each input, so that every run is reproducible from its bytes alone.
    std::unique_ptr<TermKey, TermKeyDeleter> tk(
        termkey_new_abstract("xterm-256color", TERMKEY_FLAG_CTRLC | TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOSTART));
    fuzz_require(tk != nullptr, "no termkey decoder for xterm-256color");
    host::hide_mouse_prefix(tk.get());
    termkey_start(tk.get());
    termkey_set_canonflags(tk.get(), termkey_get_canonflags(tk.get()) | TERMKEY_CANON_DELBS);
    host::KeyContext context;
    context.interrupt_char = uint8_t(data[0] & 0x1F);
    const int rows = kRowChoices[(data[0] >> 5) % 3];
    host::MouseTracker mouse;

    TermKeyKey key{};
    // The front end's filter keeps from libtermkey the CSI sequences with an intermediate byte, on
    // which libtermkey 0.22 reads outside its own tables (crash-csi-intermediate in the corpus).
    host::CsiFilter filter;
    std::string filtered = filter.feed(reinterpret_cast<const char*>(data + 1), size - 1);
    filtered += filter.flush();
    // The decoder's buffer is bounded: bytes go in as it makes room, and a sequence left open at the
    // end is taken as the front end takes it once the escape wait is over.
    const char* bytes = filtered.data();
    size_t left = filtered.size();
    for (;;) {
        size_t pushed = 0;
        if (left) {
            pushed = termkey_push_bytes(tk.get(), bytes, left);
            bytes += pushed;
            left -= pushed;
        }
        // The front end's fill and check: libtermkey 0.22 can return a key it has not filled in
        // (crash-utf8-lead-* in the corpus; crash-csi-u-* the filter keeps from it); such keys are
        // dropped there, and everything else must make a PC key or nothing.
        host::fill_unset_key(key);
        TermKeyResult r = termkey_getkey(tk.get(), &key);
        if (r == TERMKEY_RES_AGAIN && (!left || !pushed)) {
            host::fill_unset_key(key);
            r = termkey_getkey_force(tk.get(), &key);
        }
        if (r == TERMKEY_RES_KEY) {
            if (host::key_is_sound(key)) check_key(tk.get(), key, context, mouse, rows);
            continue;
        }
        if (!left || !pushed) break;
    }
    return 0;
}
