// The request protocol's readers: the input is a line as a client sends it to LINUX.COM's socket,
// and the same bytes as the line an engine answers with, and, split at NUL bytes, the words of an
// `orvex --request KIND ARGS...` command line. A decoded request holds only what the request block
// can take (names within their lengths, printable, a manual name with no path in it, a topic number
// to 32767, a window 0-2 or unchanged), and encoding it gives a line that decodes to the same
// request; an answer is exactly one of taken, not taken, refused or not shown.
#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "host/requests.h"

namespace {

bool printable(const std::string& s) {
    for (char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

void check_request(const host::Request& r, const char* from) {
    const std::string where = std::string(from) + ": ";
    fuzz_require(r.topic.size() <= host::kMaxBlockTopic && printable(r.topic), where + "a topic the block cannot take");
    fuzz_require(r.kind != host::Request::Kind::topic || (!r.topic.empty() && r.topic.size() <= host::kMaxTopicName),
                 where + "a topic request without a topic of 1 to 31 characters");
    fuzz_require(r.manual.size() <= host::kMaxManualName && printable(r.manual), where + "a manual the block cannot take");
    fuzz_require(r.kind != host::Request::Kind::manual || !r.manual.empty(), where + "a manual request without a manual");
    fuzz_require(r.manual.find_first_of("/\\:") == std::string::npos && r.manual.find("..") == std::string::npos,
                 where + "a manual name that names a path: " + r.manual);
    fuzz_require(r.number <= 0x7FFF, where + "a topic number beyond 32767");
    fuzz_require(r.window <= 2 || r.window == host::kWindowUnchanged, where + "a window mode beyond 2");
    const std::string line = host::encode_request(r);
    fuzz_require(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1,
                 where + "an encoded request that is not one line");
    std::string error;
    std::optional<host::Request> again = host::decode_request(line.substr(0, line.size() - 1), error);
    fuzz_require(again.has_value(), where + "an encoded request that does not decode: " + error);
    fuzz_require(host::encode_request(*again) == line, where + "a request that changes on its way through the socket");
}

}  // namespace

FUZZ_HARNESS(request_line) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // What a reader hands on: the bytes before the first newline, at most kMaxRequest of them.
    const std::string line = bytes.substr(0, std::min({bytes.find('\n'), bytes.size(), host::kMaxRequest}));

    std::string error;
    if (std::optional<host::Request> r = host::decode_request(line, error)) check_request(*r, "socket line");
    else fuzz_require(!error.empty(), "a line refused without a reason");

    const host::Answer a = host::decode_answer(line);
    const int kinds = int(a.answered) + int(!a.error.empty()) + int(!a.not_shown.empty());
    fuzz_require(kinds <= 1, "an answer that is two things at once");
    const std::string back = host::encode_answer(a);
    fuzz_require(!back.empty() && back.find('\n') == back.size() - 1, "an answer that does not encode as one line");

    std::vector<std::string> words(1);
    for (char c : bytes) {
        if (c == 0) words.emplace_back();
        else words.back().push_back(c);
    }
    if (words.size() > 1 && words.back().empty()) words.pop_back();
    const std::vector<std::string> args(words.begin() + 1, words.end());
    if (std::optional<host::Request> r = host::parse_request_arguments(words[0], args, error)) check_request(*r, "arguments");
    return 0;
}
