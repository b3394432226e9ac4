#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace quillory::test {

// What the fixture answers to one request.
struct ScriptedReply {
    int status = 200;
    std::string body = "{}";
    std::string contentType = "application/json; charset=utf-8";
    std::multimap<std::string, std::string> headers;
    std::chrono::milliseconds delay{0};  // before anything is sent
    bool drop = false;                   // close the connection without a reply
    // Send the headers and this many body bytes, then hang for `stall` and close.
    long partialBodyBytes = -1;
    std::chrono::milliseconds stall{0};
    // Runs on the server's thread before anything is sent: a test holds the
    // reply in it until it lets go (it must let go before the fixture ends).
    std::function<void()> hold;
    // Hold the request open without a byte of reply until the fixture goes
    // (or releaseHeld()); the client gives up first.
    bool hang = false;
};

struct RecordedPart {
    std::string name, filename, contentType, content;
};

struct RecordedRequest {
    std::string method;
    std::string path;  // without the query
    std::string query;
    std::multimap<std::string, std::string> headers;
    std::string body;
    std::vector<RecordedPart> parts;  // of a multipart body, in order
    std::string header(const std::string &name) const;
};

// An HTTP server on an ephemeral loopback port whose replies a test scripts.
// Unscripted requests get 404 with a JSON error body.
class HttpFixture {
public:
    HttpFixture();
    ~HttpFixture();

    int port() const { return _port; }
    std::string baseUrl() const;

    // Scripts the reply for METHOD PATH (exact path, no query). Several replies
    // for one route are served in order; the last one repeats.
    void reply(const std::string &method, const std::string &path, ScriptedReply reply);
    void reply(const std::string &method, const std::string &path, int status, const std::string &body);

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    // Requests to METHOD PATH seen so far.
    size_t requestCount(const std::string &method, const std::string &path) const;
    void clear();
    // Lets every held request end (without a reply).
    void releaseHeld();

private:
    void handle(const struct RecordedRequest &req, void *response);

    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = -1;
    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _releasing = false;
    std::map<std::string, std::vector<ScriptedReply>> _replies;
    std::map<std::string, size_t> _served;
    std::vector<RecordedRequest> _requests;
};

}  // namespace quillory::test
