// A directory of a test's own: made fresh under the system's temporary directory (mkdtemp) and removed
// with everything in it when the test is done, so that no test meets another's files or leaves any.
//
// Its name ("ox" and six random characters) is a valid 8.3 name, which the virtual PC's DOS shows as it
// stands: an alias (ORVEX-~3) would change while other tests' directories come and go in /tmp, and a
// program run inside the directory could then lose its way.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace orvex::test {

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "oxXXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A path inside the directory, as text.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace orvex::test
