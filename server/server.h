#pragma once

#include <memory>
#include <string>
#include <thread>

#include "loopback.h"
#include "options.h"

namespace qserver {

class AiFileJobRunner;
class HttpServer;
class RequestLog;
class Router;
struct Services;

// The stand-in REST service. Loopback only. Its data (SQLite file, signing
// keys, stored files) lives in the data directory, made when missing and
// kept private to the user.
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
    // What a kill can leave behind: half-written blobs, blobs of unfinished
    // uploads, and replies kept past their time.
    void cleanUpAfterStop();

    std::string _host;
    std::unique_ptr<Services> _services;
    std::unique_ptr<HttpServer> _http;
    std::unique_ptr<Router> _router;
    std::unique_ptr<RequestLog> _requestLog;
    std::unique_ptr<AiFileJobRunner> _aiJobs;
    std::thread _thread;
    int _port = -1;
    int _requestedPort = 0;
};

}  // namespace qserver
