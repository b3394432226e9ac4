#include "server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace qserver {

bool isLoopbackHost(const std::string &host) {
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

Server::Server(ServerOptions options) : _options(std::move(options)), _http(std::make_unique<httplib::Server>()) {
    registerRoutes();
}

Server::~Server() { stop(); }

void Server::registerRoutes() {
    _http->Get("/", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("{\"status\":\"ok\"}", "application/json; charset=utf-8");
    });
    _http->Get("/v1/version", [](const httplib::Request &, httplib::Response &res) {
        nlohmann::ordered_json body = {{"version", QUILLORY_SERVER_VERSION}, {"messages", nlohmann::json::array()}};
        res.set_content(body.dump(), "application/json; charset=utf-8");
    });
}

int Server::bind() {
    if (!isLoopbackHost(_options.host)) return -1;
    if (_options.port == 0)
        _port = _http->bind_to_any_port(_options.host);
    else
        _port = _http->bind_to_port(_options.host, _options.port) ? _options.port : -1;
    return _port;
}

void Server::listen() { _http->listen_after_bind(); }

int Server::startInBackground() {
    if (bind() < 0) return -1;
    _thread = std::thread([this] { listen(); });
    while (!_http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return _port;
}

void Server::stop() {
    if (_http) _http->stop();
    if (_thread.joinable()) _thread.join();
}

std::string Server::baseUrl() const { return "http://" + _options.host + ":" + std::to_string(_port); }

}  // namespace qserver
