// The progress bar and its plain-line form.
#include "import/progress.h"

#include <unistd.h>

#include <cstdio>

namespace oximport {

namespace {
// Counts finished items from several threads and reports them on standard error. step raises an
// atomic counter before it takes the mutex; draw runs under that mutex, which guards the time of
// the last redraw and the last tenth printed. finish ends the bar's line, and the destructor calls
// it too.
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr size_t kBarCells = 30;
}  // namespace

Progress::Progress(std::string what, size_t total, bool quiet)
    : what_(std::move(what)), total_(total), quiet_(quiet), terminal_(isatty(STDERR_FILENO)) {}

Progress::~Progress() { finish(); }

void Progress::step() {
    const size_t done = ++done_;
    if (quiet_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    draw(done);
}

void Progress::draw(size_t done) {
    if (terminal_) {
        const auto now = std::chrono::steady_clock::now();
        // The last item skips the time limit, so that the bar can end full even within 100 ms of
        // the previous redraw.
        if (done != total_ && now - last_ < kRedraw) return;
        last_ = now;
        const size_t filled = total_ ? done * kBarCells / total_ : kBarCells;
        std::fprintf(stderr, "\r%s [%s%s] %zu/%zu", what_.c_str(), std::string(filled, '#').c_str(),
                     std::string(kBarCells - filled, ' ').c_str(), done, total_);
        std::fflush(stderr);
    } else {
        // Of 50 items, the fourth gives tenth 0 and prints nothing; the fifth gives 1 and prints.
        const size_t tenth = total_ ? done * 10 / total_ : 10;
        if (tenth == last_tenth_) return;
        last_tenth_ = tenth;
        std::fprintf(stderr, "oximport: %s: %zu of %zu\n", what_.c_str(), done, total_);
    }
}

void Progress::finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_ || quiet_) return;
    // Keeps the destructor from printing a second newline after an explicit call.
    finished_ = true;
    if (terminal_ && done_ > 0) std::fprintf(stderr, "\n");
}

}  // namespace oximport
