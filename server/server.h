#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace qserver {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8787;  // 0 picks a free port
    std::string dataDir;
};

// The stand-in REST service. Loopback only.
class Server {
public:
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

private:
    void registerRoutes();

    ServerOptions _options;
    std::unique_ptr<httplib::Server> _http;
    std::thread _thread;
    int _port = -1;
};

// Refuses anything but a loopback address.
bool isLoopbackHost(const std::string &host);

}  // namespace qserver
