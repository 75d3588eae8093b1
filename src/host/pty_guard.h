// What a Linux program prints, made safe and xterm-like before libvterm 0.1.4 decodes it.
//
// OutputGuard is a streaming filter: bytes of the program's output go in as they are read, the
// bytes for libvterm come out, and a sequence cut between two reads is held until its end arrives.
// Text and every sequence libvterm handles as xterm does pass unchanged, byte for byte. It rewrites:
//
// - a CSI with more parameters than libvterm holds (kMaxArguments; 17 or more crash it): an SGR is
//   cut into several SGRs with the same meaning, never inside a colon group (38:2:R:G:B, 4:3) or a
//   semicolon colour (38;5;N, 38;2;R;G;B); any other keeps its first kMaxArguments, as xterm keeps
//   the parameters it has room for. Numbers above kMaxValue are kMaxValue, as xterm caps them;
// - a mode set or reset with several modes (CSI ? 1006 ; 1000 h), which libvterm would apply only in
//   part: one sequence per mode;
// - a scroll region of fewer than two lines (CSI 1 ; 1 r), which xterm refuses: dropped;
// - the 132-column switch (CSI ? 3 h or l): the screen stays 80 columns wide, but is cleared and the
//   cursor homed with the margins reset, as xterm does on the switch;
// - REP (CSI n b), on which libvterm loops for ever when nothing was printed before it: the last
//   character printed, sent n times (at most a screenful), or nothing;
// - cursor restore (ESC 8, CSI u, the end of mode 1048 or 1049): followed by the character sets
//   that were current at the save, which libvterm leaves as they are and xterm restores. The saves
//   are kept for each of the two screens, as xterm keeps them.
//
// ESC starts a new sequence wherever it comes (inside a string or another sequence too), so that no
// CSI can reach libvterm unseen. Other C0 controls inside a sequence are passed on at once, where a
// terminal executes them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace host {

class OutputGuard {
public:
    static constexpr size_t kMaxArguments = 16;
    static constexpr unsigned long kMaxValue = 65535;
    // Parameter bytes kept of one CSI; the rest of an overlong one is dropped.
    static constexpr size_t kMaxParameterBytes = 1024;

    explicit OutputGuard(int rows = 25) : rows_(rows) {}

    // The screen's rows, which decide whether a scroll region is a region at all. The screen's
    // scroll region is the whole screen again after a resize (PtyScreen::resize resets it).
    void set_rows(int rows) {
        rows_ = rows;
        region_whole_ = region_whole_always_ = true;
    }

    // True when everything passed on so far leaves text written as a teletype writes it: no sequence
    // cut off, the scroll region the whole screen, origin, insert, new-line and left-right margin
    // modes off, and ASCII in GL. PtyScreen then writes runs of plain lines without libvterm.
    bool plain_text_state() const;

    // Appends to `out` what libvterm is to see of `in`.
    void feed(std::string_view in, std::string& out);

private:
    enum class State { ground, escape, csi, string };
    // The character sets as a save keeps them: the designation of G0-G3 (its sequence) and the set
    // shifted into GL.
    struct Charsets {
        std::array<std::string, 4> designation{"\x1b(B", "\x1b)B", "\x1b*B", "\x1b+B"};
        int gl = 0;
        bool operator==(const Charsets&) const = default;
    };

    void control(char c, std::string& out);
    void note_graphic(std::string_view run);
    void escape_byte(char c, std::string& out);
    void csi_byte(char c, std::string& out);
    void escape_done(std::string& out);
    void csi_done(char final_byte, std::string& out);
    void mode(bool set, bool dec, long number, std::string& out);
    void save_charsets() { saved_[screen_] = charsets_; }
    void restore_charsets(std::string& out);

    int rows_;
    State state_ = State::ground;
    std::string escape_;      // ESC and the intermediates so far
    std::string leader_;      // a CSI's private marker bytes (? > < =)
    std::string params_;      // its parameter bytes (digits, ; and :)
    std::string intermediates_;
    std::string last_graphic_;  // the last character printed, for REP
    std::string pending_;       // the start of a character the end of the last read cut off
    bool malformed_ = false;  // a byte out of place: the sequence is ignored, as xterm ignores it
    bool region_whole_ = true, region_whole_always_ = true;
    bool origin_ = false, insert_ = false, newline_ = false, side_margins_ = false;
    Charsets charsets_;
    std::array<Charsets, 2> saved_{};  // per screen: normal, alternate
    int screen_ = 0;
};

}  // namespace host
