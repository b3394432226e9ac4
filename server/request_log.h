#pragma once

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace httplib {
struct Request;
}

namespace qserver {

// One JSON line per request: {"method", "path", "body"}. Headers are never
// written (they carry the credentials). The body is its JSON when it is JSON,
// null when empty, otherwise only its size. Each line is flushed before the
// reply goes out, so a client that has its reply can read its line.
// Routes read their JSON bodies themselves, past the library's copy; the
// router notes the body's text here for the log line of this request (kept
// per worker thread, taken by the next write on it). The line keeps the
// body's members in the order sent.
void noteRequestBody(const std::string &bodyText);

class RequestLog {
public:
    // Appends to `file`; throws std::runtime_error when it cannot be opened.
    explicit RequestLog(const std::string &file);
    ~RequestLog();
    RequestLog(const RequestLog &) = delete;
    RequestLog &operator=(const RequestLog &) = delete;

    void write(const httplib::Request &request);

private:
    std::FILE *_out = nullptr;
    std::mutex _mutex;
};

}  // namespace qserver
