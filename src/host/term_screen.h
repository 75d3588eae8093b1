// The PC's screen drawn in the terminal, over terminfo.
//
// TerminalScreen owns the terminal's modes while the picture is up (the alternate screen, the mouse
// reporting modes, the cursor's shape, the input modes the picture needs) and gives them back on every
// way out. A Frame (term_paint.h) is a view of video memory and the display state at one moment;
// render() hands it to the Painter, which works out the bytes for what changed, and sends them in one
// write().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/term_caps.h"
#include "host/term_colours.h"
#include "host/term_paint.h"

namespace host {

// `text` broken at its blanks into lines of at most `width` characters; a word longer than that is
// cut into pieces of `width`.
std::vector<std::string> wrap_words(const std::string& text, int width);

class TerminalScreen {
public:
    // Takes over the terminal on standard output (the alternate screen where it has one). On failure
    // returns nothing and sets `error`.
    static std::unique_ptr<TerminalScreen> open(bool mono_adapter, std::string& error);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    const Display& display() const { return display_; }
    int lines() const;
    int columns() const;
    bool has_alternate_screen() const { return alternate_; }

    // The terminal now has `lines` x `columns` cells: everything is drawn again at the next render.
    void resize(int lines, int columns);
    // Draws what changed since the last render; a terminal smaller than the frame (and than 80 x 24)
    // gets a message.
    void render(const Frame& frame);
    void sound_bell();
    // Bytes of earlier pictures the terminal has not taken yet.
    bool has_queued() const { return queued_done_ < queued_.size(); }
    // Writes them, waiting for the terminal as long as it takes (before a sleep, and before anything
    // else writes to the terminal).
    void flush();
    // Puts `count` rows of cells (as in video memory, `frame.columns` wide) into the terminal's
    // scrollback, oldest first, where the terminal's screen has one: the first time, the alternate
    // screen is left for good (its scrollback is not kept), and the terminal's own screen goes into
    // the scrollback before them. The picture is drawn again at the next render.
    void push_history(const Frame& frame, const uint8_t* rows, int count);

    // Job control. suspend() gives the terminal its own modes back (mouse reporting off, the normal
    // screen, the cursor's style reset, curses' terminal modes undone) with the picture kept in
    // memory; resume() takes every mode again and draws the picture whole at the next render.
    void suspend();
    void resume();

    // Ways out. Each ends curses and leaves mouse reporting, colours and the cursor as they were.
    // Back to the terminal's own screen, as it was before the take-over.
    void leave_to_terminal();
    // The last picture stays on the terminal's own screen, with the terminal's cursor at the PC's.
    void leave_with_picture(const Frame& frame);

    // Bytes that put the terminal back (mouse reporting off, own screen, cursor, colours), for a
    // handler of a fatal signal that cannot call curses.
    const std::string& emergency_reset() const { return emergency_reset_; }

private:
    TerminalScreen() = default;
    void show_too_small(int rows);
    void end(bool keep_normal_screen);
    void send();  // writes what is queued and out_ whole, and empties them
    // Writes what the terminal takes at once of the queue and out_, and keeps the rest queued
    // (render and push_history); send, flush and every way out write the queue first.
    void send_soon();
    size_t write_out(const std::string& bytes, size_t done, bool wait);
    void take_input_modes();

    TermCaps caps_;
    Display display_;
    std::unique_ptr<Painter> painter_;
    std::string out_;  // bytes for the terminal, sent at the end of each operation
    std::string queued_;      // bytes sent with send_soon, written from queued_done_ on
    size_t queued_done_ = 0;
    int lines_ = 25, columns_ = 80;
    bool alternate_ = false;
    bool open_ = false;
    bool suspended_ = false;
    bool too_small_ = false;
    int shown_rows_ = 25;          // the rows of the last frame, for the size message
    int shown_cursor_style_ = -1;  // the DECSCUSR style last set, or -1
    std::string emergency_reset_;
};

}  // namespace host
