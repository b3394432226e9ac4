#include "support/step_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace quillory::test {

namespace {

// One HTTP message as raw bytes with the parts the proxy looks at.
struct Message {
    std::string bytes;
    std::string startLine;
};

bool readMore(int fd, std::string &buffer) {
    char chunk[16384];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, size_t(n));
    return true;
}

bool writeAll(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Reads one message from `fd`; `buffer` keeps what arrived beyond it.
std::optional<Message> readMessage(int fd, std::string &buffer) {
    size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!readMore(fd, buffer)) return std::nullopt;
    const std::string head = buffer.substr(0, end);
    size_t length = 0;
    size_t at = head.find("\r\n");
    const std::string startLine = head.substr(0, at);
    while (at != std::string::npos) {
        const size_t next = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && lower(line.substr(0, colon)) == "content-length")
            length = std::stoul(line.substr(colon + 1));
        if (colon != std::string::npos && lower(line.substr(0, colon)) == "transfer-encoding")
            throw std::runtime_error("the proxy speaks Content-Length bodies only");
        at = next;
    }
    const size_t total = end + 4 + length;
    while (buffer.size() < total)
        if (!readMore(fd, buffer)) return std::nullopt;
    Message message{buffer.substr(0, total), startLine};
    buffer.erase(0, total);
    return message;
}

// Closes a socket when it goes out of scope.
struct Socket {
    int fd;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

StepProxy::StepProxy(int targetPort) : _targetPort(targetPort) {
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(_listener, 16) != 0 || ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        throw std::runtime_error("the proxy cannot listen");
    _port = ntohs(address.sin_port);
    _acceptor = std::thread([this] { acceptLoop(); });
}

StepProxy::~StepProxy() {
    _stopping = true;
    ::shutdown(_listener, SHUT_RDWR);
    _acceptor.join();
    ::close(_listener);
    {
        std::lock_guard lock(_mutex);
        for (int fd : _open) ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread &thread : _threads) thread.join();
}

void StepProxy::setGate(Gate gate) {
    std::lock_guard lock(_mutex);
    _gate = std::move(gate);
}

bool StepProxy::pass(Stage stage, const std::string &method, const std::string &path) {
    Gate gate;
    {
        std::lock_guard lock(_mutex);
        gate = _gate;
    }
    return !gate || gate(stage, method, path);
}

void StepProxy::acceptLoop() {
    while (!_stopping) {
        const int client = ::accept(_listener, nullptr, nullptr);
        if (client < 0) break;
        std::lock_guard lock(_mutex);
        _open.push_back(client);
        _threads.emplace_back([this, client] { serve(client); });
    }
}

void StepProxy::serve(int client) {
    std::string fromClient;
    try {
        while (!_stopping) {
            const auto request = readMessage(client, fromClient);
            if (!request) break;
            const size_t space = request->startLine.find(' ');
            const std::string method = request->startLine.substr(0, space);
            const std::string target = request->startLine.substr(space + 1, request->startLine.rfind(' ') - space - 1);
            const std::string path = target.substr(0, target.find('?'));
            if (!pass(Stage::Received, method, path)) break;
            // A connection of its own per request: the service may close
            // one after answering.
            const Socket service{connectTo(_targetPort)};
            if (service.fd < 0) break;
            std::string fromService;
            const bool sent = writeAll(service.fd, request->bytes);
            const auto reply = sent ? readMessage(service.fd, fromService) : std::nullopt;
            if (!reply) break;
            if (!pass(Stage::Answered, method, path)) break;
            if (!writeAll(client, reply->bytes)) break;
        }
    } catch (const std::exception &) {
    }
    std::lock_guard lock(_mutex);
    _open.erase(std::remove(_open.begin(), _open.end(), client), _open.end());
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
}

}  // namespace quillory::test
