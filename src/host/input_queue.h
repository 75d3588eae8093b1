// What the terminal front end has read and the machine has not taken yet: keys as scan-code sequences
// and text, in the order they came.
//
// Keys go to the keyboard controller one at a time while the BIOS buffer has room. Text goes to the
// text channel beside the keyboard (pc/text_input.h) when a reader accepts it, once the keys before it
// have been read; keys after it wait until it has been taken. Where nothing accepts text (no reader,
// or a pop-up over it), the text is typed on the keyboard instead, as far as the keyboard can type it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace pc {
class Machine;
}

namespace host {

class InputQueue {
public:
    void push_keys(std::vector<uint8_t> scancodes);
    // Typed characters next to each other are one text; a paste is one of its own.
    void push_text(std::string utf8, bool paste);
    void clear() { items_.clear(); }
    bool empty() const { return items_.empty(); }

    // Hands the next item to `m` when it can take it. True when something went.
    bool feed(pc::Machine& m);

private:
    struct Item {
        bool text = false;
        bool paste = false;
        std::vector<uint8_t> scancodes;
        std::string utf8;
    };
    std::deque<Item> items_;
};

}  // namespace host
