#pragma once

#include <memory>
#include <string>
#include <thread>

#include "options.h"

namespace httplib {
class Server;
}

namespace qserver {

class RequestLog;
class Router;
struct Services;

// The stand-in REST service. Loopback only. Its data (SQLite file, signing
// keys, stored files) lives in the data directory, made when missing.
class Server {
public:
    // Throws std::runtime_error when the data directory cannot be used.
    explicit Server(ServerOptions options);
    ~Server();

    // Binds the socket; gives the bound port, or -1 on failure.
    int bind();
    // Serves until stop() is called (blocking).
    void listen();
    // Binds and serves on a background thread; gives the bound port or -1.
    int startInBackground();
    void stop();

    int port() const { return _port; }
    std::string baseUrl() const;
    Services &services() { return *_services; }

private:
    void registerRoutes();

    std::string _host;
    std::unique_ptr<Services> _services;
    std::unique_ptr<httplib::Server> _http;
    std::unique_ptr<Router> _router;
    std::unique_ptr<RequestLog> _requestLog;
    std::thread _thread;
    int _port = -1;
    int _requestedPort = 0;
};

// Refuses anything but a loopback address.
bool isLoopbackHost(const std::string &host);

}  // namespace qserver
