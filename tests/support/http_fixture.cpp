/*
 * Serves scripted HTTP replies from a background thread and records what was asked. The
 * constructor routes the common methods into handle(), binds a free loopback port and returns once
 * the server runs. handle() logs the request, picks the route's next reply under _mutex, then
 * plays it out without the lock, so a slow or held reply does not block the test's own calls.
 * _mutex guards the scripts, the serve counts, the request log and the release flag, which the
 * test's thread and the server's threads share.
 */
#include "http_fixture.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace quillory::test {

std::string RecordedRequest::header(const std::string &name) const {
    // Names match whatever their case, as HTTP requires. The first match wins, and a missing
    // header reads as an empty string, just like an empty one.
    for (const auto &[k, v] : headers) {
        if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(),
                                                  [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return v;
    }
    return {};
}

HttpFixture::HttpFixture() : _server(std::make_unique<httplib::Server>()) {
    auto handler = [this](const httplib::Request &req, httplib::Response &res) {
        RecordedRequest rec;
        rec.method = req.method;
        rec.path = req.path;
        // For "/notes?limit=5" the query is "limit=5", without the question mark; it stays empty
        // when there is none.
        const auto q = req.target.find('?');
        if (q != std::string::npos) rec.query = req.target.substr(q + 1);
        rec.headers.insert(req.headers.begin(), req.headers.end());
        rec.body = req.body;
        // Multipart parts are parsed out of the body; keep them readable.
        for (const auto &[name, part] : req.files) {
            rec.body += name + "=" + part.content + "\n";
            rec.parts.push_back({name, part.filename, part.content_type, part.content});
        }
        handle(rec, &res);
    };
    _server->Get(".*", handler);
    _server->Post(".*", handler);
    _server->Put(".*", handler);
    _server->Patch(".*", handler);
    _server->Delete(".*", handler);
    _server->Options(".*", handler);
    // One request per connection, so no idle kept-alive connection carries over from one request
    // to the next.
    _server->set_keep_alive_max_count(1);
    // Binding happens here and not on the thread, so the port is known before listening starts.
    _port = _server->bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    while (!_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpFixture::~HttpFixture() {
    // Must come before stop() and join(): a handler waiting on a hung request would otherwise keep
    // the thread from ending.
    releaseHeld();
    _server->stop();
    if (_thread.joinable()) _thread.join();
}

std::string HttpFixture::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

void HttpFixture::reply(const std::string &method, const std::string &path, ScriptedReply reply) {
    std::lock_guard lock(_mutex);
    _replies[method + " " + path].push_back(std::move(reply));
}

void HttpFixture::reply(const std::string &method, const std::string &path, int status, const std::string &body) {
    ScriptedReply r;
    r.status = status;
    r.body = body;
    this->reply(method, path, std::move(r));
}

std::vector<RecordedRequest> HttpFixture::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

size_t HttpFixture::requestCount() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
}

size_t HttpFixture::requestCount(const std::string &method, const std::string &path) const {
    std::lock_guard lock(_mutex);
    return size_t(std::count_if(_requests.begin(), _requests.end(),
                                [&](const RecordedRequest &r) { return r.method == method && r.path == path; }));
}

void HttpFixture::releaseHeld() {
    {
        std::lock_guard lock(_mutex);
        // Set under the lock so that a handler about to wait cannot miss the wake-up. The flag is
        // not reset, not even by clear(), so later hanging replies end at once.
        _releasing = true;
    }
    _released.notify_all();
}

void HttpFixture::clear() {
    std::lock_guard lock(_mutex);
    _replies.clear();
    _served.clear();
    _requests.clear();
}

void HttpFixture::handle(const RecordedRequest &req, void *response) {
    auto &res = *static_cast<httplib::Response *>(response);
    ScriptedReply reply;
    bool found = false;
    {
        std::lock_guard lock(_mutex);
        // Logged before the reply is chosen or delayed, so a test can see a request arrive while
        // its reply is still held.
        _requests.push_back(req);
        const auto it = _replies.find(req.method + " " + req.path);
        if (it != _replies.end() && !it->second.empty()) {
            size_t &n = _served[it->first];
            // With two replies scripted, the first four requests get entries 0, 1, 1 and 1. The
            // reply is copied, as clear() may empty the map once the lock is gone.
            reply = it->second[std::min(n, it->second.size() - 1)];
            ++n;
            found = true;
        }
    }
    if (!found) {
        res.status = 404;
        res.set_content(R"({"message":"Not found"})", "application/json; charset=utf-8");
        return;
    }
    if (reply.hold) reply.hold();
    if (reply.hang) {
        std::unique_lock lock(_mutex);
        // Waiting gives up _mutex, so other requests and the test go on. Once released, the
        // request takes the drop path below.
        _released.wait(lock, [this] { return _releasing; });
        reply.drop = true;
    }
    if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
    res.status = reply.status;
    for (const auto &[k, v] : reply.headers) res.set_header(k, v);
    if (reply.drop) {
        // A provider that fails at once makes the server close the socket
        // without a complete reply.
        res.set_content_provider(reply.body.size() + 1, reply.contentType,
                                 [](size_t, size_t, httplib::DataSink &) { return false; });
        return;
    }
    if (reply.partialBodyBytes >= 0) {
        // The provider runs after this method has returned, so it captures copies and no
        // references to the local reply.
        const std::string body = reply.body;
        const size_t partial = std::min<size_t>(size_t(reply.partialBodyBytes), body.size());
        const auto stall = reply.stall;
        res.set_content_provider(body.size(), reply.contentType,
                                 [body, partial, stall](size_t offset, size_t, httplib::DataSink &sink) {
                                     // The full length is announced but only part is sent. With 10
                                     // body bytes and 4 wanted, the call at offset 0 writes 4; the
                                     // call at offset 4 sleeps for the stall and then fails, which
                                     // closes the connection. With 0 wanted, the first call
                                     // already stalls.
                                     if (offset < partial) {
                                         sink.write(body.data() + offset, partial - offset);
                                         return true;
                                     }
                                     std::this_thread::sleep_for(stall);
                                     return false;
                                 });
        return;
    }
    res.set_content(reply.body, reply.contentType);
}

}  // namespace quillory::test
