// The terminal's input decoder (term_input.h).
#include "host/term_input.h"

#include <utility>

namespace host {

namespace {
constexpr int kEscapeWaitMs = int(kEscapeWaitNs / 1'000'000);
constexpr char kLineFeed = '\n', kCarriageReturn = '\r';

void set_up(TermKey* tk) {
    termkey_set_waittime(tk, kEscapeWaitMs);
    termkey_set_canonflags(tk, termkey_get_canonflags(tk) | TERMKEY_CANON_DELBS);
}
}  // namespace

std::unique_ptr<TermInput> TermInput::open_terminal(int fd, Sink out, std::string& error) {
    TermKey* tk = termkey_new(fd, TERMKEY_FLAG_CTRLC | TERMKEY_FLAG_EINTR | TERMKEY_FLAG_NOSTART);
    if (!tk) {
        error = "cannot read the terminal's keys (is TERM set?)";
        return nullptr;
    }
    hide_mouse_prefix(tk);
    if (!termkey_start(tk)) {
        termkey_destroy(tk);
        error = "cannot start reading the terminal's keys";
        return nullptr;
    }
    set_up(tk);
    return std::unique_ptr<TermInput>(new TermInput(tk, std::move(out)));
}

std::unique_ptr<TermInput> TermInput::open_abstract(const char* term, Sink out) {
    TermKey* tk = termkey_new_abstract(term, TERMKEY_FLAG_CTRLC | TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOSTART);
    if (!tk) return nullptr;
    hide_mouse_prefix(tk);
    termkey_start(tk);
    set_up(tk);
    return std::unique_ptr<TermInput>(new TermInput(tk, std::move(out)));
}

TermInput::~TermInput() { termkey_destroy(tk_); }

void TermInput::stop() { termkey_stop(tk_); }
void TermInput::start() { termkey_start(tk_); }

void TermInput::feed(const char* data, size_t size) {
    std::string bytes(data, size);
    for (size_t i = 0; i < bytes.size() && typeahead_ > 0; ++i, --typeahead_)
        if (bytes[i] == kLineFeed) bytes[i] = kCarriageReturn;
    queued_ += filter_.feed(bytes.data(), bytes.size());
    push_queued();
}

// libtermkey's buffer is bounded: what does not fit waits here until keys taken out make room.
void TermInput::push_queued() {
    if (queued_.empty()) return;
    const size_t pushed = termkey_push_bytes(tk_, queued_.data(), queued_.size());
    if (pushed != size_t(-1)) queued_.erase(0, pushed);  // -1: the buffer is full
}

std::optional<uint64_t> TermInput::wait_ends() const {
    if (!since_) return std::nullopt;
    return *since_ + kEscapeWaitNs;
}

void TermInput::emit(const TermKeyKey& key) {
    if (!key_is_sound(key)) return;
    TermEvent event;
    event.key = key;
    if (key.type == TERMKEY_TYPE_MOUSE) {
        event.kind = TermEvent::Kind::mouse;
        if (termkey_interpret_mouse(tk_, &key, &event.mouse, &event.button, &event.line, &event.column) !=
            TERMKEY_RES_KEY)
            return;
    }
    out_(event);
}

void TermInput::decode(uint64_t now_ns) {
    for (;;) {
        push_queued();
        // Filled each time: libtermkey 0.22 leaves fields unset on some malformed sequences, and
        // such keys are dropped (emit).
        TermKeyKey key;
        fill_unset_key(key);
        const TermKeyResult r = termkey_getkey(tk_, &key);
        if (r == TERMKEY_RES_KEY) {
            since_.reset();
            emit(key);
            continue;
        }
        if (r == TERMKEY_RES_AGAIN || (r == TERMKEY_RES_NONE && filter_.holding())) {
            if (!since_) since_ = now_ns;
            if (now_ns - *since_ >= kEscapeWaitNs) {
                since_.reset();
                queued_ += filter_.flush();
                push_queued();
                fill_unset_key(key);
                if (termkey_getkey_force(tk_, &key) == TERMKEY_RES_KEY) emit(key);
                continue;
            }
        }
        break;
    }
}

}  // namespace host
