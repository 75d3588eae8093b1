// Requests from Linux programs to a running engine: `orvex --request topic|number|lookup|resume|
// manual|check ...`, sent over a per-user Unix socket to the LINUX.COM of a running orvex, which turns
// each into the multiplex call (int 2Fh, AH = EEh) a DOS program would make.
//
// The socket lives in $XDG_RUNTIME_DIR/orvex, else in /tmp/orvex-UID, a directory of the user's own
// with mode 0700. Only a peer of the same user is served (SO_PEERCRED); a message is one line of at
// most kMaxRequest bytes; names are checked against the lengths the request block takes and may not
// name a path. A request can only ask for a pop-up: it runs nothing and opens nothing by itself.
#pragma once

#include <sys/un.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace host {

constexpr size_t kMaxRequest = 256;
constexpr size_t kMaxTopicName = 31;   // what a topic request hands over (the look-up word)
constexpr size_t kMaxBlockTopic = 32;  // a topic name in a request block
constexpr size_t kMaxManualName = 64;  // a manual's database name in a request block
constexpr uint16_t kWindowUnchanged = 0xFFFF;

struct Request {
    enum class Kind { topic, number, lookup, resume, manual, check };
    Kind kind = Kind::check;
    std::string topic;                    // topic, manual (empty: use `number`)
    std::string manual;                   // manual (empty: keep the active manual)
    uint16_t number = 0;                  // number, manual without a topic name
    uint16_t window = kWindowUnchanged;   // manual: window mode 0, 1 or 2
};

// The request of `orvex --request KIND ARGS...` (ARGS: the request's word, --topic NAME, --window N),
// or nothing with `error` set.
std::optional<Request> parse_request_arguments(const std::string& kind, const std::vector<std::string>& args,
                                               std::string& error);

// One line on the socket, and back; decoding checks everything parse_request_arguments does.
std::string encode_request(const Request& r);
std::optional<Request> decode_request(const std::string& line, std::string& error);

// The directory of the user's sockets, made when missing; nothing with `error` set when it cannot
// be made or is not the user's own with mode 0700.
std::optional<std::string> socket_directory(std::string& error);
// The socket's file name in that directory.
constexpr const char* kSocketFileName = "socket";
// A socket address for `path`; false when the path is too long for one.
bool fill_address(const std::string& path, sockaddr_un& addr);
// A stream socket connected to `path`, or -1 with errno set.
int connect_to_socket(const std::string& path);
// The socket a client asks: ORVEX_SOCKET when set, else the directory's "socket".
std::optional<std::string> client_socket_path(std::string& error);

// The answer an engine gave, as the socket carries it back.
struct Answer {
    bool answered = false;  // an engine took the request (check: it answered AX = 00FFh)
    uint16_t scan1 = 0, scan2 = 0, shift = 0;  // check: its trigger keys
    std::string error;      // a refused request (exit status 2)
    std::string not_shown;  // the engine took the request but could not show it (exit status 1)
};
std::string encode_answer(const Answer& a);
Answer decode_answer(const std::string& line);

// "Alt-H or Alt-L" for the trigger keys of a check.
std::string trigger_names(uint16_t scan1, uint16_t scan2, uint16_t shift);

// Removes the socket file of the running server (request_server.h), if any; async-signal-safe, for
// a signal that ends the process before the server's destructor can run.
void remove_socket_after_signal();

// `orvex --request`: sends the request to the running engine and reports. Exit status 0 when an
// engine took it, 1 when none answered, 2 for a bad request.
int run_request(const std::string& kind, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace host
