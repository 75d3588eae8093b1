// DOS file names, FCB forms and the linear 8.3 alias generator (names.h).
#include "pc/dos/names.h"

#include <cctype>
#include <unordered_map>
#include <unordered_set>

namespace pc::dos {

namespace {

constexpr int kMaxAliasDigits = 6;  // NAME~999999 leaves one letter of the name

bool allowed_char(unsigned char c) {
    if (c >= 0x80) return true;
    if (std::isalnum(c)) return true;
    static constexpr std::string_view kSpecial = "!#$%&'()-@^_`{}~";
    return kSpecial.find(char(c)) != std::string_view::npos;
}

// The parts an alias is built from: the host name cleaned to DOS characters, the name part cut to
// 8 and the extension (after the last dot) to 3.
std::pair<std::string, std::string> alias_parts(const std::string& host) {
    std::string s = host;
    s.erase(0, s.find_first_not_of('.'));
    size_t dot = s.rfind('.');
    std::string base = s.substr(0, dot), ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto clean = [](const std::string& in, size_t max) {
        std::string out;
        for (unsigned char c : in) {
            if (out.size() == max) break;
            if (c == ' ' || c == '.') continue;
            out.push_back(c < 0x80 && allowed_char(c) ? char(std::toupper(c)) : '_');
        }
        return out;
    };
    base = clean(base, kBaseLength);
    if (base.empty()) base = "_";
    return {base, clean(ext, kExtLength)};
}

// How strongly a host name holds its exact name: upper case first, then lower case, then the rest.
int exact_rank(const std::string& host, const std::string& exact) {
    if (host == exact) return 0;
    if (host == lower_ascii(exact)) return 1;
    return 2;
}

}  // namespace

std::string upper_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

std::string lower_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::optional<std::string> exact_name(std::string_view host) {
    if (host == "." || host == "..") return std::nullopt;
    size_t dot = host.find('.');
    std::string_view base = host.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    if (base.empty() || base.size() > kBaseLength || ext.size() > kExtLength) return std::nullopt;
    if (dot != std::string_view::npos && ext.empty()) return std::nullopt;
    for (std::string_view part : {base, ext})
        for (unsigned char c : part)
            if (c >= 0x80 || !allowed_char(c)) return std::nullopt;
    return upper_ascii(std::string(host));
}

std::string dos_extension(std::string_view host) {
    // The extension alone, as exact_name and alias_parts make it, without building either name: this
    // runs for every name of a directory that is listed.
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    const size_t first = host.find_first_not_of('.');
    const size_t dot = host.rfind('.');
    if (first == std::string_view::npos || dot == std::string_view::npos || dot < first) return {};
    if (std::optional<std::string> exact = exact_name(host)) {
        const size_t exact_dot = exact->find('.');
        return exact_dot == std::string::npos ? std::string() : exact->substr(exact_dot + 1);
    }
    std::string out;
    for (unsigned char c : host.substr(dot + 1)) {
        if (out.size() == kExtLength) break;
        if (c == ' ' || c == '.') continue;
        out.push_back(c < 0x80 && allowed_char(c) ? upper(char(c)) : '_');
    }
    return out;
}

bool alias_shaped(std::string_view dos_name) {
    std::string_view base = dos_name.substr(0, dos_name.find('.'));
    size_t tilde = base.rfind('~');
    if (tilde == std::string_view::npos || tilde + 1 == base.size()) return false;
    for (size_t i = tilde + 1; i < base.size(); ++i)
        if (base[i] < '0' || base[i] > '9') return false;
    return true;
}

std::optional<std::string> canonical_name(const std::string& name, bool wildcards) {
    if (name.empty()) return std::nullopt;
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (ext.find('.') != std::string::npos) return std::nullopt;
    auto check = [&](const std::string& part) {
        for (unsigned char c : part)
            if (!allowed_char(c) && !(wildcards && (c == '?' || c == '*'))) return false;
        return true;
    };
    if (!check(base) || !check(ext)) return std::nullopt;
    if (base.empty() && !(wildcards && !ext.empty())) return std::nullopt;
    base = upper_ascii(base.substr(0, kBaseLength));
    ext = upper_ascii(ext.substr(0, kExtLength));
    return ext.empty() ? base : base + "." + ext;
}

std::string fcb_form(const std::string& name) {
    std::string out(11, ' ');
    size_t dot = name.find('.');
    if (name == "." || name == "..") dot = std::string::npos;
    std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    auto fill = [&](const std::string& part, size_t at, size_t width) {
        for (size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (size_t j = i; j < width; ++j) out[at + j] = '?';
                return;
            }
            out[at + i] = part[i];
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return out;
}

bool fcb_match(const std::string& pattern, const std::string& name) {
    for (size_t i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

void assign_dos_names(std::vector<DirEntry>& entries) {
    // Exact names: the strongest holder of each; ties of rank 2 go to the first in sorted order.
    std::unordered_map<std::string, size_t> holder;
    holder.reserve(entries.size());
    std::vector<std::optional<std::string>> exact(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].dos_name.clear();
        exact[i] = exact_name(entries[i].host_name);
        if (!exact[i]) continue;
        auto [it, fresh] = holder.try_emplace(*exact[i], i);
        if (!fresh && exact_rank(entries[i].host_name, *exact[i]) <
                          exact_rank(entries[it->second].host_name, *exact[i]))
            it->second = i;
    }
    std::unordered_set<std::string> taken;
    taken.reserve(entries.size() * 2);
    for (const auto& [name, i] : holder) {
        entries[i].dos_name = name;
        taken.insert(name);
    }

    // Aliases, in sorted order. An alias with a D-digit number keeps 7 - D letters of the name, so
    // the candidates of one stem, extension and digit count form one sequence; `next` remembers for
    // each sequence the first number not yet found taken. Names are never given back, so a number
    // once found taken stays taken, and every entry resumes where the last one of its sequence stopped.
    std::unordered_map<std::string, int> next;
    for (DirEntry& e : entries) {
        if (!e.dos_name.empty()) continue;
        auto [base, ext] = alias_parts(e.host_name);
        const std::string dotted_ext = ext.empty() ? "" : "." + ext;
        int first = 1;
        for (int digits = 1; digits <= kMaxAliasDigits && e.dos_name.empty(); ++digits) {
            const int last = first * 10 - 1;
            const std::string stem = base.substr(0, kBaseLength - 1 - digits);
            std::string key = stem;
            key += '\0';
            key += dotted_ext;
            key += char('0' + digits);
            int& n = next.try_emplace(std::move(key), first).first->second;
            for (; n <= last; ++n) {
                std::string name = stem + "~" + std::to_string(n) + dotted_ext;
                if (taken.insert(name).second) {
                    e.dos_name = std::move(name);
                    ++n;
                    break;
                }
            }
            first *= 10;
        }
    }
}

}  // namespace pc::dos
