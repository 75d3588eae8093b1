// A host port that passes everything on to the front end's own port and watches what DOS writes to
// the console for one text, so that the host can add a Linux-side hint after the run to a message
// the program printed in DOS terms; for the engine's format message, and which manual files DOS had
// open when it came; and whether a program looked for the printer of a PC that has none, for the
// same reason.
#pragma once

#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

class ConsoleWatch : public pc::HostPort {
public:
    ConsoleWatch(std::string text, std::string format_text)
        : text_(std::move(text)), format_text_(std::move(format_text)) {}

    // Puts the watch between `m` and the port it has now (the front end's); call after set_host.
    void attach(pc::Machine& m) {
        inner_ = &m.host();
        m.set_host(this);
    }
    // The text has been written to the console, in one piece.
    bool seen() const { return seen_; }
    // The host paths of the manuals (.OX files, in the order of DOS's file table) that were open whenever
    // the format text was written, each once.
    const std::vector<std::string>& open_at_format_text() const { return format_files_; }

    void input_point(pc::Machine& m, pc::InputPoint kind) override { inner_->input_point(m, kind); }
    uint64_t wait_until(pc::Machine& m, uint64_t deadline) override { return inner_->wait_until(m, deadline); }
    void bell(pc::Machine& m) override { inner_->bell(m); }
    void no_printer(pc::Machine& m) override {
        printer_missed_ = true;
        inner_->no_printer(m);
    }
    // A program used the printer, and the PC had none.
    bool printer_missed() const { return printer_missed_; }
    void scrolled_off(pc::Machine& m, const uint8_t* cells, int rows, int columns) override {
        inner_->scrolled_off(m, cells, rows, columns);
    }
    void console_output(pc::Machine& m, uint8_t ch) override;

private:
    std::string text_;
    std::string format_text_;
    std::string recent_;  // the latest console characters, at most as many as the longer text has
    std::vector<std::string> format_files_;
    bool seen_ = false;
    bool printer_missed_ = false;
    pc::HostPort* inner_ = nullptr;
};

}  // namespace host
