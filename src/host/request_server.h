// The listening side of the request socket, owned by LINUX.COM while it runs (requests.h has the
// protocol and the client).
//
// Serving never waits for a client: the socket and every connected client are watched through one
// descriptor (fd(), an epoll set that also holds a timer for the earliest deadline), and next() only
// takes what has arrived. A client has kLineDeadlineMs from its connection for its whole request line;
// at most kMaxPendingClients wait at once, and a client beyond them is answered "busy" and closed.
// A slow, silent or flooding client therefore costs the shell nothing but a wake-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/requests.h"

namespace host {

constexpr uint64_t kLineDeadlineMs = 500;
constexpr size_t kMaxPendingClients = 8;

class RequestServer {
public:
    // Binds the directory's "socket", replacing one a dead run left; when a live engine has it, a
    // socket of this process's own ("socket.PID"). Nothing with `error` set on failure.
    static std::optional<RequestServer> open(std::string& error);
    RequestServer(RequestServer&& other) noexcept { *this = std::move(other); }
    RequestServer& operator=(RequestServer&& other) noexcept;
    RequestServer(const RequestServer&) = delete;
    // Closes the socket and every waiting client, and removes the socket's file.
    ~RequestServer();

    // Readable when a client connects, sends, or a deadline has passed: the descriptor to wait on.
    int fd() const { return epoll_; }
    const std::string& path() const { return path_; }
    // Clients connected whose line is not complete yet.
    size_t waiting() const { return clients_.size(); }

    // A client with a complete request, after the peer check: its descriptor (non-blocking) and the
    // request.
    struct Pending {
        int client = -1;
        Request request;
    };
    // Takes what has arrived by real time `now_ns` (CLOCK_MONOTONIC) without waiting: accepts new
    // clients, reads what they sent, answers and closes those that were refused, sent a bad line or
    // missed their deadline, and returns one complete request; nothing when none is complete.
    std::optional<Pending> next(uint64_t now_ns);
    std::optional<Pending> next();  // at the current time
    // Sends `answer` to the client and closes it. The answer is one short line, which an empty socket
    // buffer always takes; a client that has filled its buffer is not waited for.
    static void reply(int client, const Answer& answer);

private:
    RequestServer() = default;
    void release();
    void accept_clients(uint64_t now_ns);
    void read_clients(uint64_t now_ns);
    void arm_timer();
    void drop(size_t i, const std::string& error);

    struct Client {
        int fd = -1;
        uint64_t deadline = 0;
        std::string line;
    };
    int listen_ = -1, epoll_ = -1, timer_ = -1;
    std::string path_;
    uint64_t inode_ = 0;
    std::vector<Client> clients_;
    std::vector<Pending> complete_;
};

}  // namespace host
