#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillory::test {

// A loopback HTTP proxy in front of a service, for tests that stop a client
// at a chosen point of an exchange: each whole request is offered to a gate
// before it is passed on, and again with the service's answer before that is
// passed back. A gate that says no drops the connection at that point.
//
// Plain HTTP/1.1 with Content-Length bodies only, which is what the app and
// the stand-in service speak.
class StepProxy {
public:
    enum class Stage {
        Received,  // the whole request is here; the service has not seen it
        Answered,  // the service answered; the client has not seen it
    };
    using Gate = std::function<bool(Stage stage, const std::string &method, const std::string &path)>;

    explicit StepProxy(int targetPort);
    ~StepProxy();
    StepProxy(const StepProxy &) = delete;
    StepProxy &operator=(const StepProxy &) = delete;

    int port() const { return _port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // Called on the proxy's threads; the default passes everything.
    void setGate(Gate gate);

private:
    void acceptLoop();
    void serve(int client);
    bool pass(Stage stage, const std::string &method, const std::string &path);

    int _targetPort;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::mutex _mutex;
    Gate _gate;
    std::vector<std::thread> _threads;
    std::vector<int> _open;
    std::thread _acceptor;
};

}  // namespace quillory::test
