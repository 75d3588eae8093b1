// The terminal's input decoder (term_input.h).
#include "host/term_input.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace host {

namespace {
constexpr int kEscapeWaitMs = int(kEscapeWaitNs / 1'000'000);
constexpr char kLineFeed = '\n', kCarriageReturn = '\r';
constexpr std::string_view kPasteStart = "\x1b[200~", kPasteEnd = "\x1b[201~";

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
    std::string bytes = marker_ + std::string(data, size);
    marker_.clear();
    for (size_t i = 0; i < bytes.size() && typeahead_ > 0; ++i, --typeahead_)
        if (bytes[i] == kLineFeed) bytes[i] = kCarriageReturn;
    size_t at = 0;
    while (at < bytes.size()) {
        const std::string_view bracket = in_paste_ ? kPasteEnd : kPasteStart;
        const size_t found = bytes.find(bracket, at);
        size_t end = found == std::string::npos ? bytes.size() : found;
        if (found == std::string::npos) {
            // A bracket cut by the end of this read: its beginning waits for the next.
            for (size_t keep = std::min(bracket.size() - 1, bytes.size() - at); keep > 0; --keep)
                if (bracket.compare(0, keep, bytes, bytes.size() - keep, keep) == 0) {
                    end = bytes.size() - keep;
                    marker_ = bytes.substr(end);
                    break;
                }
        }
        const std::string part = bytes.substr(at, end - at);
        if (in_paste_) paste_ += part;
        else take_keys(part);
        if (found == std::string::npos) break;
        at = found + bracket.size();
        if (in_paste_) later_.push_back({std::exchange(paste_, {}), {}});
        in_paste_ = !in_paste_;
    }
}

// Keys typed after a paste that is not out yet wait behind it.
void TermInput::take_keys(const std::string& bytes) {
    if (bytes.empty()) return;
    if (!later_.empty()) {
        later_.back().keys_after += bytes;
        return;
    }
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
    decode_keys(now_ns);
    while (!later_.empty()) {
        // The keys before a paste were all sent before it: none of them waits for more bytes.
        drain_keys();
        Later next = std::move(later_.front());
        later_.erase(later_.begin());
        TermEvent event;
        event.kind = TermEvent::Kind::text;
        event.text = std::move(next.paste);
        event.paste = true;
        out_(event);
        queued_ += filter_.feed(next.keys_after.data(), next.keys_after.size());
        push_queued();
        decode_keys(now_ns);
    }
}

// Every byte handed to the decoder goes out as keys now, a held Esc or sequence included.
void TermInput::drain_keys() {
    since_.reset();
    queued_ += filter_.flush();
    for (;;) {
        push_queued();
        TermKeyKey key;
        fill_unset_key(key);
        if (termkey_getkey_force(tk_, &key) == TERMKEY_RES_KEY) {
            emit(key);
            continue;
        }
        if (queued_.empty()) break;
    }
}

void TermInput::decode_keys(uint64_t now_ns) {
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
        const bool bracket_held = !marker_.empty() && !in_paste_ && later_.empty();
        if (r == TERMKEY_RES_AGAIN || (r == TERMKEY_RES_NONE && (filter_.holding() || bracket_held))) {
            if (!since_) since_ = now_ns;
            if (now_ns - *since_ >= kEscapeWaitNs) {
                since_.reset();
                // What looked like the start of a paste bracket was typed keys after all (Esc).
                if (bracket_held) queued_ += filter_.feed(marker_.data(), marker_.size());
                if (bracket_held) marker_.clear();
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
