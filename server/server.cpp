#include "server.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "file_store.h"
#include "keys.h"
#include "request_log.h"
#include "router.h"
#include "routes/routes.h"
#include "seed.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

// A Host header naming a loopback address; anything else is refused, so a
// web page whose name resolves to 127.0.0.1 cannot talk to the service.
bool isLoopbackHostHeader(const std::string &header) {
    std::string host = header;
    if (host.rfind("[::1]", 0) == 0) return host.size() == 5 || host[5] == ':';
    if (const auto colon = host.find(':'); colon != std::string::npos) host = host.substr(0, colon);
    return host == "localhost" || (host.rfind("127.", 0) == 0 && isLoopbackHost(host));
}

}  // namespace

bool isLoopbackHost(const std::string &host) {
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::int64_t Services::now() const {
    if (options.clock) return options.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Server::Server(ServerOptions options)
    : _host(options.host),
      _services(std::make_unique<Services>()),
      _http(std::make_unique<httplib::Server>()),
      _requestedPort(options.port) {
    if (options.dataDir.empty()) throw std::runtime_error("no data directory given");
    const std::filesystem::path dir(options.dataDir);
    // A directory made here is private to the user; an existing one is left as it is.
    if (std::filesystem::create_directories(dir))
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    _services->options = std::move(options);
    _services->store = std::make_unique<Store>(dir / "quillory-server.db");
    _services->sessionKey = loadOrCreateKey(dir / "session.key");
    _services->idpKey = loadOrCreateKey(dir / "dev-idp.key");
    _services->files = std::make_unique<FileStore>(dir / "files", *_services->store);
    _services->baseUrl = [this] { return baseUrl(); };
    if (!_services->options.seedFile.empty()) applySeedFile(*_services, _services->options.seedFile);
    if (!_services->options.requestLogFile.empty())
        _requestLog = std::make_unique<RequestLog>(_services->options.requestLogFile);
    // Bodies are read into memory; keep one request from taking it all.
    _http->set_payload_max_length(64u * 1024 * 1024);
    // Idle keep-alive connections hold a worker (and stop()) for this long.
    _http->set_keep_alive_timeout(1);
    _router = std::make_unique<Router>(*_http, *_services);
    registerRoutes();
}

Server::~Server() {
    stop();
}

void Server::registerRoutes() {
    _http->set_pre_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        if (isLoopbackHostHeader(req.get_header_value("Host"))) return httplib::Server::HandlerResponse::Unhandled;
        sendJson(res, 403, errorBody("Only loopback host names are served"));
        return httplib::Server::HandlerResponse::Handled;
    });
    addVersionRoutes(*_router);
    addAuthRoutes(*_router);
    addGamificationRoutes(*_router);
    addLegalRoutes(*_router);
    addDevIdpRoutes(*_router);
    addFileFolderRoutes(*_router);
    addBoxRoutes(*_router);
    addCardRoutes(*_router);
    addFolderRoutes(*_router);
    // After the handler has read the body, before the reply goes out.
    if (_requestLog)
        _http->set_post_routing_handler(
            [log = _requestLog.get()](const httplib::Request &req, httplib::Response &) { log->write(req); });
}

int Server::bind() {
    if (!isLoopbackHost(_host)) return -1;
    if (_requestedPort == 0)
        _port = _http->bind_to_any_port(_host);
    else
        _port = _http->bind_to_port(_host, _requestedPort) ? _requestedPort : -1;
    return _port;
}

void Server::listen() {
    _http->listen_after_bind();
}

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

std::string Server::baseUrl() const {
    const std::string host = _host == "::1" ? "[::1]" : _host;
    return "http://" + host + ":" + std::to_string(_port);
}

}  // namespace qserver
