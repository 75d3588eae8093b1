// The terminal's input decoder: bytes the terminal sent in, decoded keys and mouse reports out.
//
// Bytes pass the CSI filter (term_keys.h), then libtermkey. A lone Esc, or a sequence not finished
// yet, is held until the byte that decides it arrives or until kEscapeWaitNs has passed since it began
// to wait: the bytes were typed keys then, and a lone Esc is the Esc key. The decoder reads no clock:
// the caller hands it the time with every decode, and asks it when a held sequence's wait runs out,
// so that the Escape timeout is a plain function of the bytes and the times they came at.
//
// A paste the terminal brackets (ESC [ 200 ~ ... ESC [ 201 ~, mode 2004, which the picture turns on) is
// not decoded as keys: it comes out whole as one text event, after every key typed before it and before
// every key typed after it.
//
// The terminal front end (term_loop.cpp) feeds what it reads from standard input and acts on each
// TermEvent; the fuzz harness and the tests feed bytes to a decoder made over an abstract terminal.
#pragma once

#include <termkey.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/term_keys.h"

namespace host {

// How long a lone Esc or an unfinished sequence waits for the bytes that would finish it.
constexpr uint64_t kEscapeWaitNs = 25'000'000;

// One thing the terminal sent, decoded.
struct TermEvent {
    enum class Kind { key, mouse, text };
    Kind kind = Kind::key;
    TermKeyKey key{};  // a key: every field its type uses holds a value (key_is_sound)
    // A mouse report, in libtermkey's terms (1-based line and column).
    TermKeyMouseEvent mouse = TERMKEY_MOUSE_UNKNOWN;
    int button = 0, line = 0, column = 0;
    // Text: the bytes of a paste, as the terminal sent them between its brackets.
    std::string text;
    bool paste = false;
};

class TermInput {
public:
    using Sink = std::function<void(const TermEvent&)>;

    // A decoder over a terminal on `fd` (started: keypad mode on), or nothing with `error` set.
    static std::unique_ptr<TermInput> open_terminal(int fd, Sink out, std::string& error);
    // A decoder for the bytes of terminal type `term` with no terminal behind it (tests, the fuzz
    // harness), set up as open_terminal sets up its own; nothing when `term` is unknown.
    static std::unique_ptr<TermInput> open_abstract(const char* term, Sink out);
    ~TermInput();
    TermInput(const TermInput&) = delete;
    TermInput& operator=(const TermInput&) = delete;

    // The first `bytes` fed were typed before the terminal was taken, in cooked mode: a line feed
    // among them is the Enter key.
    void set_typeahead(size_t bytes) { typeahead_ = bytes; }
    // Bytes the terminal sent, in order. Nothing is decoded until decode.
    void feed(const char* data, size_t size);
    // Hands every key and mouse report that is complete at real time `now_ns` to the sink, in order;
    // what has waited kEscapeWaitNs goes out as typed.
    void decode(uint64_t now_ns);
    // Whether bytes wait for the escape wait, and the real time it runs out at (after a decode).
    bool waiting() const { return since_.has_value() || filter_.holding() || (!marker_.empty() && !in_paste_); }
    std::optional<uint64_t> wait_ends() const;

    // The terminal's keypad mode off and on again around job control (open_terminal only).
    void stop();
    void start();

private:
    TermInput(TermKey* tk, Sink out) : tk_(tk), out_(std::move(out)) {}
    void push_queued();
    void emit(const TermKeyKey& key);
    void take_keys(const std::string& bytes);
    void decode_keys(uint64_t now_ns);
    void drain_keys();

    TermKey* tk_;
    Sink out_;
    CsiFilter filter_;
    std::string queued_;  // filtered bytes libtermkey had no room for yet
    size_t typeahead_ = 0;
    std::optional<uint64_t> since_;  // libtermkey or the filter holds bytes since then
    // Bracketed pastes: bytes that may begin a bracket (held until the next read decides), the paste
    // being received, and the pastes complete with the keys read after each, not decoded yet.
    std::string marker_;
    bool in_paste_ = false;
    std::string paste_;
    struct Later {
        std::string paste, keys_after;
    };
    std::vector<Later> later_;
};

}  // namespace host
