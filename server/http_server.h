#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>

#include "options.h"

namespace qserver {

// One client connection, served from start to end by one worker thread.
// Handlers reach the connection they run on through current(), to end it
// in ways a reply cannot express.
class Connection {
public:
    Connection(int socket, int wake, const ConnectionLimits &limits);

    // The connection of the calling worker thread; null outside a request.
    static Connection *current();

    // Closes the connection at once; nothing more is read or sent.
    void drop();
    // Sends nothing until the client closes the connection or the server
    // stops, then closes it.
    void holdUntilClosed();
    // Lets the request be handled, then closes the connection instead of
    // sending the reply.
    void dropReply() { _dropReply = true; }
    // Skips the unread body of a request answered early, so the connection
    // can serve the next one; when the body is too long, of unknown length
    // or does not arrive, the connection closes after the reply instead.
    void skipBody(const httplib::Request &request, httplib::Response &response, std::size_t limit);
    // Ends the connection after this reply (which says so), reading first
    // what the client may still send so that it gets the reply.
    void closeAfterReply(httplib::Response &response);
    // Starts the body's time limit (the headers have been read).
    void startBody();

    // Stream operations for the library.
    bool readable();
    bool writable();
    ssize_t read(char *into, std::size_t size);
    ssize_t write(const char *from, std::size_t size);
    int socket() const { return _socket; }

    // Waits for the next request; false when the connection should end.
    bool awaitRequest(bool first);
    void startRequest();
    bool closing() const { return _closing || _dead; }
    void close();

private:
    enum class Wait { Ready, TimedOut, Stopped };
    Wait wait(short events, std::chrono::milliseconds limit) const;
    std::chrono::milliseconds untilDeadline() const;

    int _socket;
    int _wake;
    const ConnectionLimits &_limits;
    std::chrono::steady_clock::time_point _deadline;
    char _buffer[8192];
    std::size_t _start = 0;
    std::size_t _end = 0;
    bool _dead = false;
    bool _closing = false;  // no further request on this connection
    bool _linger = false;   // a reply went out before its request was read to the end
    bool _dropReply = false;
};

// The library's server with its own connection loop: every read has a time
// limit and the headers and body a total one (a client that trickles bytes
// cannot hold a worker), a shutdown wakes every waiting connection at once,
// and handlers can end their connection on purpose.
class HttpServer : public httplib::Server {
public:
    explicit HttpServer(ConnectionLimits limits = {});
    ~HttpServer() override;

    // Call after binding: the library's listen queue is short.
    bool applyBacklog();
    // Wakes every connection that waits for its client; they then end.
    void wakeAll();

private:
    bool process_and_close_socket(socket_t sock) override;

    ConnectionLimits _limits;
    int _wake = -1;
};

}  // namespace qserver
