/*
 * Starts the server program as a separate process, learns its port from what it prints and keeps
 * collecting that text until the process ends. The constructor blocks until the listening line
 * arrives or the output ends, then leaves the pipe's read end to a thread, which closes it. Both
 * ways of ending the child reap it first and join the thread afterwards, because the thread
 * finishes only when the pipe does. The collected text is shared with that thread under the mutex.
 */
#include "server_child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/build_info.h"

extern char **environ;

namespace qserver::test {

ServerChild::ServerChild(std::vector<std::string> args, std::vector<std::string> environment) {
    bool hasDataDir = false;
    for (const auto &a : args) hasDataDir = hasDataDir || a == "--data-dir";
    if (!hasDataDir) {
        std::string pattern = (std::filesystem::temp_directory_path() / "qserver-child-XXXXXX").string();
        // mkdtemp writes the real name over the X's. _dataDir is set only here, so the destructor
        // never removes a directory the caller passed in.
        if (::mkdtemp(pattern.data())) {
            _dataDir = pattern;
            args.insert(args.begin(), {"--data-dir", _dataDir});
        }
    }
    args.insert(args.begin(), {quillory::test::serverBinary(), "--port", "0"});
    // These pointers refer into the strings of args, so args must not change from here until the
    // spawn.
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) env.emplace_back(*e);
    for (const auto &e : environment) {
        // The name keeps its '=', so "A=1" replaces "A=0" but leaves "AB=2" alone.
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string &x) { return x.rfind(name, 0) == 0; });
        env.push_back(e);
    }
    std::vector<char *> envp;
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec leaves the child only its stdout and stderr copies. Another open write end
    // would keep the reader from ever seeing the end of the output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    const int rc = ::posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        _pid = -1;
        ::close(pipeFds[0]);
        return;
    }
    // Its first line says where it listens.
    static const std::regex listening("listening on http://[^:]+:([0-9]+)");
    const int from = pipeFds[0];
    char buffer[512];
    std::smatch match;
    std::string seen;
    while (!std::regex_search(seen, match, listening)) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    // The loop also ends when the output does; then nothing matches and the port stays 0.
    if (std::regex_search(seen, match, listening)) _port = std::stoi(match[1].str());
    // No lock is needed yet, as the thread starts on the next line.
    _output = seen;
    _reader = std::thread([this, from] {
        char chunk[512];
        for (;;) {
            const ssize_t n = ::read(from, chunk, sizeof chunk);
            if (n <= 0) break;
            // Locked only after the read, so output() never waits for the child to write.
            std::lock_guard lock(_mutex);
            _output.append(chunk, static_cast<std::size_t>(n));
        }
        ::close(from);
    });
}

std::string ServerChild::output() const {
    std::lock_guard lock(_mutex);
    return _output;
}

ServerChild::~ServerChild() {
    stop();
    if (!_dataDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }
}

int ServerChild::stop() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // A later stop(), such as the destructor's, then signals nobody and returns the stored
        // status.
        _pid = -1;
    }
    if (_reader.joinable()) _reader.join();
    return _status;
}

void ServerChild::kill() {
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _status = -1;
        _pid = -1;
    }
    if (_reader.joinable()) _reader.join();
}

long ServerChild::statusKb(const std::string &field) const {
    std::ifstream in("/proc/" + std::to_string(_pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // The colon makes the whole name match. "VmRSS:   5120 kB" gives 5120, as the extraction
        // skips blanks and stops before the unit.
        if (line.rfind(field + ":", 0) != 0) continue;
        std::istringstream rest(line.substr(field.size() + 1));
        long kb = -1;
        rest >> kb;
        return kb;
    }
    return -1;
}

}  // namespace qserver::test
