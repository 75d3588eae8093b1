// ConsoleWatch: the latest console characters, as many as the longer watched text has, compared with
// both after each character, then the character handed on to the front end.
#include "host/console_watch.h"

#include <algorithm>
#include <strings.h>

#include "pc/dos/kernel.h"

namespace host {

namespace {

bool ends_with(const std::string& s, const std::string& tail) {
    return !tail.empty() && s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool is_manual_file(const std::string& path) {
    return path.size() > 3 && strcasecmp(path.c_str() + path.size() - 3, ".ox") == 0;
}

}  // namespace

void ConsoleWatch::console_output(pc::Machine& m, uint8_t ch) {
    recent_.push_back(char(ch));
    const size_t keep = std::max(text_.size(), format_text_.size());
    if (recent_.size() > keep) recent_.erase(0, recent_.size() - keep);
    if (!seen_ && ends_with(recent_, text_)) seen_ = true;
    if (ends_with(recent_, format_text_))
        if (pc::dos::Dos* dos = m.find<pc::dos::Dos>())
            for (const pc::dos::OpenFile& f : dos->sft)
                if (f.refs > 0 && f.kind == pc::dos::OpenFile::Kind::file && is_manual_file(f.host_path) &&
                    std::find(format_files_.begin(), format_files_.end(), f.host_path) == format_files_.end())
                    format_files_.push_back(f.host_path);
    inner_->console_output(m, ch);
}

}  // namespace host
