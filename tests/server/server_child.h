#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qserver::test {

// The service's program as a child process on a free port with the given
// extra arguments (a data directory of its own unless one is given).
class ServerChild {
public:
    explicit ServerChild(std::vector<std::string> args, std::vector<std::string> environment = {});
    ~ServerChild();
    ServerChild(const ServerChild &) = delete;
    ServerChild &operator=(const ServerChild &) = delete;

    // The port it listens on; 0 when it did not start.
    int port() const { return _port; }
    pid_t pid() const { return _pid; }
    // What it wrote so far.
    std::string output() const;
    // Stops it with SIGTERM and gives its exit status (-1 when killed by a
    // signal); when it ended already, how it ended.
    int stop();
    // Ends it with SIGKILL, as a crash or a power cut would: nothing of its
    // own runs on the way out.
    void kill();

    // A field of /proc/<pid>/status in kB (VmRSS, VmHWM …); -1 when absent.
    long statusKb(const std::string &field) const;

private:
    pid_t _pid = -1;
    int _port = 0;
    int _status = -1;
    mutable std::mutex _mutex;
    std::string _output;
    std::thread _reader;  // keeps reading its output, so it never blocks on it
    std::string _dataDir;
};

}  // namespace qserver::test
