// The request server: the listening socket, the clients waiting with half a line, their deadlines
// and the bound on how many may wait, all behind one epoll descriptor that LINUX.COM waits on.
#include "host/request_server.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/term_clock.h"

namespace host {

namespace {

constexpr int kListenBacklog = 16;
constexpr uint64_t kNanosPerMs = 1'000'000;
constexpr uint64_t kNanosPerSecond = 1'000'000'000;

// The path of the socket this process listens on, for remove_socket_after_signal.
char g_signal_path[sizeof(sockaddr_un::sun_path)] = {};

void watch(int epoll, int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
}

}  // namespace

std::optional<RequestServer> RequestServer::open(std::string& error) {
    std::optional<std::string> dir = socket_directory(error);
    if (!dir) return std::nullopt;
    std::string path = *dir + "/" + kSocketFileName;
    int live = connect_to_socket(path);
    if (live >= 0) {
        close(live);  // another engine answers there: this one gets a socket of its own
        path = *dir + "/" + kSocketFileName + "." + std::to_string(getpid());
    }
    sockaddr_un addr;
    if (!fill_address(path, addr)) {
        error = path + ": the name is too long for a socket";
        return std::nullopt;
    }
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error = path + " exists and is no socket";
            return std::nullopt;
        }
        unlink(path.c_str());  // left by a run that ended without removing it
    }
    RequestServer server;
    server.epoll_ = epoll_create1(EPOLL_CLOEXEC);
    server.timer_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (server.epoll_ < 0 || server.timer_ < 0) {
        error = std::string("epoll: ") + std::strerror(errno);
        return std::nullopt;
    }
    // Named for the signal handlers before bind makes the file: a signal that arrives right after
    // bind must still find the path to remove.
    std::memcpy(g_signal_path, addr.sun_path, sizeof g_signal_path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, kListenBacklog) != 0) {
        error = path + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        g_signal_path[0] = 0;
        return std::nullopt;
    }
    chmod(path.c_str(), 0600);
    server.listen_ = fd;
    server.path_ = path;
    if (lstat(path.c_str(), &st) == 0) server.inode_ = st.st_ino;
    watch(server.epoll_, server.listen_);
    watch(server.epoll_, server.timer_);
    return server;
}

RequestServer& RequestServer::operator=(RequestServer&& other) noexcept {
    if (this == &other) return *this;
    release();
    listen_ = std::exchange(other.listen_, -1);
    epoll_ = std::exchange(other.epoll_, -1);
    timer_ = std::exchange(other.timer_, -1);
    path_ = std::move(other.path_);
    inode_ = std::exchange(other.inode_, 0);
    clients_ = std::move(other.clients_);
    complete_ = std::move(other.complete_);
    other.path_.clear();
    other.clients_.clear();
    other.complete_.clear();
    return *this;
}

RequestServer::~RequestServer() { release(); }

void RequestServer::release() {
    for (const Client& c : clients_) close(c.fd);
    for (const Pending& p : complete_) close(p.client);
    clients_.clear();
    complete_.clear();
    if (epoll_ >= 0) close(epoll_);
    if (timer_ >= 0) close(timer_);
    epoll_ = timer_ = -1;
    if (listen_ < 0) return;
    close(listen_);
    listen_ = -1;
    // Only the file this server made: a later run may have replaced it.
    struct stat st {};
    if (!path_.empty() && lstat(path_.c_str(), &st) == 0 && st.st_ino == inode_) unlink(path_.c_str());
    if (path_ == g_signal_path) g_signal_path[0] = 0;
}

void remove_socket_after_signal() {
    if (g_signal_path[0]) unlink(g_signal_path);
}

void RequestServer::accept_clients(uint64_t now_ns) {
    for (;;) {
        int client = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN: none left; anything else: tried again at the next wake
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid()) {
            close(client);  // another user's program: not even an answer
            continue;
        }
        if (clients_.size() >= kMaxPendingClients) {
            reply(client, Answer{false, 0, 0, 0, "the engine is busy with other requests; try again", ""});
            continue;
        }
        clients_.push_back(Client{client, now_ns + kLineDeadlineMs * kNanosPerMs, {}});
        watch(epoll_, client);
    }
}

void RequestServer::drop(size_t i, const std::string& error) {
    reply(clients_[i].fd, Answer{false, 0, 0, 0, error, ""});  // closing it takes it out of the epoll set
    clients_.erase(clients_.begin() + long(i));
}

void RequestServer::read_clients(uint64_t now_ns) {
    for (size_t i = 0; i < clients_.size();) {
        Client& c = clients_[i];
        char buf[kMaxRequest + 1];
        bool ended = false;
        for (;;) {
            // Never more than one byte past the longest line: a flood is cut off, not buffered.
            const size_t room = kMaxRequest + 1 - std::min(c.line.size(), kMaxRequest + 1);
            if (room == 0) break;
            ssize_t n = read(c.fd, buf, std::min(room, sizeof buf));
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) ended = true;
            if (n <= 0) break;
            c.line.append(buf, size_t(n));
            if (c.line.find('\n') != std::string::npos) break;
        }
        const size_t nl = c.line.find('\n');
        if (nl != std::string::npos && nl <= kMaxRequest) {
            std::string error;
            std::optional<Request> request = decode_request(c.line.substr(0, nl), error);
            if (!request) {
                drop(i, error);
                continue;
            }
            epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
            complete_.push_back(Pending{c.fd, *request});
            clients_.erase(clients_.begin() + long(i));
            continue;
        }
        if (c.line.size() > kMaxRequest) {
            drop(i, "a request line has at most " + std::to_string(kMaxRequest) + " bytes");
            continue;
        }
        if (ended) {
            drop(i, "no request line");
            continue;
        }
        if (now_ns >= c.deadline) {
            drop(i, "no complete request line within " + std::to_string(kLineDeadlineMs) + " ms");
            continue;
        }
        ++i;
    }
}

// The timer fires at the earliest deadline of a waiting client, so that a client that stops sending
// is answered then even when nothing else wakes the server; disarmed when none waits.
void RequestServer::arm_timer() {
    uint64_t earliest = 0;
    for (const Client& c : clients_)
        if (earliest == 0 || c.deadline < earliest) earliest = c.deadline;
    uint64_t drained = 0;
    while (read(timer_, &drained, sizeof drained) > 0) {}
    itimerspec when{};
    if (earliest) {
        when.it_value.tv_sec = time_t(earliest / kNanosPerSecond);
        when.it_value.tv_nsec = long(earliest % kNanosPerSecond);
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    }
    timerfd_settime(timer_, TFD_TIMER_ABSTIME, &when, nullptr);
}

std::optional<RequestServer::Pending> RequestServer::next(uint64_t now_ns) {
    if (complete_.empty()) {
        accept_clients(now_ns);
        read_clients(now_ns);
        arm_timer();
    }
    if (complete_.empty()) return std::nullopt;
    Pending p = complete_.front();
    complete_.erase(complete_.begin());
    return p;
}

std::optional<RequestServer::Pending> RequestServer::next() { return next(real_now_ns()); }

void RequestServer::reply(int client, const Answer& answer) {
    const std::string text = encode_answer(answer);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = send(client, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    close(client);
}

}  // namespace host
