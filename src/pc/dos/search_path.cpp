// Host search paths in DOS form, with drives of their own for the directories that need one
// (search_path.h).
//
// The drives are chosen greedily: while some directory cannot be named within DOS's directory limit
// or the value is too long, the candidate root that leaves the fewest directories out, and then gives
// the shortest value, becomes the next drive. The candidates for a directory on a drive are the
// directory and its parents below that drive's root; the one for a directory on no drive is itself.
// Forms are estimated from the DOS names already known, then recomputed for real after each choice.
#include "pc/dos/search_path.h"

#include <sys/stat.h>

#include <set>
#include <vector>

namespace pc::dos {

namespace {

constexpr size_t kMaxFormLength = 2 + 1 + kMaxDirectoryPath;  // "C:", the first backslash, the rest

struct Element {
    std::string host;                 // absolute, without empty or "." names
    std::optional<std::string> form;  // its DOS form on the drives as they stand
    bool fits() const { return form && form->size() <= kMaxFormLength; }
};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = s.find(sep, i);
        if (j == std::string::npos) j = s.size();
        out.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// "/a//b/./c/" as "/a/b/c"; the names of the path from "/" in `names`.
std::string normal(const std::string& path, std::vector<std::string>* names = nullptr) {
    std::string out;
    for (const auto& n : split(path, '/')) {
        if (n.empty() || n == ".") continue;
        out += "/" + n;
        if (names) names->push_back(n);
    }
    return out.empty() ? "/" : out;
}

size_t depth(const std::string& path) {
    std::vector<std::string> names;
    normal(path, &names);
    return names.size();
}

bool under(const std::string& path, const std::string& root) {
    return root == "/" || path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

// The DOS names of a form after its drive: "C:\A\B" gives A and B, "C:\" none.
std::vector<std::string> form_names(const std::string& form) {
    std::vector<std::string> out;
    for (const auto& n : split(form.substr(2), '\\'))
        if (!n.empty()) out.push_back(n);
    return out;
}

// How a placement stands: how many elements are left out (one more while the value is too long),
// then by how much the value is too long.
struct Score {
    size_t left_out = 0, excess = 0;
    bool operator<(const Score& o) const { return left_out != o.left_out ? left_out < o.left_out : excess < o.excess; }
};

// The score of a placement that gives the elements forms of these lengths (0: left out).
Score score(const std::vector<size_t>& lengths) {
    Score s;
    size_t kept = 0, length = 0;
    for (size_t n : lengths) {
        if (n == 0 || n > kMaxFormLength) {
            ++s.left_out;
            continue;
        }
        length += n;
        ++kept;
    }
    if (kept > 1) length += kept - 1;
    if (length > kSearchPathLimit) {
        s.excess = length - kSearchPathLimit;
        ++s.left_out;
    }
    return s;
}

class Placement {
public:
    Placement(Drives& drives, std::vector<Element> elements, bool own_drives)
        : drives_(drives), elements_(std::move(elements)), own_drives_(own_drives) {}

    // Adds drives until every element fits and the value is short enough, or nothing helps any more.
    void place() {
        refresh();
        while (true) {
            const Score now = score(current_lengths());
            if (now.left_out == 0) return;
            std::optional<std::string> best_root;
            Score best = now;
            for (const std::string& root : candidates()) {
                Score s = score(lengths_with(root));
                if (s < best) {
                    best = s;
                    best_root = root;
                }
            }
            if (!best_root || !drives_.add_drive(*best_root)) return;
            used_.insert(*best_root);
            refresh();
        }
    }

    // The forms of the elements that fit, in order, without repeats, cut to the length DOS programs read.
    std::vector<std::string> forms() const {
        std::vector<std::string> out;
        std::set<std::string> seen;
        size_t length = 0;
        for (const auto& e : elements_) {
            if (!e.fits() || !seen.insert(*e.form).second) continue;
            const size_t added = e.form->size() + (out.empty() ? 0 : 1);
            if (length + added > kSearchPathLimit) break;
            length += added;
            out.push_back(*e.form);
        }
        return out;
    }

private:
    void refresh() {
        for (auto& e : elements_) e.form = drives_.dos_form(e.host);
    }

    std::vector<size_t> current_lengths() const {
        std::vector<size_t> out;
        for (const auto& e : elements_) out.push_back(e.form ? e.form->size() : 0);
        return out;
    }

    std::vector<std::string> candidates() const {
        std::vector<std::string> out;
        std::set<std::string> seen;
        auto add = [&](const std::string& root) {
            if (!used_.count(root) && seen.insert(root).second) out.push_back(root);
        };
        for (const auto& e : elements_) {
            const char drive = drives_.drive_of(e.host);
            if (e.form && drive) {
                // The element itself first, then its parents up to (not including) its drive's root.
                const size_t root_depth = depth(drives_.root(drive));
                std::vector<std::string> names;
                normal(e.host, &names);
                for (size_t j = names.size(); j > root_depth; --j) {
                    std::string p;
                    for (size_t k = 0; k < j; ++k) p += "/" + names[k];
                    add(p);
                }
            } else if (own_drives_) {
                add(e.host);
            }
        }
        return out;
    }

    // Each element's estimated form length were `root` a drive of its own.
    std::vector<size_t> lengths_with(const std::string& root) const {
        std::vector<size_t> out = current_lengths();
        const size_t root_depth = depth(root);
        for (size_t i = 0; i < elements_.size(); ++i) {
            const Element& e = elements_[i];
            if (e.host == root) {
                out[i] = 3;  // "X:\"
                continue;
            }
            if (!e.form || !under(e.host, root)) continue;
            const char drive = drives_.drive_of(e.host);
            const size_t drive_depth = depth(drives_.root(drive));
            if (drive_depth >= root_depth) continue;  // a deeper drive holds it already
            const std::vector<std::string> names = form_names(*e.form);
            size_t length = 2;
            for (size_t k = root_depth - drive_depth; k < names.size(); ++k) length += 1 + names[k].size();
            out[i] = length == 2 ? 3 : length;
        }
        return out;
    }

    Drives& drives_;
    std::vector<Element> elements_;
    bool own_drives_;
    std::set<std::string> used_;
};

}  // namespace

std::optional<std::string> dos_search_path(Drives& drives, const std::string& host_value, bool own_drives) {
    std::vector<Element> elements;
    for (const auto& raw : split(host_value, ':')) {
        if (raw.empty() || raw[0] != '/') continue;
        struct stat st;
        if (::stat(raw.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        elements.push_back(Element{normal(raw), std::nullopt});
    }
    Placement placement(drives, std::move(elements), own_drives);
    placement.place();
    std::string out;
    for (const auto& f : placement.forms()) out += (out.empty() ? "" : ";") + f;
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace pc::dos
