// update_index: per directory, one store opened for writing, each manual read back and recorded.
#include "index/update.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "index/store.h"
#include "ox/reader.h"

namespace oxindex {

namespace fs = std::filesystem;

// Sorts the given paths by directory and opens each directory's index once for writing. The
// written manuals are recorded first, then the removed and vanished ones are dropped. A failure
// adds a line to the returned problems and the loop goes on with the next manual or directory.
std::vector<std::string> update_index(const std::vector<std::string>& written, const std::vector<std::string>& removed) {
    std::vector<std::string> problems;
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> by_directory;
    for (const std::string& w : written) by_directory[fs::path(w).parent_path().string()].first.push_back(w);
    for (const std::string& r : removed) by_directory[fs::path(r).parent_path().string()].second.push_back(r);
    for (const auto& [dir, files] : by_directory) {
        // A bare file name has an empty parent path, which stands for the current directory.
        const std::string index = (fs::path(dir.empty() ? "." : dir) / kIndexFileName).string();
        std::string error;
        std::unique_ptr<Store> store = Store::open(index, true, error);
        if (!store) {
            problems.push_back("cannot write the search index " + index + ": " + error);
            continue;
        }
        for (const std::string& path : files.first) {
            FileIdentity id;
            std::vector<uint8_t> bytes;
            // Size and time are taken before the bytes: if the file changes in between, the stored
            // time is the older one, and the next search compares hashes or reads the file anew.
            if (!stat_identity(path, id) || !read_file(path, bytes)) {
                problems.push_back("cannot read " + path + " for the search index");
                continue;
            }
            id.hash = content_hash(bytes);
            const ox::ReadResult r = ox::read_database(bytes);
            if (!r.ok) {
                problems.push_back(path + " is not a manual the search index can read: " + r.error);
                continue;
            }
            if (!store->put(fs::path(path).filename().string(), id, r.manual, error))
                problems.push_back("cannot record " + path + " in the search index: " + error);
        }
        std::vector<std::string> gone;
        // The store knows manuals by file name alone, without the directory.
        for (const std::string& r : files.second) gone.push_back(fs::path(r).filename().string());
        std::error_code ec;
        // The names are collected before anything is removed. A removed file may be listed twice,
        // which remove() accepts.
        for (const std::string& f : store->files())
            if (!fs::exists(fs::path(dir.empty() ? "." : dir) / f, ec)) gone.push_back(f);
        for (const std::string& f : gone)
            if (!store->remove(f, error)) problems.push_back("cannot drop " + f + " from the search index: " + error);
    }
    return problems;
}

}  // namespace oxindex
