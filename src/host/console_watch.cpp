// ConsoleWatch: the latest console characters, as many as the watched text has, compared with it
// after each character, then the character handed on to the front end.
#include "host/console_watch.h"

namespace host {

void ConsoleWatch::console_output(pc::Machine& m, uint8_t ch) {
    if (!seen_ && !text_.empty()) {
        recent_.push_back(char(ch));
        if (recent_.size() > text_.size()) recent_.erase(0, recent_.size() - text_.size());
        seen_ = recent_ == text_;
    }
    inner_->console_output(m, ch);
}

}  // namespace host
