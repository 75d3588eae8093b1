// Text from the host's input that the PC keyboard cannot carry, for a program of the PC that passes
// it on byte for byte (the pty shell hands it to its Linux child).
//
// The keyboard carries keys: scan codes through int 09h into the BIOS buffer, where a resident
// program sees each one first. Characters outside code page 437 (any Unicode, as UTF-8) and pastes
// have no scan codes; they come through this channel beside the keyboard, the way a terminal program
// reads a serial line. A front end sends text here only while a reader has the channel open and is
// not interrupted (accepting); otherwise, with no reader or with a pop-up running inside a hardware
// interrupt over it, what it has is typed as keys. A front end keeps keys and text in the order they
// came: text goes once the keyboard buffer is empty, and keys after it wait until it has been taken.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "pc/machine.h"

namespace pc {

class TextInput : public Device {
public:
    struct Item {
        std::string bytes;   // UTF-8, as the host's input had it
        bool paste = false;  // a paste (the host's terminal bracketed it), not typed characters
        friend bool operator==(const Item&, const Item&) = default;
    };

    // The reader opens the channel at its own interrupt level; the channel adds an event source that
    // is ready while text waits, so that a reader asleep in halt_for_events wakes for it. Closing drops
    // what was not taken.
    void open(Machine& m);
    void close(Machine& m);
    bool is_open() const { return source_ != nullptr; }

    // Open, and no hardware interrupt is running above the level the reader opened it at: the reader
    // is the one that waits for input now, not a pop-up over it.
    bool accepting(const Machine& m) const;

    void push(Item item);
    std::optional<Item> take();
    bool empty() const { return items_.empty(); }

private:
    std::deque<Item> items_;
    std::shared_ptr<Machine::EventSource> source_;
    size_t level_ = 0;  // interrupt frames running when the reader opened the channel
};

}  // namespace pc
