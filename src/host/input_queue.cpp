// The terminal's input on its way to the machine (input_queue.h).
#include "host/input_queue.h"

#include "host/pc_keys.h"
#include "pc/bda.h"
#include "pc/machine.h"
#include "pc/text_input.h"

namespace host {

namespace {

int buffered_keys(const pc::BiosData& bda, int& size) {
    size = bda.kb_buffer_end - bda.kb_buffer_start;
    if (size <= 0) size = int(sizeof bda.kb_buffer);
    return ((bda.kb_tail - bda.kb_head) % size + size) % size;
}

}  // namespace

void InputQueue::push_keys(std::vector<uint8_t> scancodes) {
    Item item;
    item.scancodes = std::move(scancodes);
    items_.push_back(std::move(item));
}

void InputQueue::push_text(std::string utf8, bool paste) {
    if (utf8.empty()) return;
    if (!paste && !items_.empty() && items_.back().text && !items_.back().paste) {
        items_.back().utf8 += utf8;
        return;
    }
    Item item;
    item.text = true;
    item.paste = paste;
    item.utf8 = std::move(utf8);
    items_.push_back(std::move(item));
}

bool InputQueue::feed(pc::Machine& m) {
    pc::TextInput* channel = m.find<pc::TextInput>();
    const bool accepting = channel && channel->accepting(m);
    const pc::BiosData& bda = pc::BiosData::at(m.memory());
    while (!items_.empty() && items_.front().text) {
        Item& front = items_.front();
        if (accepting) {
            if (bda.kb_head != bda.kb_tail || !m.keyboard_idle()) return false;  // keys before it first
            channel->push({std::move(front.utf8), front.paste});
            items_.pop_front();
            return true;
        }
        // Nothing takes text now: it is typed, key by key, in its place.
        std::vector<std::vector<uint8_t>> keys = text_as_keys(front.utf8);
        items_.pop_front();
        for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
            Item key;
            key.scancodes = std::move(*k);
            items_.push_front(std::move(key));
        }
    }
    if (items_.empty() || !m.keyboard_idle()) return false;
    if (accepting && !channel->empty()) return false;  // the text before this key is not taken yet
    int size = 0;
    if (buffered_keys(bda, size) + 2 >= size) return false;  // full: the program has not read what it was given
    for (uint8_t c : items_.front().scancodes) m.key_scancode(c);
    items_.pop_front();
    return true;
}

}  // namespace host
