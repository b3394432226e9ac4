/*
 * Builds and runs the HTTP server, which serves loopback hosts only. The constructor prepares the
 * data directory, store, keys and seed, clears what an earlier run left and registers the routes.
 * Every request first passes a handler that refuses foreign Host headers and plays configured
 * failures before a route sees it. A port must be bound before listening, which startInBackground
 * does in one call, and stopping wakes waiting connections before the threads are joined.
 */
#include "server.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "ai_file_jobs.h"
#include "file_store.h"
#include "http_server.h"
#include "keys.h"
#include "library.h"
#include "request_log.h"
#include "router.h"
#include "routes/routes.h"
#include "seed.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

namespace fs = std::filesystem;

// Replies kept for repeated create requests; an app that was offline longer
// sends its queued creates as new ones.
constexpr std::int64_t kIdempotencyKeyLifetime = 30LL * 24 * 3600;

// The data directory and everything in it is the user's alone; an existing
// directory is made so as well, and one the user cannot make private (owned
// by someone else) is not used.
void makePrivate(const fs::path &path, fs::perms perms) {
    // lstat describes a link itself and not its target, so links can be refused. A path that does
    // not exist is passed over, which lets callers name files that may not be there yet.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return;
    if (S_ISLNK(info.st_mode)) throw std::runtime_error(path.string() + " is a symbolic link");
    if (info.st_uid != ::geteuid()) throw std::runtime_error(path.string() + " belongs to another user");
    // Replace sets exactly these permissions, so any group or other access the path had is gone.
    fs::permissions(path, perms, fs::perm_options::replace);
}

// Covers SQLite's write-ahead log and shared-memory files too, since they hold or index database
// content.
void makeDatabasePrivate(const fs::path &db) {
    for (const char *suffix : {"", "-wal", "-shm"})
        makePrivate(db.string() + suffix, fs::perms::owner_read | fs::perms::owner_write);
}

// Methods whose body the library reads; any other request's body is skipped
// so that it cannot be taken for the next request.
bool libraryReadsBody(const std::string &method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

}  // namespace

std::int64_t Services::now() const {
    if (options.clock) return options.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t Services::nowMs() const {
    if (options.clockMs) return options.clockMs();
    // With only the seconds clock set, milliseconds are derived from it (5 gives 5000), so both
    // functions tell the same time.
    if (options.clock) return options.clock() * 1000;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Server::Server(ServerOptions options)
    : _host(options.host),
      _services(std::make_unique<Services>()),
      _http(std::make_unique<HttpServer>(options.connection)),
      _requestedPort(options.port) {
    if (options.dataDir.empty()) throw std::runtime_error("no data directory given");
    const fs::path dir(options.dataDir);
    fs::create_directories(dir);
    makePrivate(dir, fs::perms::owner_all);
    const fs::path db = dir / "quillory-server.db";
    makeDatabasePrivate(db);
    // Taken before the move on the next line, after which `options` must not be read for its
    // contents; from there on the copy in _services is used.
    _services->faults.set(options.failures);
    _services->options = std::move(options);
    _services->store = std::make_unique<Store>(db);
    // Repeated because opening the store may have created the database and its side files, which
    // the first call could not see.
    makeDatabasePrivate(db);
    _services->sessionKey = loadOrCreateKey(dir / "session.key");
    _services->idpKey = loadOrCreateKey(dir / "dev-idp.key");
    _services->files = std::make_unique<FileStore>(dir / "files", *_services->store);
    // A function and not a text, because the port is not known until bind has run.
    _services->baseUrl = [this] { return baseUrl(); };
    // Loaded before the seed, so a catalogue in the seed file replaces the built-in one.
    library::loadBuiltInIfEmpty(*_services->store);
    if (!_services->options.seedFile.empty()) applySeedFile(*_services, _services->options.seedFile);
    if (!_services->options.requestLogFile.empty())
        _requestLog = std::make_unique<RequestLog>(_services->options.requestLogFile);
    // Runs before the job runner exists, so the jobs it marks as interrupted can only be those of
    // an earlier run. Seeded files survive it, as their cloud_files rows are already written.
    cleanUpAfterStop();
    _aiJobs = std::make_unique<AiFileJobRunner>(*_services);
    // The largest body of any kind; routes read less where they take less.
    _http->set_payload_max_length(_services->options.bodies.upload);
    _router = std::make_unique<Router>(*_http, *_services);
    registerRoutes();
}

Server::~Server() {
    stop();
}

void Server::cleanUpAfterStop() {
    Store &store = *_services->store;
    // Stored blobs that no cloud file names: the upload that made one did not
    // finish (a kill between the two writes, before they shared a transaction).
    for (const auto &row : store.query("SELECT id, account_ugid FROM files WHERE id NOT IN (SELECT ugid FROM "
                                       "cloud_files) AND id NOT IN (SELECT id FROM card_images)"))
        _services->files->remove(asText(row[1]), asText(row[0]));
    _services->files->removeLeftovers();
    // Keys older than 30 days, 2592000 seconds, are dropped, so repeating such a request later
    // counts as a new one.
    store.exec("DELETE FROM idempotency_keys WHERE created_at < ?", {_services->now() - kIdempotencyKeyLifetime});
    ai_file_jobs::interruptLeftovers(*_services);
}

void Server::registerRoutes() {
    _http->set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        using Handled = httplib::Server::HandlerResponse;
        Connection *connection = Connection::current();
        const BodyLimits &limits = _services->options.bodies;
        // Checked ahead of faults and routes, so a request under a foreign host name gets the 403
        // and nothing else.
        if (!isLoopbackHostHeader(req.get_header_value("Host"))) {
            if (connection) connection->skipBody(req, res, limits.json);
            sendJson(res, 403, errorBody("Only loopback host names are served"));
            return Handled::Handled;
        }
        if (const auto rule = _services->faults.find(req.method, req.path); rule && connection) {
            switch (rule->outcome) {
                case FaultRule::Outcome::Status:
                    connection->skipBody(req, res, limits.upload);
                    sendJson(res, rule->status, errorBody("Simulated failure"));
                    return Handled::Handled;
                case FaultRule::Outcome::Hang:
                    connection->holdUntilClosed();
                    return Handled::Handled;
                case FaultRule::Outcome::Drop:
                    connection->drop();
                    return Handled::Handled;
                // Leaves the switch without returning: the route still runs and its changes are
                // kept, only the reply is lost.
                case FaultRule::Outcome::DropReply:
                    connection->dropReply();
                    break;
                case FaultRule::Outcome::BadJson:
                    connection->skipBody(req, res, limits.upload);
                    res.status = 200;
                    res.set_content("<html>Simulated failure</html>", "text/html; charset=utf-8");
                    return Handled::Handled;
                case FaultRule::Outcome::Job:
                    break;  // the job route reads the rule itself
                case FaultRule::Outcome::Error200:
                    connection->skipBody(req, res, limits.upload);
                    sendJson(res, 200, {{"error", "Simulated failure"}, {"message", "Simulated failure"}});
                    return Handled::Handled;
                // Announces 2048 bytes but sends 1024 and then holds the connection, so the client
                // is left waiting in the middle of a body.
                case FaultRule::Outcome::Stall: {
                    connection->skipBody(req, res, limits.upload);
                    const std::string half(1024, 'x');
                    const std::string head =
                        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                        std::to_string(half.size() * 2) + "\r\n\r\n";
                    if (connection->write(head.data(), head.size()) > 0) connection->write(half.data(), half.size());
                    connection->holdUntilClosed();
                    return Handled::Handled;
                }
            }
        }
        if (connection) {
            connection->startBody();
            if (!libraryReadsBody(req.method)) connection->skipBody(req, res, limits.json);
        }
        return Handled::Unhandled;
    });
    addVersionRoutes(*_router);
    addAuthRoutes(*_router);
    addAccountRoutes(*_router);
    addAnalyticsRoutes(*_router);
    addGamificationRoutes(*_router);
    addLegalRoutes(*_router);
    addDevIdpRoutes(*_router);
    addFileFolderRoutes(*_router);
    addBoxRoutes(*_router);
    addCardRoutes(*_router);
    addCardAiRoutes(*_router);
    addCardAiFileRoutes(*_router);
    addCardImageRoutes(*_router);
    addTestRoutes(*_router);
    addFolderRoutes(*_router);
    addTimerRoutes(*_router);
    addTodoRoutes(*_router);
    addCalendarRoutes(*_router);
    addReviewRoutes(*_router);
    addGoalRoutes(*_router);
    addTextActionRoutes(*_router);
    addLibraryRoutes(*_router);
    addNoteRoutes(*_router);
    addHomeLayoutRoutes(*_router);
    // After the handler has read the body, before the reply goes out.
    if (_requestLog)
        _http->set_post_routing_handler(
            [log = _requestLog.get()](const httplib::Request &req, httplib::Response &) { log->write(req); });
    // Added last, because httplib tries handlers in the order of registration and a fallback
    // placed earlier could take requests meant for a route.
    _router->addFallbacks();
}

// Returns the bound port, or -1 for a host that is not loopback or a port that cannot be had. A
// requested port of 0 lets the system choose a free one, which baseUrl then reports.
int Server::bind() {
    if (!isLoopbackHost(_host)) return -1;
    if (_requestedPort == 0)
        _port = _http->bind_to_any_port(_host);
    else
        _port = _http->bind_to_port(_host, _requestedPort) ? _requestedPort : -1;
    if (_port > 0) _http->applyBacklog();
    return _port;
}

void Server::listen() {
    _http->listen_after_bind();
}

// Returns only once the server is running, so the caller can connect to the port straight away.
int Server::startInBackground() {
    if (bind() < 0) return -1;
    _thread = std::thread([this] { listen(); });
    while (!_http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return _port;
}

// Also called by the destructor, so it must bear a second call; the thread is joined only while it
// is joinable. The flag is set first, so that code woken below can already see it.
void Server::stop() {
    _services->stopping = true;
    if (_http) {
        // Connections waiting for their clients end first, so that the
        // workers can be joined.
        _http->wakeAll();
        _http->stop();
    }
    if (_thread.joinable()) _thread.join();
    if (_aiJobs) _aiJobs->stop();
}

std::string Server::baseUrl() const {
    const std::string host = _host == "::1" ? "[::1]" : _host;
    return "http://" + host + ":" + std::to_string(_port);
}

}  // namespace qserver
