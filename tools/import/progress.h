// Progress of a long conversion on standard error.
//
// On a terminal a bar with the count is redrawn in place a few times a second; otherwise a plain line
// is printed at every tenth of the work, so that logs stay short. Safe to call from several threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace oximport {

class Progress {
public:
    Progress(std::string what, size_t total, bool quiet = false);
    ~Progress();
    void step();       // one more item done
    void finish();     // ends the bar's line

private:
    void draw(size_t done);
    std::string what_;
    size_t total_;
    bool quiet_, terminal_;
    std::atomic<size_t> done_{0};
    std::mutex mutex_;
    std::chrono::steady_clock::time_point last_{};
    size_t last_tenth_ = 0;
    bool finished_ = false;
};

}  // namespace oximport
