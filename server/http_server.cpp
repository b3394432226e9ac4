/*
 * Runs the library's HTTP requests over connections with their own time limits. For each socket,
 * process_and_close_socket loops: wait for a request, restart the header deadline, and let the
 * library read and reply through a ConnectionStream that forwards to the Connection. Failed reads
 * and writes, and handlers that reach the object through current(), set flags that end the loop
 * before close() releases the socket. Connections also poll one shared eventfd, so a single write
 * to it ends their waits.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qserver {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Set by CurrentConnection while a worker serves a socket, and null otherwise. The thread is
// reused for later sockets, so a pointer left behind would dangle.
thread_local Connection *t_current = nullptr;

// What may still be read from a client after the last reply before its
// connection is closed anyway.
constexpr std::size_t kLingerBytes = 64u * 1024 * 1024;

void addressOf(const sockaddr_storage &address, std::string &ip, int &port) {
    // Starts empty, so for another address family ip becomes empty while port keeps the caller's
    // value.
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto &a = reinterpret_cast<const sockaddr_in &>(address);
        ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto &a = reinterpret_cast<const sockaddr_in6 &>(address);
        ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

// Made anew per request and holds no data itself. The read buffer lives in the Connection, so
// bytes received beyond one request are still there for the next.
class ConnectionStream final : public httplib::Stream {
public:
    explicit ConnectionStream(Connection &connection) : _connection(connection) {}

    bool is_readable() const override { return _connection.readable(); }
    bool is_writable() const override { return _connection.writable(); }
    ssize_t read(char *ptr, size_t size) override { return _connection.read(ptr, size); }
    ssize_t write(const char *ptr, size_t size) override { return _connection.write(ptr, size); }
    void get_remote_ip_and_port(std::string &ip, int &port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(_connection.socket(), reinterpret_cast<sockaddr *>(&address), &length) == 0)
            addressOf(address, ip, port);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(_connection.socket(), reinterpret_cast<sockaddr *>(&address), &length) == 0)
            addressOf(address, ip, port);
    }
    socket_t socket() const override { return _connection.socket(); }

private:
    Connection &_connection;
};

struct CurrentConnection {
    explicit CurrentConnection(Connection &c) { t_current = &c; }
    ~CurrentConnection() { t_current = nullptr; }
};

}  // namespace

Connection::Connection(int socket, int wake, const ConnectionLimits &limits)
    : _socket(socket), _wake(wake), _limits(limits), _deadline(Clock::now() + limits.headers) {}

Connection *Connection::current() {
    return t_current;
}

// Waits for the client and the wake descriptor together. A negative limit means no time limit.
// Ready can also mean hang-up or error, which the following recv or send then reports.
Connection::Wait Connection::wait(short events, milliseconds limit) const {
    pollfd fds[2] = {{_socket, events, 0}, {_wake, POLLIN, 0}};
    const auto until = Clock::now() + limit;
    for (;;) {
        // Recomputed in each round, so a wait interrupted by signals doesn't start its full limit
        // again.
        const auto left = limit.count() < 0 ? milliseconds(-1)
                                            : std::max(milliseconds(0),
                                                       std::chrono::duration_cast<milliseconds>(until - Clock::now()));
        const int n = ::poll(fds, 2, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        // A wake-up wins over client data that arrived at the same time, so a shutdown isn't held
        // up by a busy client.
        if (n < 0 || fds[1].revents != 0) return Wait::Stopped;
        return n == 0 ? Wait::TimedOut : Wait::Ready;
    }
}

milliseconds Connection::untilDeadline() const {
    const auto left = std::chrono::duration_cast<milliseconds>(_deadline - Clock::now());
    // With an idle limit of 10 s, 40 s left gives a wait of 10 s, 3 s left gives 3 s, and a passed
    // deadline gives 0.
    return std::clamp(left, milliseconds(0), _limits.idle);
}

bool Connection::readable() {
    if (_start < _end) return true;
    return !_dead && Clock::now() < _deadline && wait(POLLIN, untilDeadline()) == Wait::Ready;
}

bool Connection::writable() {
    return !_dead && wait(POLLOUT, _limits.idle) == Wait::Ready;
}

ssize_t Connection::read(char *into, std::size_t size) {
    // The socket is read again only once the buffer is used up. Buffered bytes are handed out even
    // after the deadline, since they cost no waiting.
    if (_start == _end) {
        if (_dead || Clock::now() >= _deadline || wait(POLLIN, untilDeadline()) != Wait::Ready) {
            _closing = true;
            return -1;
        }
        ssize_t n;
        do n = ::recv(_socket, _buffer, sizeof _buffer, 0);
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            _closing = true;
            // Zero tells the library that the client closed its side in order; errors and timeouts
            // give -1.
            return n == 0 ? 0 : -1;
        }
        _start = 0;
        _end = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(size, _end - _start);
    std::memcpy(into, _buffer + _start, n);
    _start += n;
    return static_cast<ssize_t>(n);
}

ssize_t Connection::write(const char *from, std::size_t size) {
    // Checked at the first write, when the handler has already done its work, so the request takes
    // effect but the client gets no reply.
    if (_dropReply) drop();
    if (_dead || wait(POLLOUT, _limits.idle) != Wait::Ready) {
        _closing = true;
        return -1;
    }
    ssize_t n;
    // May send fewer bytes than asked; the count goes back to the caller. MSG_NOSIGNAL turns a
    // write to a closed peer into an error instead of a SIGPIPE that could end the process.
    do n = ::send(_socket, from, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n < 0) _closing = true;
    return n;
}

void Connection::drop() {
    if (_dead) return;
    // Only shuts the socket down. The descriptor stays open until close(), so its number can't be
    // reused while this worker still holds it.
    _dead = true;
    ::shutdown(_socket, SHUT_RDWR);
}

void Connection::holdUntilClosed() {
    char scratch[4096];
    // What the client sends meanwhile is read and thrown away; otherwise poll would report the
    // same bytes again and the loop would spin.
    while (!_dead && wait(POLLIN | POLLRDHUP, milliseconds(-1)) == Wait::Ready) {
        ssize_t n;
        do n = ::recv(_socket, scratch, sizeof scratch, 0);
        while (n < 0 && errno == EINTR);
        if (n <= 0) break;
    }
    drop();
}

void Connection::skipBody(const httplib::Request &request, httplib::Response &response, std::size_t limit) {
    auto closeAfterReply = [&] { this->closeAfterReply(response); };
    if (request.has_header("Transfer-Encoding")) return closeAfterReply();
    const std::string header = request.get_header_value("Content-Length");
    if (header.empty()) return;
    std::size_t length = 0;
    for (const char c : header) {
        // Testing length before each further digit bounds the number whatever the header's size.
        // With a limit of 100, "2000" grows to 200 and is refused at the fourth digit.
        if (c < '0' || c > '9' || length > limit) return closeAfterReply();
        length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    if (length > limit) return closeAfterReply();
    startBody();
    char scratch[4096];
    while (length > 0) {
        // Goes through read() because the start of the body may already sit in the buffer behind
        // the headers.
        const ssize_t n = read(scratch, std::min(length, sizeof scratch));
        if (n <= 0) return closeAfterReply();
        length -= static_cast<std::size_t>(n);
    }
}

void Connection::closeAfterReply(httplib::Response &response) {
    _closing = true;
    _linger = true;
    response.set_header("Connection", "close");
}

void Connection::startBody() {
    _deadline = Clock::now() + _limits.body;
}

bool Connection::awaitRequest(bool first) {
    // A client may send its next request before it has the reply; those bytes are in the buffer,
    // and polling the socket would miss them.
    if (_start < _end) return true;
    if (_dead || _closing) return false;
    return wait(POLLIN, first ? _limits.headers : _limits.keepAlive) == Wait::Ready;
}

void Connection::startRequest() {
    _deadline = Clock::now() + _limits.headers;
}

void Connection::close() {
    if (!_dead && _linger) {
        // The client may still be sending a body nobody read; closing now
        // would reset the connection and could lose the reply it was sent.
        ::shutdown(_socket, SHUT_WR);
        const auto until = Clock::now() + _limits.body;
        std::size_t budget = kLingerBytes;
        char scratch[8192];
        while (budget > 0) {
            const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
            if (left.count() <= 0 || wait(POLLIN, std::min(left, _limits.idle)) != Wait::Ready) break;
            const ssize_t n = ::recv(_socket, scratch, sizeof scratch, 0);
            if (n <= 0) break;
            // The smaller value is taken because the budget is unsigned: 5000 left and 8192
            // received gives 0, not a huge number.
            budget -= std::min(budget, static_cast<std::size_t>(n));
        }
    }
    _dead = true;
    ::close(_socket);
}

HttpServer::HttpServer(ConnectionLimits limits) : _limits(limits) {
    _wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (_wake < 0) throw std::runtime_error(std::string("eventfd failed: ") + std::strerror(errno));
    const std::size_t workers = std::max<std::size_t>(1, _limits.workers);
    // The library takes ownership of the pool. A worker stays with its connection until that ends,
    // so the pool size is also the number of connections served at once.
    new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
}

HttpServer::~HttpServer() {
    ::close(_wake);
}

bool HttpServer::applyBacklog() {
    // Calling listen again on a socket that already listens changes its backlog.
    const socket_t sock = svr_sock_;
    return sock != INVALID_SOCKET && ::listen(sock, _limits.backlog) == 0;
}

void HttpServer::wakeAll() {
    const std::uint64_t one = 1;
    // The counter is not read back, so the descriptor stays readable and connections that begin
    // waiting later stop at once too.
    [[maybe_unused]] const auto written = ::write(_wake, &one, sizeof one);
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    Connection connection(sock, _wake, _limits);
    const CurrentConnection current(connection);
    bool ok = false;
    bool first = true;
    for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        if (!connection.awaitRequest(first)) break;
        first = false;
        connection.startRequest();
        ConnectionStream stream(connection);
        bool closed = false;
        // On the last permitted round the library is told to close the connection, so the client
        // learns of it from the reply.
        ok = process_request(stream, left == 1, closed, nullptr);
        if (!ok || closed || connection.closing()) break;
    }
    connection.close();
    return ok;
}

}  // namespace qserver
