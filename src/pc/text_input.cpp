// The text channel beside the keyboard (text_input.h).
#include "pc/text_input.h"

#include <algorithm>

namespace pc {

void TextInput::open(Machine& m) {
    close(m);
    level_ = m.interrupt_frames().size();
    // No descriptor: the source is marked ready by push, never by a host's poll.
    source_ = m.add_event_source(-1, [] { return true; });
}

void TextInput::close(Machine& m) {
    if (source_) m.remove_event_source(source_);
    source_.reset();
    items_.clear();
}

bool TextInput::accepting(const Machine& m) const {
    if (!source_) return false;
    const auto& frames = m.interrupt_frames();
    if (frames.size() < level_) return false;  // the reader's own level has been left
    return std::none_of(frames.begin() + long(level_), frames.end(),
                        [](const Machine::InterruptFrame& f) { return f.irq >= 0; });
}

void TextInput::push(Item item) {
    if (item.bytes.empty()) return;
    items_.push_back(std::move(item));
    if (source_) source_->ready = true;
}

std::optional<TextInput::Item> TextInput::take() {
    if (items_.empty()) {
        if (source_) source_->ready = false;
        return std::nullopt;
    }
    Item item = std::move(items_.front());
    items_.pop_front();
    if (source_ && items_.empty()) source_->ready = false;
    return item;
}

}  // namespace pc
