// The reasons behind the engine's two refusals of a manual: the header as the manual search reads it
// (engine/database/header.h, the check the engine itself makes), and the whole file as oxdump reads it.
#include "host/manual_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/database/header.h"
#include "ox/reader.h"
#include "wire/ox_format.h"

namespace host {

namespace {

using Status = orvex::database::HeaderLayout::Status;

// Two hex digits, the h and the closing NUL fill the four bytes exactly, so 26 comes out as 1Ah.
std::string hex(uint8_t b) {
    char text[4];
    std::snprintf(text, sizeof text, "%02Xh", b);
    return text;
}

// A count as the user reads it: 8,096.
std::string grouped(size_t n) {
    // Commas go in from the right, so the positions still to be visited do not move: 1234567 first
    // becomes 1234,567 at position 4, then 1,234,567 at position 1. Numbers of three digits or
    // fewer skip the loop.
    std::string digits = std::to_string(n);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
    return digits;
}

// The first `limit` bytes of the file and its size; false with errno set when it cannot be read.
bool read_start(const std::string& path, size_t limit, std::string& bytes, size_t& size) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // Opening at the end makes the first position the file's size. The size is reported in full
    // even when fewer bytes are read, which lets the callers tell a short file from a read that
    // stopped at the limit.
    size = size_t(in.tellg());
    in.seekg(0);
    bytes.resize(std::min(size, limit));
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // The buffer is cut to what the read really delivered, so no zero bytes left by the first
    // resize pass for file contents.
    bytes.resize(size_t(in.gcount()));
    return true;
}

// Turns the layout's status into words. A failed status returns from inside the switch; ok leaves
// it, and then the topic offsets are checked against the full file size. An empty result means
// that no reason was found. Here count is the number of bytes in hand and size is the length of
// the file on disk.
std::string header_reason(const orvex::database::HeaderLayout& h, const uint8_t* bytes, size_t count, size_t size) {
    constexpr size_t kProbe = wire::ox::kProbeBytes;
    switch (h.status) {
    case Status::ok: break;
    case Status::bad_format: {
        size_t mark = 0;
        while (mark <= wire::ox::kMaxLeadingText && mark < count && bytes[mark] != wire::ox::kEndMark) ++mark;
        if (mark > wire::ox::kMaxLeadingText)
            return "it is not an Orvex manual: no end mark 1Ah closes a leading text within its first 513 bytes";
        return "it is not an Orvex manual: the byte after its leading text is " + hex(h.format) +
               ", not a format byte (FBh, FCh or FDh)";
    }
    case Status::name_too_long: return "it is damaged: its manual name is not ended within 50 bytes";
    case Status::bad_page_mark:
        return "it is damaged: no page record follows its topic table (byte " + hex(bytes[h.end]) + ")";
    case Status::too_few_topics:
        return "it has " + std::to_string(h.topic_count) +
               (h.topic_count == 1 ? " topic" : " topics") +
               "; a manual needs at least 3: the title page, the index and the Main Menu";
    case Status::truncated:
        // When the bytes in hand are the whole file and fall short of the probe, the file itself
        // ends too early. Otherwise the header goes on beyond what the probe holds, and the
        // messages below say so.
        if (count == size && size < kProbe) return "it is cut short: the file ends inside its header";
        if (h.topic_table) {
            const size_t table = h.topic_table;
            // Four bytes a topic, with one byte of the probe held back. A table starting at byte
            // 95 leaves (8,096 - 1 - 95) / 4 = 2,000 topics. The test before the division keeps
            // the unsigned subtraction from wrapping when the table starts at the very end of the
            // probe.
            const size_t room = table + 1 < kProbe ? (kProbe - 1 - table) / 4 : 0;
            return "its header holds " + grouped(h.topic_count) + " topics, past the limit: the viewer reads " +
                   "the first 8,096 bytes of a file to try it, and this one's header has room there for " +
                   grouped(room) + " topics";
        }
        return "its header runs past the first 8,096 bytes, which is all the viewer reads of a file to try it";
    }
    // The topic count itself is the answer for "none outside"; a smaller number is the first topic
    // whose offset is wrong. An offset beyond the file size is told apart from one that goes back
    // behind the topic before it.
    const uint16_t t = orvex::database::first_topic_outside(bytes, h, uint32_t(size));
    if (t == h.topic_count) return "";
    const uint32_t offset = orvex::database::topic_offset(bytes, h, t);
    if (offset > size)
        return "it is cut short or damaged: topic " + std::to_string(t) + "'s page record is placed at byte " +
               grouped(offset) + ", past the end of the file (" + grouped(size) + " bytes)";
    return "it is damaged: topic " + std::to_string(t) + "'s page record is placed before topic " +
           std::to_string(t - 1) + "'s";
}

}  // namespace

std::string passed_over_because(const std::string& path) {
    std::string bytes;
    size_t size = 0;
    if (!read_start(path, wire::ox::kProbeBytes, bytes, size))
        return std::string("it cannot be read (") + std::strerror(errno ? errno : EIO) + ")";
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const orvex::database::HeaderLayout h = orvex::database::read_header(data, uint16_t(bytes.size()));
    return header_reason(h, data, bytes.size(), size);
}

std::string damage_in(const std::string& path) {
    // Far beyond any manual (the largest converted ones are a few megabytes): not read whole.
    constexpr size_t kLargestRead = size_t(256) << 20;
    std::string text;
    size_t size = 0;
    // A file that cannot be opened or exceeds 256 MiB gives the same empty answer as a sound one,
    // and damaged_line then falls back on its general wording.
    if (!read_start(path, kLargestRead, text, size) || size > kLargestRead) return "";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    const ox::ReadResult r = ox::read_database(bytes);
    return r.ok ? "" : r.error;
}

std::vector<std::string> passed_over_lines(const std::vector<std::string>& files) {
    std::vector<std::string> lines;
    size_t more = 0;
    for (const std::string& f : files) {
        const std::string why = passed_over_because(f);
        if (why.empty()) continue;
        // Refused files beyond the limit are counted, not named: with eleven refusals, eight get a
        // line and the last line says 3 more. Files the search would take add to neither number.
        if (lines.size() == kMostNamedRefusals) {
            ++more;
            continue;
        }
        lines.push_back("orvex: " + f + " was passed over: " + why);
    }
    if (more) lines.push_back("orvex: and " + std::to_string(more) + " more .OX files that are not manuals");
    return lines;
}

std::string damaged_line(const std::string& path) {
    // The reasons are tried from the cheapest to the dearest: the header probe, then the whole
    // file, then a general sentence. So the line that is returned has a reason in it whatever the
    // two checks find.
    std::string why = passed_over_because(path);
    if (why.empty()) why = damage_in(path);
    if (why.empty()) why = "the viewer could not read one of its pages (oxdump " + path + " checks every page)";
    return "orvex: " + path + " cannot be used: " + why;
}

}  // namespace host
